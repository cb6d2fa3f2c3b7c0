// The receipt reply reader (TRetConsReciDFe over TLeitor) on a reply of 10,000 protocols,
// against a plain libxml2 walk of the same reply: parse (the program's safe options) and, for
// every protNFe, the texts of its infProt fields. The program ends with the ratio of the two
// (median of 7 rounds each, taken in turns) and fails when the reader takes more than twice the
// walk.

#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/core/tests/NFeTeste.h"
#include "platform/files/XmlParse.h"

#include <QCoreApplication>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <libxml/tree.h>
#include <vector>

namespace {

constexpr int kProtocolos = 10000;

const QString &Retorno()
{
    static const QString texto = RetornoReciboTeste(kProtocolos);
    return texto;
}

int LerComLeitor(const QString &texto)
{
    TRetConsReciDFe ret(QStringLiteral("NFe"));
    ret.Leitor.Arquivo = texto;
    if (!ret.LerXml())
        return -1;
    return ret.ProtDFe.Count();
}

QString TextoDe(xmlNode *no)
{
    xmlChar *valor = xmlNodeGetContent(no);
    QString texto = QString::fromUtf8(reinterpret_cast<const char *>(valor));
    xmlFree(valor);
    return texto;
}

// What the reader keeps of each protocol, taken from the tree.
int LerComLibXml2(const QString &texto)
{
    TXmlDocPtr doc = ParseXml(texto);
    int protocolos = 0;
    std::vector<QString> campos;
    for (xmlNode *prot = xmlDocGetRootElement(doc.get())->children; prot; prot = prot->next) {
        if (prot->type != XML_ELEMENT_NODE ||
            std::strcmp(reinterpret_cast<const char *>(prot->name), "protNFe") != 0)
            continue;
        ++protocolos;
        campos.clear();
        for (xmlNode *inf = prot->children; inf; inf = inf->next) {
            if (inf->type != XML_ELEMENT_NODE)
                continue;
            xmlChar *id = xmlGetProp(inf, reinterpret_cast<const xmlChar *>("Id"));
            campos.push_back(QString::fromUtf8(reinterpret_cast<const char *>(id)));
            xmlFree(id);
            for (xmlNode *campo = inf->children; campo; campo = campo->next)
                if (campo->type == XML_ELEMENT_NODE)
                    campos.push_back(TextoDe(campo));
        }
        benchmark::DoNotOptimize(campos.data());
    }
    return protocolos;
}

// One reading of the reply per iteration.
void BM_Ler(benchmark::State &state, int (*ler)(const QString &))
{
    const QString &texto = Retorno();
    for (auto _ : state)
        benchmark::DoNotOptimize(ler(texto));
    state.SetItemsProcessed(state.iterations() * kProtocolos);
}
BENCHMARK_CAPTURE(BM_Ler, RetornoRecibo, &LerComLeitor)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Ler, PercursoLibXml2, &LerComLibXml2)->Unit(benchmark::kMillisecond);

// Milliseconds of processor time of one reading (this thread's: a loaded machine does not count
// its waits); -1 when it did not read every protocol.
double Tempo(int (*ler)(const QString &))
{
    auto agora = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const double inicio = agora();
    if (ler(Retorno()) != kProtocolos)
        return -1;
    return agora() - inicio;
}

double Mediana(std::vector<double> tempos)
{
    std::sort(tempos.begin(), tempos.end());
    return tempos[tempos.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Rounds taken in turns, so that both readers meet the same state of the heap (freeing one
    // reader's many blocks changes what the next allocations cost).
    std::vector<double> tempoLeitor, tempoLibXml2;
    for (int i = 0; i < 7; ++i) {
        tempoLibXml2.push_back(Tempo(&LerComLibXml2));
        tempoLeitor.push_back(Tempo(&LerComLeitor));
    }
    const bool completo =
        std::find(tempoLeitor.begin(), tempoLeitor.end(), -1.0) == tempoLeitor.end() &&
        std::find(tempoLibXml2.begin(), tempoLibXml2.end(), -1.0) == tempoLibXml2.end();
    const double leitor = Mediana(tempoLeitor);
    const double libxml2 = Mediana(tempoLibXml2);
    if (!completo) {
        std::printf("leitura incompleta dos %d protocolos\n", kProtocolos);
        return 1;
    }
    std::printf("%d protocolos (CPU): leitor %.1f ms, libxml2 %.1f ms, razão %.2f (limite 2)\n",
                kProtocolos, leitor, libxml2, leitor / libxml2);
    return leitor <= 2 * libxml2 ? 0 : 1;
}
