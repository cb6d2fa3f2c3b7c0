// A 3.00 batch of 50 signed CT-e against the tax-authority mock (TLS, no latency): the
// component's services (TCTeRecepcao, then TCTeRetRecepcao applying the protocols to the
// documents) alternated round by round with the bare exchange of the same documents: one enviCTe
// posted through TDFeSSL, one consReciCTe poll, each protocol joined to its document by TProcCTe.

#include "../dfe/LoteDFeBench.h"
#include "FiscoCTeBench.h"
#include "documents/cte/model/CTeProc.h"
#include "documents/cte/webservices/CTeWebServices.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <QTemporaryDir>

using namespace fiscte;

namespace {

const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/cte");
constexpr int kDocumentos = 50;

// A signed document of about 6 KB (the signature's values stand in for real ones: the mock
// checks none of them).
QString Documento(int n)
{
    // The key has 44 digits: 25 fixed, the number padded to 9, and 10 fixed. For n = 7 the middle
    // part is 000000007. Recarregar relies on this length and on the leading 3.
    const QString chave =
        QStringLiteral("3526011234567800019557001%1").arg(n, 9, 10, QLatin1Char('0')) +
        QStringLiteral("1000000010");
    // All five values go in through a single arg call, which replaces the markers in one pass, so
    // digits inside a value cannot be taken for a marker. The key fills both the Id and the
    // Reference, and the number makes each digest different, such as dg7= for document 7.
    return QStringLiteral("<CTe xmlns=\"%1\"><infCte Id=\"CTe%2\" versao=\"3.00\"><ide><nCT>%3"
                          "</nCT></ide><compl><xObs>%4</xObs></compl></infCte>"
                          "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                          "<Reference URI=\"#CTe%2\"><DigestValue>dg%3=</DigestValue></Reference>"
                          "</SignedInfo><SignatureValue>%5</SignatureValue></Signature></CTe>")
        .arg(kNs, chave, QString::number(n), QString(4000, QLatin1Char('x')),
             QString(256, QLatin1Char('A')));
}

// Holds what both sides share: the mock, the component pointed at it, and the signed texts, which
// are built once. The constructor registers the services before the component is given their
// addresses, and Recarregar must run before each sending through the component. The temporary
// folder is declared first, so it is destroyed last, after the members set up to use it.
struct TAmbienteLoteCTe
{
    TAmbienteLoteCTe()
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        // With no poll answered as still processing, the first query of the receipt brings the
        // protocols, and no waiting enters the times.
        regras.PollsEmProcessamento = 0;
        fisco.RegistrarServicoSoap("/ws/CteRecepcao", QString(), ServicoRecepcaoLoteCTe(regras));
        fisco.RegistrarServicoSoap("/ws/CteRetRecepcao", QString(), ServicoRetRecepcaoCTe(regras));
        // The keys end in the layout version, so they must agree with ve300, and the paths must be
        // the ones registered above.
        ConfigurarCTeContraFisco(
            cte, pasta.path(), TVersaoCTe::ve300,
            {QStringLiteral("[CTe_SP_H]"),
             QStringLiteral("CTeRecepcao_3.00=") + fisco.Url(QStringLiteral("/ws/CteRecepcao")),
             QStringLiteral("CTeRetRecepcao_3.00=") +
                 fisco.Url(QStringLiteral("/ws/CteRetRecepcao"))});
        for (int i = 1; i <= kDocumentos; ++i)
            Assinados.append(Documento(i));
    }

    // Sending leaves protocols in the documents, so the list is emptied and filled again from the
    // unchanged signed texts.
    void Recarregar()
    {
        cte.Conhecimentos().Clear();
        for (int i = 0; i < kDocumentos; ++i) {
            Conhecimento &doc = *cte.Conhecimentos().Add();
            doc.DefinirTextoXml(Assinados.at(i));
            // The Id is cut from the text: "CTe3" first occurs at the Id attribute, since the
            // opening tag is followed by a space, and 47 characters are the 3 of the prefix plus
            // the 44 of the key.
            doc.CTe().infCte.Id = Assinados.at(i).mid(Assinados.at(i).indexOf(u"CTe3"), 47);
        }
    }

    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TRegrasRecepcaoCTe regras;
    TFisCTe cte;
    QStringList Assinados;
};

