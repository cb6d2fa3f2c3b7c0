// Build + sign + serialise of an NF-e with our signer, against the xmlsec1 command signing the
// same document; schema validation timed apart. Where libxmlsec1 (OpenSSL) is installed, the
// fair floor of signing a text: the library itself in this process (parse, sign, serialise),
// against our signer's BM_Assinar.

#include "AssinaturaBench.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/core/tests/NFeTeste.h"
#include "platform/rtl/Alocador.h"
#include "testsupport/TestPki.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#if defined(ORV_XMLSEC_BIBLIOTECA)
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/valid.h>
#include <xmlsec/crypto.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>
#endif

namespace {

void BM_GerarAssinar(benchmark::State &state)
{
    TDFeSSL &ssl = SslAssinaturaBench();
    for (auto _ : state) {
        QString assinado = GerarAssinarNFeTeste(ssl, int(state.range(0)));
        benchmark::DoNotOptimize(assinado);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GerarAssinar)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// Build, serialise, then sign the text: the path of a document that was stored as text.
void BM_GerarTextoAssinar(benchmark::State &state)
{
    TDFeSSL &ssl = SslAssinaturaBench();
    for (auto _ : state) {
        const QString xml = GerarNFeTeste(int(state.range(0)));
        QString assinado = ssl.AssinarXml(xml, "NFe", "infNFe");
        benchmark::DoNotOptimize(assinado);
    }
}
BENCHMARK(BM_GerarTextoAssinar)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// The parts apart: building the text, and signing a built text.
void BM_Gerar(benchmark::State &state)
{
    for (auto _ : state) {
        QString xml = GerarNFeTeste(int(state.range(0)));
        benchmark::DoNotOptimize(xml);
    }
}
BENCHMARK(BM_Gerar)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_Assinar(benchmark::State &state)
{
    TDFeSSL &ssl = SslAssinaturaBench();
    const QString xml = GerarNFeTeste(int(state.range(0)));
    for (auto _ : state) {
        QString assinado = ssl.AssinarXml(xml, "NFe", "infNFe");
        benchmark::DoNotOptimize(assinado);
    }
}
BENCHMARK(BM_Assinar)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);

// The command signs a template-bearing document (unsigned values) with the PEM key.
void BM_Xmlsec1Comando(benchmark::State &state)
{
    const TTestPki &pki = PkiTeste();
    QTemporaryDir pasta;
    QString xml = GerarNFeTeste(int(state.range(0)));
    const QString modelo = MontarModeloAssinatura(ObterIdParaURI(xml, "NFe"), true);
    xml.insert(xml.lastIndexOf(QStringLiteral("</NFe>")), modelo);
    const QString arquivo = pasta.filePath(QStringLiteral("nfe.xml"));
    QFile f(arquivo);
    f.open(QIODevice::WriteOnly);
    f.write(xml.toUtf8());
    f.close();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("xmlsec1"),
                {QStringLiteral("--sign"), QStringLiteral("--privkey-pem"),
                 pki.ClienteChave + u',' + pki.ClienteCert, QStringLiteral("--id-attr:Id"),
                 QStringLiteral("infNFe"), QStringLiteral("--output"),
                 pasta.filePath(QStringLiteral("assinado.xml")), arquivo});
        p.waitForFinished(30000);
        if (p.exitCode() != 0)
            state.SkipWithError("xmlsec1 --sign falhou");
    }
    state.SetItemsProcessed(state.iterations());
}
// A process per document: wall-clock time is what it costs.
BENCHMARK(BM_Xmlsec1Comando)->Arg(10)->Arg(50)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_ValidarSchema(benchmark::State &state)
{
    TDFeSSL &ssl = SslAssinaturaBench();
    const QString assinado = ssl.AssinarXml(GerarNFeTeste(int(state.range(0))), "NFe", "infNFe");
    const QString xsd = QStringLiteral(ORV_SCHEMAS_NFE) + QStringLiteral("/nfe_v4.00.xsd");
    QString erro;
    if (!ssl.ValidarSchemaXml(assinado, xsd, erro))
        state.SkipWithError(erro.toStdString().c_str());
    for (auto _ : state) {
        bool ok = ssl.ValidarSchemaXml(assinado, xsd, erro);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(BM_ValidarSchema)->Arg(50)->Unit(benchmark::kMicrosecond);

#if defined(ORV_XMLSEC_BIBLIOTECA)
// The same template-bearing document as the command's, signed by libxmlsec1 in this process:
// parsed, its infNFe's Id registered, signed with the key and certificate loaded once, written
// out. Registered last: the library's start-up sets libxml2's global state.
void BM_Xmlsec1Biblioteca(benchmark::State &state)
{
    static const bool iniciada = [] {
        return xmlSecInit() == 0 && xmlSecCryptoAppInit(nullptr) == 0 && xmlSecCryptoInit() == 0;
    }();
    if (!iniciada) {
        state.SkipWithError("libxmlsec1 não iniciou");
        return;
    }
    const TTestPki &pki = PkiTeste();
    QString xml = GerarNFeTeste(int(state.range(0)));
    xml.insert(xml.lastIndexOf(QStringLiteral("</NFe>")),
               MontarModeloAssinatura(ObterIdParaURI(xml, "NFe"), true));
    const QByteArray texto = xml.toUtf8();
    xmlSecKeyPtr chave = xmlSecCryptoAppKeyLoad(pki.ClienteChave.toLocal8Bit().constData(),
                                                xmlSecKeyDataFormatPem, nullptr, nullptr, nullptr);
    if (!chave || xmlSecCryptoAppKeyCertLoad(chave, pki.ClienteCert.toLocal8Bit().constData(),
                                             xmlSecKeyDataFormatPem) != 0) {
        state.SkipWithError("chave ou certificado não carregados");
        return;
    }
    const auto *nfe = reinterpret_cast<const xmlChar *>("http://www.portalfiscal.inf.br/nfe");
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(texto.constData(), int(texto.size()), nullptr, nullptr, 0);
        xmlNodePtr raiz = doc ? xmlDocGetRootElement(doc) : nullptr;
        xmlNodePtr inf =
            raiz ? xmlSecFindNode(raiz, reinterpret_cast<const xmlChar *>("infNFe"), nfe) : nullptr;
        xmlAttrPtr id = inf ? xmlHasProp(inf, reinterpret_cast<const xmlChar *>("Id")) : nullptr;
        xmlNodePtr assinatura =
            raiz ? xmlSecFindNode(raiz, xmlSecNodeSignature, xmlSecDSigNs) : nullptr;
        bool ok = id && assinatura;
        if (ok) {
            xmlChar *valor = xmlNodeListGetString(doc, id->children, 1);
            xmlAddID(nullptr, doc, valor, id);
            xmlFree(valor);
            xmlSecDSigCtxPtr contexto = xmlSecDSigCtxCreate(nullptr);
            contexto->signKey = xmlSecKeyDuplicate(chave);
            ok = xmlSecDSigCtxSign(contexto, assinatura) == 0;
            xmlSecDSigCtxDestroy(contexto);
        }
        xmlChar *saida = nullptr;
        int tamanho = 0;
        if (ok)
            xmlDocDumpMemory(doc, &saida, &tamanho);
        benchmark::DoNotOptimize(tamanho);
        xmlFree(saida);
        xmlFreeDoc(doc);
        if (!ok) {
            state.SkipWithError("libxmlsec1 não assinou");
            break;
        }
    }
    xmlSecKeyDestroy(chave);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Xmlsec1Biblioteca)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
#endif

} // namespace

int main(int argc, char **argv)
{
    // The allocator as the program sets it (platform/rtl/Alocador.h).
    ConfiguraAlocadorPrograma();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
