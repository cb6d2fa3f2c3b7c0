/*
 * Plays the tax authority's web services on a local TLS server, so that client code can be tested
 * over real connections. The constructor picks the server's identity and starts listening; each
 * request then goes to Responder, which applies the failure mode, serves GET from the file table
 * and sends other methods to the service registered for the path. A SOAP service's handler unpacks
 * the envelope, records the request, checks it against a schema when one was given and wraps what
 * the service returns. Failures on the way become SOAP faults, and the record tells the test why.
 */
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TaxAuthorityMockXml.h"

#include "platform/files/Compactacao.h"
#include "platform/files/XmlParse.h"
#include "platform/files/XmlSchema.h"
#include "platform/rtl/Exceptions.h"

#include <QDateTime>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include <libxml/xmlsave.h>

#include <stdexcept>

namespace {

const char *const kSoapNs = "http://www.w3.org/2003/05/soap-envelope";

// Skips the whitespace and comments between elements. Null in gives null out, so lookups can be
// chained without checking each step.
xmlNode *PrimeiroElemento(xmlNode *pai)
{
    for (xmlNode *n = pai ? pai->children : nullptr; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE)
            return n;
    }
    return nullptr;
}

// The text starts straight at the root element because the XML declaration is cut off;
// ServicoStatus relies on that when it tests how the message begins. libxml2 hands over the
// buffer, so it is freed here once copied.
QString Serializar(xmlDoc *doc)
{
    xmlChar *buffer = nullptr;
    int tamanho = 0;
    xmlDocDumpMemoryEnc(doc, &buffer, &tamanho, "UTF-8");
    QString r = QString::fromUtf8(reinterpret_cast<const char *>(buffer), tamanho);
    xmlFree(buffer);
    static const QRegularExpression declaracao(QStringLiteral("^<\\?xml[^>]*\\?>\\s*"));
    return r.remove(declaracao).trimmed();
}

TTestHttpAnswer RespostaXml(const QByteArray &corpo, int status = 200)
{
    TTestHttpAnswer r;
    r.Status = status;
    r.Reason = status == 200 ? "OK" : "Bad Request";
    r.Headers.append(
        qMakePair(QByteArray("Content-Type"), QByteArray("application/soap+xml; charset=utf-8")));
    r.Body = corpo;
    return r;
}

TTestHttpAnswer Fault(const QString &motivo)
{
    // Parser and schema messages may quote markup; unescaped, a less-than sign in them would break
    // the fault's own XML.
    QString m = motivo.toHtmlEscaped();
    return RespostaXml("<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" +
                           QByteArray(kSoapNs) +
                           "\"><soap:Body><soap:Fault><soap:Code><soap:Value>soap:Sender"
                           "</soap:Value></soap:Code><soap:Reason><soap:Text xml:lang=\"pt-BR\">" +
                           m.toUtf8() +
                           "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>",
                       400);
}

} // namespace

TTaxAuthorityMock::TTaxAuthorityMock(TServidor servidor, bool exigirCertificado)
{
    const TTestPki &pki = PkiTeste();
    TTestTlsConfig tls;
    // Certificate and key must come from the same pair, or the TLS handshake cannot work.
    switch (servidor) {
    case TServidor::Valido:
        tls.CertificatePem = TTestPki::Ler(pki.ServidorCert);
        tls.KeyPem = TTestPki::Ler(pki.ServidorChave);
        break;
    case TServidor::OutroHost:
        tls.CertificatePem = TTestPki::Ler(pki.ServidorOutroCert);
        tls.KeyPem = TTestPki::Ler(pki.ServidorOutroChave);
        break;
    case TServidor::AcEstranha:
        tls.CertificatePem = TTestPki::Ler(pki.ServidorEstranhoCert);
        tls.KeyPem = TTestPki::Ler(pki.ServidorEstranhoChave);
        break;
    }
    // Without this CA the configuration names no authority for client certificates.
    if (exigirCertificado)
        tls.ClientCa = QSslCertificate::fromData(TTestPki::Ler(pki.CaPem));
    // TlsV1_2 names that version alone, unlike TlsV1_2OrLater.
    tls.Protocol = QSsl::TlsV1_2;
    // The callback holds this object's address, so the mock must stay where it was built while the
    // server runs.
    servidor_ = std::make_unique<TTestHttpServer>(
        [this](const TTestHttpRequest &req) { return Responder(req); });
    if (!servidor_->ListenTls(tls))
        throw std::runtime_error("TTaxAuthorityMock: não foi possível escutar em 127.0.0.1");
}

TTaxAuthorityMock::~TTaxAuthorityMock() = default;

