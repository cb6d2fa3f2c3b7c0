// The CT-e writer on a large road CT-e 4.00 (2,000 NF-e keys, 990 ObsCont) against its floor:
// the same document written straight on TFisXmlWriter with every value already text; and the
// validation of that document, signed, through the validation service (its modal part, then the
// document, against our schemas), against one validation of the same text against the document
// schema alone; and the reader on the processed document against the safe parse of the same
// text. Both sides alternate round by round.

#include "../common/RodadasAlternadas.h"
#include "CTeGrandeBench.h"
#include "documents/core/FisDFe.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/FisDFeUtil.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "documents/cte/validacao/CTeValidacao.h"
#include "documents/cte/xml/reader/CTeXmlReader.h"
#include "platform/files/XmlSchema.h"
#include "testsupport/CaminhosTeste.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

using namespace fiscte;

namespace {

void PrepararGrande(TCTe &cte, int obsCont = 990)
{
    PrepararCTeGrande(cte, false);
    for (int i = 0; i < obsCont; ++i) {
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

void BM_ValidarContraSchemaDocumento(benchmark::State &state)
{
    const QString pasta = PastaSchemasCTeTeste();
    const QString schemaDocumento = pasta + QStringLiteral("/CTe_v4.00.xsd");
    // The writer's document within the layout: the 2,000 NF-e keys, but only the 10 ObsCont the
    // layout allows (990 are written with an alert, and a schema rightly refuses them).
    TCTe cte;
    PrepararGrande(cte, 10);
    const QString xml = EscreverCTeAssinado(cte);
    // The validation service as the document list runs it: the component's schema folder,
    // locator and validator.
    TFisDFe componente;
    componente.Configuracoes().ArquivosConf().SetPathSchemas(pasta);
    componente.Configuracoes().GeralConf().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    RegistrarPastaSchemas(pasta);
    TMensagensValidacaoCTe mensagens;
    QString erro;
    bool valido[2] = {true, true};
    TRodadasAlternadas rodadas("documento_e_modal", "so_documento");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                try {
                    ValidarCTe(componente, cte, xml, QString(), mensagens);
                } catch (const EFisCTeException &) {
                    valido[0] = false;
                    erro = mensagens.MensagemCompleta;
                }
            },
            [&] { valido[1] = ValidarXmlSchema(xml, schemaDocumento).isEmpty(); });
    }
    if (!valido[0] || !valido[1])
        state.SkipWithError(("o documento não é válido: " + erro.toStdString()).c_str());
    state.counters["bytes"] = double(xml.size());
    rodadas.Registra(state);
}
BENCHMARK(BM_ValidarContraSchemaDocumento)
    ->Iterations(15)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The reader on the processed document of the same road CT-e (2,000 NF-e keys, 990 ObsCont)
// against the safe parse of the same text alone (the reader's own first step).
void BM_LerXmlContraParse(benchmark::State &state)
{
    TCTe cte;
    PrepararGrande(cte);
    cte.procCTe.nProt = QStringLiteral("135240000000001");
    cte.procCTe.cStat = 100;
    cte.procCTe.xMotivo = QStringLiteral("Autorizado o uso do CT-e");
    TCTeXmlWriter w(cte);
    w.GerarXml();
    const QString xml = w.Document().SaveToString();
    bool lido = false;
    TRodadasAlternadas rodadas("leitor", "parse");
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                TCTe destino;
                TCTeXmlReader leitor(&destino);
                leitor.Arquivo = xml;
                leitor.LerXml();
                lido = destino.infCTeNorm.infDoc.infNFe.Count() == 2000 &&
                       destino.Compl.ObsCont.Count() == 990 && destino.procCTe.cStat == 100;
            },
            [&] {
                TFisXmlDocument doc;
                doc.LoadFromString(xml);
            });
    }
    if (!lido)
        state.SkipWithError("o documento não foi lido inteiro");
    state.counters["bytes"] = double(xml.size());
    rodadas.Registra(state);
}
BENCHMARK(BM_LerXmlContraParse)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
