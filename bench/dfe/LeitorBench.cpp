// The receipt reply reader (TRetConsReciDFe over TLeitor) on a reply of 10,000 protocols,
// against a plain libxml2 walk of the same reply: parse (the program's safe options) and, for
// every protNFe, the texts of its infProt fields. The program ends with the ratio of the two
// (median of 7 timed rounds each) and fails when the reader takes more than twice the walk.

#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/core/tests/NFeTeste.h"
#include "platform/files/XmlParse.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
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

// Median of rounds, in milliseconds.
double Mediana(int (*ler)(const QString &))
{
    std::vector<double> tempos;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer relogio;
        relogio.start();
        if (ler(Retorno()) != kProtocolos)
            return -1;
        tempos.push_back(double(relogio.nsecsElapsed()) / 1e6);
    }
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
    const double leitor = Mediana(&LerComLeitor);
    const double libxml2 = Mediana(&LerComLibXml2);
    if (leitor < 0 || libxml2 < 0) {
        std::printf("leitura incompleta dos %d protocolos\n", kProtocolos);
        return 1;
    }
    std::printf("%d protocolos: leitor %.1f ms, libxml2 %.1f ms, razão %.2f (limite 2)\n",
                kProtocolos, leitor, libxml2, leitor / libxml2);
    return leitor <= 2 * libxml2 ? 0 : 1;
}