QString TTaxAuthorityMock::Url(const QString &caminho) const
{
    return servidor_->Url(caminho);
}

quint16 TTaxAuthorityMock::Porta() const
{
    return servidor_->Port();
}

// A reference to the server's own list, not a snapshot: it shows later requests too and is valid
// only while the mock lives.
const QList<TTestHttpRequest> &TTaxAuthorityMock::Requisicoes() const
{
    return servidor_->Requests;
}

const QList<QSslCertificate> &TTaxAuthorityMock::CertificadosCliente() const
{
    return servidor_->ClientCertificates;
}

// Modo is read at each request, so a test can change it between two calls. The error, empty and
// silent modes answer at once, whatever the path or method.
TTestHttpAnswer TTaxAuthorityMock::Responder(const TTestHttpRequest &req)
{
    TTestHttpAnswer resposta;
    switch (Modo) {
    case TModo::Erro500:
        resposta.Status = 500;
        resposta.Reason = "Internal Server Error";
        resposta.Body = "<erro>falha interna</erro>";
        return resposta;
    case TModo::Vazio200:
        return resposta;
    case TModo::Silencio:
        resposta.Hang = true;
        return resposta;
    case TModo::Cortada:
        // Goes on instead of returning: the usual answer is still built, and the flag marks it to
        // be cut.
        resposta.Cut = true;
        break;
    case TModo::Normal:
        break;
    }
    // Tables are keyed by path alone, so /a?wsdl is looked up as /a.
    QByteArray caminho = req.Path;
    if (const qsizetype q = caminho.indexOf('?'); q >= 0)
        caminho.truncate(q);
    // GET is answered from the file table only; a service registered under the same path is not
    // reached by it.
    if (req.Method == "GET") {
        if (!Arquivos.contains(caminho)) {
            resposta.Status = 404;
            resposta.Reason = "Not Found";
            return resposta;
        }
        resposta.Headers.append(
            qMakePair(QByteArray("Content-Type"), QByteArray("application/x-pkcs12")));
        resposta.Body = Arquivos.value(caminho);
        return resposta;
    }
    if (const auto servico = Servicos.find(caminho); servico != Servicos.end()) {
        TTestHttpAnswer r = servico.value()(req);
        // The service builds a fresh answer, so the flag set by the cut mode has to be carried
        // over, without losing one the service set itself.
        r.Cut = r.Cut || resposta.Cut;
        return r;
    }
    resposta.Status = 404;
    resposta.Reason = "Not Found";
    return resposta;
}

