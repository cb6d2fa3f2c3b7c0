// The CT-e writer on a large road CT-e 4.00 (2,000 NF-e keys, 990 ObsCont) against its floor:
// the same document written straight on TFisXmlWriter with every value already text. Both
// sides alternate round by round (GerarXml + serialisation each).

#include "../common/RodadasAlternadas.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/cte/tests/CTeReferencia.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace fiscte;

namespace {

void PrepararGrande(TCTe &cte)
{
    PrepararCTeRodoviario400(cte);
    TInfNFeCollection &nfe = cte.infCTeNorm.infDoc.infNFe;
    nfe.Clear();
    for (int i = 0; i < 2000; ++i) {
        const QString chave43 = QStringLiteral("3524121122233300018155001%1100001234")
                                    .arg(i + 1, 9, 10, QLatin1Char('0'));
        int digito = 0;
        CalcularDigitoChave(digito, chave43);
        nfe.New()->chave = chave43 + QString::number(digito);
    }
    for (int i = 0; i < 990; ++i) {
        TObsContCollectionItem *o = cte.Compl.ObsCont.New();
        o->xCampo = QStringLiteral("CAMPO%1").arg(i);
        o->xTexto = QStringLiteral("OBSERVACAO DO CONTRIBUINTE %1").arg(i);
    }
}

// One element of the written document: its name, attributes and either its text or children.
struct TNoPiso
{
    QString nome;
    QString namespaceURI;
    std::vector<std::pair<QString, QString>> atributos;
    QString texto;
    std::vector<TNoPiso> filhos;
};

TNoPiso Copia(const TFisXmlNode &no)
{
    TNoPiso p;
    p.nome = no.GetLocalName();
    for (int i = 0; i < no.Attributes().Count(); ++i)
        p.atributos.emplace_back(no.Attributes()[i]->GetName(), no.Attributes()[i]->GetValue());
    bool temElemento = false;
    for (const auto &filho : no.Childs()) {
        if (filho->Handle()->type == XML_ELEMENT_NODE) {
            temElemento = true;
            p.filhos.push_back(Copia(*filho));
        }
    }
    if (!temElemento)
        p.texto = no.GetContent();
    return p;
}

// The floor writer: every leaf through AddNode as text, every group through CreateElement.
class TEscritorPiso : public TFisXmlWriter
{
public:
    explicit TEscritorPiso(const TNoPiso &raiz) : raiz_(raiz) {}
    bool GerarXml() override
    {
        Document().Clear();
        Document().SetRoot(No(raiz_, QStringLiteral("http://www.portalfiscal.inf.br/cte")));
        return true;
    }

protected:
    std::unique_ptr<TFisXmlWriterOptions> CreateOptions() override
    {
        return std::make_unique<TFisXmlWriterOptions>();
    }

private:
    std::unique_ptr<TFisXmlNode> No(const TNoPiso &p, const QString &ns = QString())
    {
        if (p.filhos.empty() && p.atributos.empty())
            return AddNode(TTipoCampoXml::ctTexto, QString(), p.nome, 0, 0, 1, Variant(p.texto),
                           QString(), false);
        auto no = CreateElement(p.nome, ns);
        for (const auto &[nome, valor] : p.atributos)
            no->PutAttribute(nome, valor);
        for (const TNoPiso &f : p.filhos)
            no->AttachChild(No(f));
        if (p.filhos.empty() && !p.texto.isEmpty())
            no->SetTexto(p.texto);
        return no;
    }

    const TNoPiso &raiz_;
};

void BM_GerarXmlContraPiso(benchmark::State &state)
{
    TCTe cte;
    PrepararGrande(cte);
    TNoPiso piso;
    {
        const TEscritaCTe e = EscreverCTe(cte);
        TFisXmlDocument doc;
        doc.LoadFromString(e.xml);
        piso = Copia(*doc.Root());
    }
    TRodadasAlternadas rodadas("escritor", "piso");
    qsizetype tamanhos[2] = {0, 0};
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                TCTeXmlWriter w(cte);
                w.GerarXml();
                tamanhos[0] = w.Document().SaveToString().size();
            },
            [&] {
                TEscritorPiso w(piso);
                w.GerarXml();
                tamanhos[1] = w.Document().SaveToString().size();
            });
    }
    if (tamanhos[0] != tamanhos[1])
        state.SkipWithError("o escritor e o piso não escreveram o mesmo documento");
    state.counters["bytes"] = double(tamanhos[0]);
    rodadas.Registra(state);
}
BENCHMARK(BM_GerarXmlContraPiso)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