// The service name goes into the namespaces of both the header and the body, so the two always
// agree. The content is inserted as it is, without escaping, so it must already be well-formed
// XML.
QString EnvelopeSoap(const QString &servico, const QString &dados)
{
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope "
                          "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Header>"
                          "<cteCabecMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/") +
           servico +
           QStringLiteral("\"><cUF>35</cUF><versaoDados>3.00</versaoDados></cteCabecMsg>"
                          "</soap12:Header><soap12:Body><cteDadosMsg xmlns=\""
                          "http://www.portalfiscal.inf.br/cte/wsdl/") +
           servico + QStringLiteral("\">") + dados +
           QStringLiteral("</cteDadosMsg></soap12:Body></soap12:Envelope>");
}

// The bare exchange of the same documents.
const char *LoteCTeDireto(TAmbienteLoteCTe &a)
{
    TDFeSSL &ssl = a.cte.SSL();
    // These statics are built on the first call and keep that environment's addresses, so every
    // call must receive the same environment.
    static const QString url = a.fisco.Url(QStringLiteral("/ws/CteRecepcao"));
    static const TConsultaReciboDireta recibo{
        QStringLiteral("3.00"),
        kNs,
        QStringLiteral("CTe"),
        [](const QString &dados) { return EnvelopeSoap(QStringLiteral("CteRetRecepcao"), dados); },
        a.fisco.Url(QStringLiteral("/ws/CteRetRecepcao")),
        QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CteRetRecepcao/cteRetRecepcao"),
        QRegularExpression(QStringLiteral("<cteRetRecepcaoResult[^>]*>(.*)</cteRetRecepcaoResult>"),
                           QRegularExpression::DotMatchesEverythingOption)};
    // The signed texts are joined with no separator and no rewriting, so each document travels
    // exactly as it was signed.
    QString envio = EnvelopeSoap(QStringLiteral("CteRecepcao"),
                                 QStringLiteral("<enviCTe xmlns=\"") + kNs +
                                     QStringLiteral("\" versao=\"3.00\"><idLote>1</idLote>") +
                                     a.Assinados.join(QString()) + QStringLiteral("</enviCTe>"));
    QString resposta;
    ssl.Enviar(
        envio, url,
        QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CteRecepcao/cteRecepcaoLote"),
        QString(), QString(), true, resposta);
    const QStringList protocolos = ConsultarReciboDireto(ssl, recibo, resposta);
    // Protocol i is joined to document i by position alone, which requires answers in the order of
    // sending and no more protocols than documents.
    for (int i = 0; i < protocolos.size(); ++i) {
        TProcCTe proc;
        proc.XMLCTe = a.Assinados.at(i);
        proc.XMLProt = protocolos.at(i);
        proc.Versao = QStringLiteral("3.00");
        proc.GerarCTeProc();
        benchmark::DoNotOptimize(proc.Gerador.ArquivoFormatoXML);
    }
    // A null result means success and a text is the error, the same convention as the lambda of
    // the services side.
    return protocolos.size() != kDocumentos ? "protocolos ausentes" : nullptr;
}

// The component's services alternated round by round with the bare exchange.
void BM_LoteCTeServicosContraDireto(benchmark::State &state)
{
    TAmbienteLoteCTe &a = AmbienteLote<TAmbienteLoteCTe>();
    // The reload is passed apart from the two sides, as preparation rather than as part of the
    // exchange being compared.
    MedirLoteAlternado(
        state, kDocumentos, [&] { a.Recarregar(); },
        [&]() -> const char * {
            if (!a.cte.WebServices().EnviarLote(QStringLiteral("1")))
                return "lote recusado";
            // Only the last document, index 49, is looked at, which keeps the check cheap beside
            // the work being measured.
            if (!a.cte.Conhecimentos().Items(kDocumentos - 1)->Confirmado())
                return "protocolos ausentes";
            return nullptr;
        },
        [&] { return LoteCTeDireto(a); });
}
BENCHMARK(BM_LoteCTeServicosContraDireto)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(20)
    ->UseManualTime();

} // namespace