// Registering a path again replaces its earlier service. An empty schema file name turns
// validation off.
void TTaxAuthorityMock::RegistrarServicoSoap(const QByteArray &caminho,
                                             const QString &arquivoSchema, TServicoSoap servico)
{
    if (!arquivoSchema.isEmpty())
        RegistrarPastaSchemas(QFileInfo(arquivoSchema).absolutePath());
    // Path, schema and service are captured by value because the handler outlives this call.
    // Members such as PrefixoEnvelope and AtrasoMs are read through the object at request time, so
    // changes made after registration count.
    Servicos[caminho] = [this, caminho, arquivoSchema,
                         servico](const TTestHttpRequest &req) -> TTestHttpAnswer {
        TRequisicaoSoap r;
        r.Caminho = caminho;
        // SOAP 1.2 sends the action as a parameter of Content-Type. When it is absent the action
        // stays empty and the request goes on.
        static const QRegularExpression acao(QStringLiteral("action=\"([^\"]*)\""));
        r.Acao = acao.match(QString::fromUtf8(req.Header("Content-Type"))).captured(1).toUtf8();
        TXmlDocPtr doc;
        try {
            doc = ParseXml(req.Body);
        } catch (const EXmlError &e) {
            // Every refusal in this handler is recorded before its fault is returned, so a test
            // can inspect the request and the reason.
            r.ErroSchema = e.Message();
            RequisicoesSoap.append(r);
            return Fault(e.Message());
        }
        xmlNode *envelope = xmlDocGetRootElement(doc.get());
        // Name and namespace must both match: a SOAP 1.1 envelope has the same name but another
        // namespace and is refused.
        if (!envelope || xmlStrcmp(envelope->name, BAD_CAST "Envelope") != 0 || !envelope->ns ||
            xmlStrcmp(envelope->ns->href, BAD_CAST kSoapNs) != 0) {
            r.ErroSchema = QStringLiteral("Envelope SOAP 1.2 ausente");
            RequisicoesSoap.append(r);
            return Fault(r.ErroSchema);
        }
        // CT-e requests carry cteCabecMsg / cteDadosMsg and are answered inside the operation's
        // result element (the action's last part + "Result").
        xmlNode *cabecCTe = FilhoXml(FilhoXml(envelope, "Header"), "cteCabecMsg");
        xmlNode *dadosCTe = FilhoXml(FilhoXml(envelope, "Body"), "cteDadosMsg");
        if (!dadosCTe) // inside the service's own body element (the distribution's)
            dadosCTe = FilhoXml(PrimeiroElemento(FilhoXml(envelope, "Body")), "cteDadosMsg");
        if (xmlNode *cabec =
                cabecCTe ? cabecCTe : FilhoXml(FilhoXml(envelope, "Header"), "nfeCabecMsg")) {
            r.CUF = TextoXml(FilhoXml(cabec, "cUF"));
            r.VersaoDados = TextoXml(FilhoXml(cabec, "versaoDados"));
        }
        // A CT-e message wins over the NF-e one, and dadosCTe stays set or null for the rest of
        // the handler, which decides the form of the answer.
        xmlNode *dados = dadosCTe ? dadosCTe : FilhoXml(FilhoXml(envelope, "Body"), "nfeDadosMsg");
        if (!dados) // inside the service's own body element
            dados = FilhoXml(PrimeiroElemento(FilhoXml(envelope, "Body")), "nfeDadosMsg");
        xmlNode *mensagem = PrimeiroElemento(dados);
        // Declared out here because mensagem may point into this document; it has to live until
        // the message is copied below.
        TXmlDocPtr docZip;
        // The zipped batch (nfeDadosMsgZip), or a CT-e's cteDadosMsg holding text rather than
        // an element: Base64 of a gzip stream of the message.
        if (!dados || (dadosCTe && !mensagem)) {
            if (!dados)
                dados = FilhoXml(FilhoXml(envelope, "Body"), "nfeDadosMsgZip");
            if (dados) {
                r.Zipado = true;
                r.DadosCompactados = TextoXml(dados).trimmed();
                try {
                    docZip = ParseXml(
                        DescompactarGzip(DecodificarBase64(r.DadosCompactados.toLatin1())));
                    mensagem = xmlDocGetRootElement(docZip.get());
                } catch (const std::exception &e) {
                    // Bad Base64, a broken gzip stream and malformed XML that surface as standard
                    // exceptions all end here as a fault.
                    r.ErroSchema = MensagemExcecao(e);
                    RequisicoesSoap.append(r);
                    return Fault(r.ErroSchema);
                }
            }
        }
        // Catches a missing wrapper as well as an empty one, so dados is not null from here on.
        if (!mensagem) {
            r.ErroSchema = QStringLiteral("nfeDadosMsg ausente ou vazio");
            RequisicoesSoap.append(r);
            return Fault(r.ErroSchema);
        }
        // The wrapper's namespace, not the message's, is kept, since the result element of the
        // answer has to declare it.
        r.NamespaceDados = dados->ns
                               ? QString::fromUtf8(reinterpret_cast<const char *>(dados->ns->href))
                               : QString();
        // The message becomes the root of a document of its own, so the schema sees it without the
        // envelope. The new document owns the copy and frees it.
        TXmlDocPtr so(xmlNewDoc(BAD_CAST "1.0"));
        // The copy declares on its root the namespaces it takes from outside; reconciling them
        // afterwards would rename a default namespace declared lower down ("default:Signature")
        // and break the digests of signed elements.
        xmlDocSetRootElement(so.get(), xmlDocCopyNode(mensagem, so.get(), 1));
        // Filled before validation, so a message the schema rejects is still recorded with its
        // text.
        r.Dados = Serializar(so.get());
        if (!arquivoSchema.isEmpty()) {
            try {
                r.ErroSchema = DescreverErrosSchema(ValidarXmlSchema(so.get(), arquivoSchema));
            } catch (const EXmlError &e) {
                r.ErroSchema = e.Message();
            }
        }
        RequisicoesSoap.append(r);
        // The service is not called for a message that failed the schema. When it is called, the
        // request is already in RequisicoesSoap.
        if (!r.ErroSchema.isEmpty())
            return Fault(r.ErroSchema);
        const TRespostaSoap resposta = servico(r);
        TTestHttpAnswer http;
        // A full body from the service goes out untouched, which lets it send broken or unusual
        // envelopes; otherwise its content is wrapped here.
        if (!resposta.Corpo.isEmpty()) {
            http = RespostaXml(resposta.Corpo);
        } else {
            const QByteArray p = PrefixoEnvelope.toUtf8();
            // An action ending in /opA gives opAResult. With no slash, lastIndexOf returns -1 and
            // the whole action is used.
            const QByteArray resultado =
                dadosCTe ? r.Acao.mid(r.Acao.lastIndexOf('/') + 1) + "Result" : "nfeResultMsg";
            http = RespostaXml(
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><" + p + ":Envelope xmlns:" + p + "=\"" +
                QByteArray(kSoapNs) + "\"><" + p + ":Body><" + resultado + " xmlns=\"" +
                r.NamespaceDados.toHtmlEscaped().toUtf8() + "\">" + resposta.Conteudo.toUtf8() +
                "</" + resultado + "></" + p + ":Body></" + p + ":Envelope>");
        }
        // Padding and delay apply only to answers that get this far; faults leave without them.
        http.Padding = resposta.Preenchimento;
        http.DelayMs = AtrasoMs;
        return http;
    };
}

// Returns a service that answers from the request text. The patterns match elements without a
// namespace prefix; a value that is not found goes into the answer empty.
TTaxAuthorityMock::TServicoSoap TTaxAuthorityMock::ServicoStatus(TVarianteStatus variante)
{
    return [variante](const TRequisicaoSoap &req) {
        static const QRegularExpression tpAmb(QStringLiteral("<tpAmb>([^<]*)</tpAmb>"));
        static const QRegularExpression cUF(QStringLiteral("<cUF>([^<]*)</cUF>"));
        QString amb = tpAmb.match(req.Dados).captured(1);
        if (variante == TVarianteStatus::TpAmbInvalido)
            amb = QStringLiteral("X");
        // The clock is moved to UTC-3 because the templates below write -03:00 as fixed text:
        // 15:00 UTC is sent as 12:00:00-03:00. Changing one requires changing the other.
        const QDateTime agora = QDateTime::currentDateTime().toTimeZone(QTimeZone(-3 * 3600));
        QString ret =
            QStringLiteral("<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                           "versao=\"4.00\"><tpAmb>%1</tpAmb><verAplic>SP_NFE_PL009_V4</verAplic>"
                           "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>%2</cUF>"
                           "<dhRecbto>%3-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>")
                .arg(amb, cUF.match(req.Dados).captured(1),
                     agora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        // The CT-e forms: 4.00 answers retConsStatServCTe with the request's cUF; 3.00 (whose
        // request has no cUF) answers SP's as that authority spells it, retConsStatServCte.
        if (req.Dados.startsWith(QStringLiteral("<consStatServCTe"))) {
            // The two CT-e root names differ only in the case of one letter, so these tests must
            // stay case-sensitive.
            ret = QStringLiteral("<retConsStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                                 "versao=\"4.00\"><tpAmb>%1</tpAmb><verAplic>SP-CTe-4.00"
                                 "</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao"
                                 "</xMotivo><cUF>%2</cUF><dhRecbto>%3-03:00</dhRecbto><tMed>3"
                                 "</tMed></retConsStatServCTe>")
                      .arg(amb, cUF.match(req.Dados).captured(1),
                           agora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        } else if (req.Dados.startsWith(QStringLiteral("<consStatServCte"))) {
            ret = QStringLiteral("<retConsStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                                 "versao=\"3.00\"><tpAmb>%1</tpAmb><verAplic>SP-CTe-3.00"
                                 "</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao"
                                 "</xMotivo><cUF>35</cUF><dhRecbto>%2-03:00</dhRecbto><tMed>3"
                                 "</tMed></retConsStatServCte>")
                      .arg(amb, agora.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
        }
        TRespostaSoap r;
        switch (variante) {
        case TVarianteStatus::ComDoctype:
            // Sent as a full body, since the usual wrapping leaves no room for a DOCTYPE. The
            // entity is declared but not used, so the document is otherwise well formed.
            r.Corpo = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                      "<!DOCTYPE soap:Envelope [<!ENTITY x \"107\">]>"
                      "<soap:Envelope xmlns:soap=\"" +
                      QByteArray(kSoapNs) + "\"><soap:Body><nfeResultMsg xmlns=\"" +
                      req.NamespaceDados.toUtf8() + "\">" + ret.toUtf8() +
                      "</nfeResultMsg></soap:Body></soap:Envelope>";
            break;
        case TVarianteStatus::Malformada:
            // The result element and the envelope are never closed, so an XML parser must reject
            // this answer.
            r.Corpo = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope xmlns:soap=\"" +
                      QByteArray(kSoapNs) + "\"><soap:Body><nfeResultMsg>" + ret.toUtf8() +
                      "</soap:Body>";
            break;
        default:
            // Also serves the variant with the invalid tpAmb, whose change is already in the text;
            // the handler adds the envelope.
            r.Conteudo = ret;
        }
        return r;
    };
}
