/*
 * Sends real request messages through the web service base class to a local mock of the tax
 * authority and reads the answers with the matching reply classes. TServicoTeste supplies the URL,
 * message and reply extraction; the fixture's Chamar runs it, checks that the mock found no schema
 * error in the request, and returns the reply element. The mock's behaviour is steered through
 * public fields of consultas, which must be set before the call they are meant to affect. The last
 * test skips the transport, calls the mock's handlers directly and validates their replies against
 * the schemas.
 */
#include "documents/core/FisDFeWebService.h"
#include "documents/core/FisXmlDocument.h"
#include "documents/core/nfe_model/AdmCSCNFCe.h"
#include "documents/core/nfe_model/ConsCad.h"
#include "documents/core/nfe_model/ConsReciDFe.h"
#include "documents/core/nfe_model/ConsSitNFe.h"
#include "documents/core/nfe_model/ConsStatServ.h"
#include "documents/core/nfe_model/DistDFeInt.h"
#include "documents/core/nfe_model/FisProcNFe.h"
#include "documents/core/nfe_model/InutNFe.h"
#include "documents/core/nfe_model/tests/ConstantesNFeTeste.h"
#include "documents/core/tests/DFeFiscoTeste.h"
#include "documents/core/tests/NFeTeste.h"
#include "platform/files/Compactacao.h"
#include "platform/files/XmlSchema.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TaxAuthorityMock.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Set up before the tests run and used for the mock's services as well as for direct validation,
// so both sides check against the same folder.
const QString Schemas = PastaSchemasNFeTeste();

// One call to a service of the mock: the message comes from the test, the answer is the element
// inside nfeResultMsg.
class TServicoTeste : public TDFeWebService
{
public:
    // The message is passed as a function and not as text: it is produced when DefinirDadosMsg
    // runs, so a lambda that captures by reference sends the request object's state at that
    // moment.
    TServicoTeste(TFisDFe &dfe, const QString &url, std::function<QString()> mensagem,
                  const QString &versao = QStringLiteral("4.00"))
        : TDFeWebService(dfe), url_(url), versao_(versao), mensagem_(std::move(mensagem))
    {
    }
    QString ClassName() const override { return QStringLiteral("TServicoTeste"); }
    using TDFeWebService::AssinarDadosMsg;

    std::function<void(TServicoTeste &)> Assinar; // signs DadosMsg when set

protected:
    void DefinirURL() override
    {
        URL = url_;
        VersaoDados = versao_;
    }
    // The action is derived from the namespace, so the namespace has to be assigned first.
    void DefinirServicoEAction() override
    {
        NamespaceServico = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/Teste");
        SoapAction = NamespaceServico + QStringLiteral("/executar");
    }
    // The text must be in DadosMsg before Assinar is called, because the signing callback reads it
    // from there. Without a callback the message goes out as generated.
    void DefinirDadosMsg() override
    {
        DadosMsg = mensagem_();
        if (Assinar)
            Assinar(*this);
    }
    // Uses the VersaoDados assigned in DefinirURL, so it has to run after that step.
    QString GerarVersaoDadosSoap() override
    {
        return QStringLiteral("<versaoDados>") + VersaoDados + QStringLiteral("</versaoDados>");
    }
    // Walks from the envelope's root to Body and nfeResultMsg by local name, so the namespace
    // prefixes chosen by the server do not matter. An answer without an element in that place is
    // reported as a failed call.
    bool TratarResposta() override
    {
        TFisXmlDocument documento;
        documento.LoadFromString(RespostaSoap);
        const TFisXmlNode *corpo =
            documento.Root()->Childs().FindByLocalName(QStringLiteral("Body"));
        const TFisXmlNode *resultado =
            corpo ? corpo->Childs().FindByLocalName(QStringLiteral("nfeResultMsg")) : nullptr;
        // Cleared before the search so that text from an earlier answer cannot pass for the new
        // one.
        RespostaServico.clear();
        if (resultado) {
            for (const auto &filho : resultado->Childs()) {
                // Whitespace between the tags appears as text nodes and is skipped. Should there
                // be several elements, the last one is kept.
                if (filho->Handle()->type == XML_ELEMENT_NODE)
                    RespostaServico = filho->DumpToString();
            }
        }
        return !RespostaServico.isEmpty();
    }
    QString MontarMensagemLog() override { return RespostaServico.left(80); }

private:
    QString url_;
    QString versao_;
    std::function<QString()> mensagem_;
};

// Searches for fim from the end of inicio onwards, so an earlier occurrence does no harm. For
// "<a>7</a>" with "<a>" and "</a>" the start is 3 and the end 4, which gives "7". A missing inicio
// gives an empty string; fim is expected to be there.
QString Entre(const QString &texto, const QString &inicio, const QString &fim)
{
    const qsizetype i = texto.indexOf(inicio);
    if (i < 0)
        return QString();
    const qsizetype de = i + inicio.size();
    return texto.mid(de, texto.indexOf(fim, de) - de);
}

// Gives the errors as text and not as a bool, so a failed comparison prints the reason. Tests
// compare with QString(), which Qt treats as equal to any empty string.
QString ErrosSchema(const QString &xml, const QString &schema)
{
    RegistrarPastaSchemas(Schemas);
    return DescreverErrosSchema(ValidarXmlSchema(xml, Schemas + u'/' + schema));
}

// GoogleTest builds a new fixture for each test, so statuses, documents and registered keys set on
// the mock do not carry over to the next one.
class ServicosFisco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable applies to the whole process. It is pointed at the temporary folder before
        // the configuration step, so that what depends on it does not land in a real home folder.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        ConfigurarDFeContraFisco(dfe);
        TConfiguracoes &conf = dfe.Configuracoes();
        conf.GeralConf().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        conf.WebServicesConf().SetTimeOut(5000);
        consultas.Registrar(fisco);
        // The status service is registered here on its own, next to the handlers that consultas
        // adds. One test later registers the same path again to get a different answer.
        fisco.RegistrarServicoSoap("/ws/NFeStatusServico4", Schemas + "/consStatServ_v4.00.xsd",
                                   TTaxAuthorityMock::ServicoStatus());
    }

    // Runs the service and gives the reply element; a test failure when the call fails.
    QString Chamar(const QByteArray &caminho, std::function<QString()> mensagem,
                   std::function<void(TServicoTeste &)> assinar = nullptr)
    {
        // The path is turned into a full address by the mock, and the message function is handed
        // over without being called yet.
        TServicoTeste s(dfe, fisco.Url(QString::fromLatin1(caminho)), std::move(mensagem));
        // Has to be set before Executar, since signing takes place while the message is being
        // prepared.
        s.Assinar = std::move(assinar);
        const bool ok = s.Executar();
        // EXPECT and not ASSERT, because a function that returns a value cannot contain the fatal
        // form. The caller then gets whatever reply text there is.
        EXPECT_TRUE(ok) << caminho.constData();
        // The newest recorded request is the one just sent. Its schema error must be empty, so a
        // reply the mock gives to a malformed request does not count as a pass.
        const TTaxAuthorityMock::TRequisicaoSoap &r = fisco.RequisicoesSoap.last();
        EXPECT_EQ(r.ErroSchema, QString()) << caminho.constData();
        return s.RespostaServico;
    }

    // A signed test NF-e; other than 1, numero changes the key (the schema does not check its
    // digit, the mock takes the key as it stands).
    QString NFeAssinada(int numero, QString *chave = nullptr)
    {
        // In the 44-digit key the document number takes positions 25 to 33, after state, month,
        // CNPJ, model and series (2 + 4 + 14 + 2 + 3 = 25). For numero 2 these become 000000002
        // and the rest is kept. The number must not be negative or exceed nine digits, or the key
        // would no longer have its length.
        QString texto = GerarNFeTeste(2);
        const QString original = Entre(texto, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
        const QString nova = original.left(25) +
                             QStringLiteral("%1").arg(numero, 9, 10, QLatin1Char('0')) +
                             original.mid(34);
        // Replaces the key wherever it occurs in the text, so the Id attribute and any other copy
        // stay equal.
        texto.replace(original, nova);
        if (chave)
            *chave = nova;
        // Signing comes last, because the signature covers infNFe with its Id; a later change to
        // the key would make the digest wrong.
        return dfe.SSL().AssinarXml(texto, QStringLiteral("NFe"), QStringLiteral("infNFe"));
    }

    // Declared first and therefore destroyed last: the folder is removed after dfe and the mocks
    // are gone.
    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TFiscoConsultasMock consultas{Schemas};
    TFisDFe dfe;
};

// Asks for the service status twice with the same request object, once with a normal answer and
// once with an environment code that cannot be read.
TEST_F(ServicosFisco, StatusOfTheService)
{
    TConsStatServ cons(QStringLiteral("4.00"), AtributoNsNFe, QString(), true);
    cons.tpAmb = TFisTipoAmbiente::taHomologacao;
    cons.cUF = 35;
    TRetConsStatServ ret{QString()};
    ret.XmlRetorno = Chamar("/ws/NFeStatusServico4", [&] { return cons.GerarXml(); });
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 107);
    EXPECT_EQ(ret.cUF, 35);
    EXPECT_EQ(ret.tpAmb, TFisTipoAmbiente::taHomologacao);
    EXPECT_EQ(ret.tMed, 1);

    // A garbled environment code makes the reading fail.
    fisco.RegistrarServicoSoap(
        "/ws/NFeStatusServico4", Schemas + "/consStatServ_v4.00.xsd",
        TTaxAuthorityMock::ServicoStatus(TTaxAuthorityMock::TVarianteStatus::TpAmbInvalido));
    TRetConsStatServ truncado{QString()};
    truncado.XmlRetorno = Chamar("/ws/NFeStatusServico4", [&] { return cons.GerarXml(); });
    // Makes sure the bad value really arrived, so that the refusal below is due to it and not to
    // an empty or different answer.
    EXPECT_TRUE(truncado.XmlRetorno.contains(QLatin1String("<tpAmb>X</tpAmb>")));
    EXPECT_FALSE(truncado.LerXml());
}

// Follows a batch of two notes from sending, through polling with the receipt, to the protocols,
// then joins one note with its protocol. A synchronous batch and a batch refused as a whole come
// after that.
TEST_F(ServicosFisco, AsynchronousAuthorisationReceiptAndTheDocumentWithItsProtocol)
{
    QString chaveA, chaveB;
    const QString notaA = NFeAssinada(1, &chaveA);
    const QString notaB = NFeAssinada(2, &chaveB);
    // The second note is to be rejected with 539 while the first is authorised, so the protocols
    // in one answer differ.
    consultas.StatusPorChave[chaveB] = 539;
    // One poll is answered with "still processing" before the result is given, which is why the
    // same query is sent twice below.
    consultas.PollsEmProcessamento = 1;
    // The notes are inserted as already signed text in the same arg call as the other values, so
    // their content is not searched for further markers.
    const auto lote = [&](const QString &indSinc, const QStringList &notas) {
        return QStringLiteral("<enviNFe %1 versao=\"4.00\"><idLote>1</idLote><indSinc>%2"
                              "</indSinc>%3</enviNFe>")
            .arg(AtributoNsNFe, indSinc, notas.join(QString()));
    };

    TretEnvDFe envio;
    envio.XmlRetorno = Chamar(TFiscoConsultasMock::CaminhoAutorizacao, [&] {
        return lote(QStringLiteral("0"), {notaA, notaB});
    });
    ASSERT_TRUE(envio.LerXml());
    EXPECT_EQ(envio.cStat, 103);
    // Fatal, because the receipt number found here is the key of the queries that follow.
    ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d{15}$")).match(envio.infRec.nRec).hasMatch())
        << envio.infRec.nRec.toStdString();

    TConsReciDFe reci(QStringLiteral("4.00"), AtributoNsNFe, QStringLiteral("NFe"));
    reci.tpAmb = TFisTipoAmbiente::taHomologacao;
    reci.nRec = envio.infRec.nRec;
    // This request class returns success as a bool and leaves the text in its Gerador, so the
    // message functions below fetch it from there. Its reply counterpart likewise takes the text
    // through Leitor.Arquivo and not through XmlRetorno.
    ASSERT_TRUE(reci.GerarXml());
    TRetConsReciDFe ret(QStringLiteral("NFe"));
    ret.Leitor.Arquivo = Chamar(TFiscoConsultasMock::CaminhoRetAutorizacao,
                                [&] { return reci.Gerador.ArquivoFormatoXML; });
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 105);
    EXPECT_EQ(ret.ProtDFe.Count(), 0);

    // The reply object is used a second time on purpose: after the 105 answer with no protocols,
    // it must hold exactly the data of the new one.
    ret.Leitor.Arquivo = Chamar(TFiscoConsultasMock::CaminhoRetAutorizacao,
                                [&] { return reci.Gerador.ArquivoFormatoXML; });
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 104);
    EXPECT_EQ(ret.nRec, reci.nRec);
    ASSERT_EQ(ret.ProtDFe.Count(), 2);
    // A reference into the list of ret, used again below for its XmlProt, so ret must not read
    // another answer before that.
    const TProtDFeCollectionItem &a = *ret.ProtDFe.GetItem(0);
    EXPECT_EQ(a.chDFe, chaveA);
    EXPECT_EQ(a.cStat, 100);
    // The protocol must quote the digest of the note that was sent, which ties it to that content
    // and not just to the key.
    EXPECT_EQ(a.digVal,
              Entre(notaA, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>")));
    EXPECT_EQ(a.nProt.size(), 15);
    EXPECT_EQ(ret.ProtDFe.GetItem(1)->chDFe, chaveB);
    EXPECT_EQ(ret.ProtDFe.GetItem(1)->cStat, 539);

    TProcNFe proc;
    proc.Versao = QStringLiteral("4.00");
    proc.XmlNFe = notaA;
    // The protocol goes in as the XML taken from the answer, not rebuilt from its fields. The
    // joined document must then pass the schema for a processed note.
    proc.XmlProt = a.XmlProt;
    ASSERT_TRUE(proc.GerarNFeProc()) << proc.Gerador.ListaDeAlertas.join(u'\n').toStdString();
    EXPECT_EQ(ErrosSchema(proc.Gerador.ArquivoFormatoXML, QStringLiteral("procNFe_v4.00.xsd")),
              QString());

    // Synchronous: the protocol comes with the answer, with the request's digest.
    const QString notaC = NFeAssinada(3);
    const QString sincrona = Chamar(TFiscoConsultasMock::CaminhoAutorizacao,
                                    [&] { return lote(QStringLiteral("1"), {notaC}); });
    TretEnvDFe envioSincrono;
    envioSincrono.XmlRetorno = sincrona;
    ASSERT_TRUE(envioSincrono.LerXml());
    EXPECT_EQ(envioSincrono.cStat, 104);
    // The reply text is compared directly: the protocol sits inside the answer to the sending, and
    // there is no receipt or second query. The 104 above belongs to the batch, the 100 below to
    // the note.
    EXPECT_EQ(Entre(sincrona, QStringLiteral("<digVal>"), QStringLiteral("</digVal>")),
              Entre(notaC, QStringLiteral("<DigestValue>"), QStringLiteral("</DigestValue>")));
    EXPECT_TRUE(sincrona.contains(QLatin1String("<cStat>100</cStat>")));

    // A batch refused whole.
    consultas.StatusLote = 225;
    TretEnvDFe recusado;
    recusado.XmlRetorno = Chamar(TFiscoConsultasMock::CaminhoAutorizacao,
                                 [&] { return lote(QStringLiteral("0"), {notaC}); });
    ASSERT_TRUE(recusado.LerXml());
    EXPECT_EQ(recusado.cStat, 225);
    // The batch was sent as asynchronous, but a refusal gives no receipt, so there is nothing to
    // poll for.
    EXPECT_EQ(recusado.infRec.nRec, QString());
}

// Reads the situation of a note that was authorised, corrected and then cancelled, and afterwards
// that of a key the mock does not know, using the same request and reply objects.
TEST_F(ServicosFisco, SituationOfACancelledNoteWithItsEvents)
{
    const QString chave = QStringLiteral("35241212345678000195550010000000011123456780");
    consultas.Canceladas.insert(chave);
    // The correction comes first and the cancellation second, and the checks by index rely on that
    // order.
    consultas.EventosPorChave[chave] = {
        TFiscoConsultasMock::ProcEventoNFe(chave, QStringLiteral("110110"), 1, QString()),
        TFiscoConsultasMock::ProcEventoNFe(chave, QStringLiteral("110111"), 1,
                                           QStringLiteral("135240000000555"))};
    TConsSitNFe sit;
    sit.tpAmb = TFisTipoAmbiente::taHomologacao;
    sit.versao = QStringLiteral("4.00");
    sit.chNFe = chave;
    TRetConsSitNFe ret(QStringLiteral("4.00"));
    ret.XmlRetorno =
        Chamar(TFiscoConsultasMock::CaminhoConsultaProtocolo, [&] { return sit.GerarXml(); });
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 101);
    EXPECT_EQ(ret.chNFe, chave);
    // The answer as a whole says 101 for cancelled, while the protocol inside still says 100: the
    // original authorisation remains visible next to the cancellation.
    EXPECT_EQ(ret.protNFe.cStat, 100);
    EXPECT_EQ(ret.protNFe.nProt, QStringLiteral("135240000000555"));
    EXPECT_EQ(ret.retCancNFe.cStat, 101);
    EXPECT_EQ(ret.retCancNFe.chNFe, chave);
    ASSERT_EQ(ret.procEventoNFe->Count(), 2);
    EXPECT_EQ(ret.procEventoNFe->GetItem(0)->Item->InfEvento->tpEvento, TTipoEventoDFe::tevCCe);
    EXPECT_EQ(ret.procEventoNFe->GetItem(1)->Item->InfEvento->tpEvento,
              TTipoEventoDFe::tevCancelamento);
    // The protocol number quoted in the cancellation's detail is the same one found in the
    // authorisation protocol above.
    EXPECT_EQ(ret.procEventoNFe->GetItem(1)->Item->InfEvento->detEvento->nProt,
              QStringLiteral("135240000000555"));

    // The key ends in 0, so replacing its 44th digit with 1 gives one that has the right form but
    // was not registered.
    sit.chNFe = chave.left(43) + u'1';
    ret.XmlRetorno =
        Chamar(TFiscoConsultasMock::CaminhoConsultaProtocolo, [&] { return sit.GerarXml(); });
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 217);
    // Status 0 and an empty event list show that LerXml clears what the previous answer left in
    // the object.
    EXPECT_EQ(ret.retCancNFe.cStat, 0);
    EXPECT_EQ(ret.procEventoNFe->Count(), 0);
}

// Covers three services in turn: voiding a number range, which needs a signed message, the
// taxpayer register, and the administration of CSC codes.
TEST_F(ServicosFisco, VoidingSignedRegisterAndCsc)
{
    TinutNFe inut;
    inut.tpAmb = TFisTipoAmbiente::taHomologacao;
    inut.cUF = 35;
    inut.ano = 2024;
    // Given with punctuation on purpose; the reply check further down expects the 14 bare digits.
    inut.CNPJ = QStringLiteral("12.345.678/0001-95");
    inut.mod = 55;
    inut.serie = 1;
    inut.nNFIni = 10;
    inut.nNFFin = 20;
    inut.versao = QStringLiteral("4.00");
    // The ampersand tests the escaping: the message that reached the mock must contain it as an
    // entity.
    inut.xJust = QStringLiteral("Numeracao pulada por falha & reinicio");
    // Runs inside the service once the message has been generated, and names the document element
    // and the element to be signed.
    const auto assinar = [](TServicoTeste &s) {
        s.AssinarDadosMsg(s.DadosMsg, QStringLiteral("inutNFe"), QStringLiteral("infInut"),
                          QStringLiteral("Falha ao assinar Inutilização Numeração."));
    };
    TRetInutNFe &ret = inut.RetInutNFe;
    ret.XmlRetorno = Chamar(
        TFiscoConsultasMock::CaminhoInutilizacao, [&] { return inut.GerarXml(); }, assinar);
    // Searched without the opening bracket, so the check holds whether or not the signature
    // elements have a namespace prefix.
    EXPECT_TRUE(fisco.RequisicoesSoap.last().Dados.contains(QLatin1String("SignatureValue>")));
    EXPECT_TRUE(fisco.RequisicoesSoap.last().Dados.contains(QLatin1String("falha &amp; reinicio")));
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.cStat, 102);
    EXPECT_EQ(ret.nProt.size(), 15);
    EXPECT_EQ(ret.Id, QStringLiteral("ID") + ret.nProt);
    // The request was given the year as 2024, but the message and its answer use two digits, so 24
    // comes back.
    EXPECT_EQ(ret.ano, 24);
    EXPECT_EQ(ret.CNPJ, QStringLiteral("12345678000195"));
    EXPECT_EQ(ret.nNFIni, 10);
    EXPECT_EQ(ret.nNFFin, 20);

    consultas.StatusInutilizacao = 241;
    // A separate reply object, so that the empty protocol number below cannot be confused with
    // clearing of the earlier success.
    TRetInutNFe rejeicao;
    rejeicao.XmlRetorno = Chamar(
        TFiscoConsultasMock::CaminhoInutilizacao, [&] { return inut.GerarXml(); }, assinar);
    ASSERT_TRUE(rejeicao.LerXml());
    EXPECT_EQ(rejeicao.cStat, 241);
    EXPECT_EQ(rejeicao.nProt, QString());

    // The keys are a CNPJ and a state registration, and the value is how many records the mock
    // returns for it.
    consultas.Cadastros[QStringLiteral("02345678000191")] = 1;
    consultas.Cadastros[QStringLiteral("110042490114")] = 2;
    // One record gives 111, several give 112 and none gives 259. The second case fills in both
    // numbers and expects the two records of the registration, so that one decides and not the
    // CNPJ, which has a single record.
    struct TCaso
    {
        QString ie, cnpj;
        int cStat, ocorrencias;
    } casos[] = {
        {QString(), QStringLiteral("02345678000191"), 111, 1},
        {QStringLiteral("110042490114"), QStringLiteral("02345678000191"), 112, 2},
        {QString(), QStringLiteral("99999999000191"), 259, 0},
    };
    for (const TCaso &c : casos) {
        TConsCad cad;
        cad.UF = QStringLiteral("SP");
        cad.IE = c.ie;
        cad.CNPJ = c.cnpj;
        cad.Versao = QStringLiteral("2.00");
        TRetConsCad retCad;
        retCad.XmlRetorno =
            Chamar(TFiscoConsultasMock::CaminhoConsultaCadastro, [&] { return cad.GerarXml(); });
        ASSERT_TRUE(retCad.LerXml());
        EXPECT_EQ(retCad.cStat, c.cStat);
        // Fatal, so that the item checks below do not reach into a list shorter than expected.
        ASSERT_EQ(retCad.InfCad.Count(), c.ocorrencias);
        if (c.ocorrencias > 0) {
            EXPECT_EQ(retCad.InfCad.GetItem(0)->CNPJ, QStringLiteral("02345678000191"));
            EXPECT_EQ(retCad.InfCad.GetItem(0)->xNome,
                      QStringLiteral("DISTRIBUIDORA TESTE & FILHOS LTDA"));
            EXPECT_EQ(retCad.InfCad.GetItem(0)->cMun, 3550308);
        }
    }

    TAdmCSCNFCe csc;
    csc.versao = QStringLiteral("1.00");
    csc.tpAmb = TFisTipoAmbiente::taHomologacao;
    csc.indOp = TindOp::indOp3;
    csc.raizCNPJ = QStringLiteral("12345678");
    csc.idCsc = 2;
    csc.codigoCsc = QStringLiteral("Q7R8S9T0U1V2W3X4Y5Z6A7B8C9D0E1F2");
    TRetAdmCSCNFCe retCsc;
    retCsc.XmlRetorno = Chamar(TFiscoConsultasMock::CaminhoCsc, [&] { return csc.GerarXml(); });
    // The number 2 has to be sent as six digits with leading zeros, while the reply gives it back
    // as a plain 2.
    EXPECT_TRUE(
        fisco.RequisicoesSoap.last().Dados.contains(QLatin1String("<idCsc>000002</idCsc>")));
    ASSERT_TRUE(retCsc.LerXml());
    EXPECT_EQ(retCsc.cStat, 150);
    EXPECT_EQ(retCsc.indOp, TindOp::indOp3);
    ASSERT_EQ(retCsc.dadosCsc.Count(), 2);
    EXPECT_EQ(retCsc.dadosCsc.GetItem(1)->idCsc, 2);
}

// Fetches four documents by sequence number, three per answer, then checks the file path proposed
// for each and writes it. The second part sends documents the reader has to refuse.
TEST_F(ServicosFisco, DistributionByNsuPagesAndFilesEachDocumentInItsFolder)
{
    const QString chave = QStringLiteral("35241212345678000195550010000000011123456780");
    TProcNFe procNFe;
    procNFe.Versao = QStringLiteral("4.00");
    procNFe.XmlNFe = NFeAssinada(1);
    procNFe.XmlProt = TFiscoConsultasMock::ProtNFe(chave, 100, QStringLiteral("ZGlnZXN0"),
                                                   QStringLiteral("135240000000001"));
    ASSERT_TRUE(procNFe.GerarNFeProc());
    // Numbered 1 to 4, one of each kind: note summary, full note, event summary and full event.
    // The fourth field is left empty here, so the mock packs the XML itself; a test case below
    // supplies ready-made packed bytes through it.
    consultas.Documentos = {
        {1,
         QStringLiteral("resNFe_v1.01.xsd"),
         TFiscoConsultasMock::ResNFe(chave, QStringLiteral("12345678000195"),
                                     QStringLiteral("EMITENTE LTDA"), 1)
             .toUtf8(),
         {}},
        {2, QStringLiteral("procNFe_v4.00.xsd"), procNFe.Gerador.ArquivoFormatoXML.toUtf8(), {}},
        {3,
         QStringLiteral("resEvento_v1.01.xsd"),
         TFiscoConsultasMock::ResEvento(chave, QStringLiteral("110111"), 1).toUtf8(),
         {}},
        {4,
         QStringLiteral("procEventoNFe_v1.00.xsd"),
         TFiscoConsultasMock::ProcEventoNFe(chave, QStringLiteral("110111"), 1,
                                            QStringLiteral("135240000000001"))
             .toUtf8(),
         {}},
    };
    // Four documents at three per answer give pages of 3, 1 and 0, so the third query meets the
    // end of the list.
    consultas.DocumentosPorLote = 3;
    TArquivosConf &arquivos = dfe.Configuracoes().ArquivosConf();
    // Set before the first answer is read, because the expected folders are computed from the same
    // settings once the reading is done.
    arquivos.DownloadDFe.PathDownload = pasta.filePath(QStringLiteral("Baixados"));
    arquivos.SepararPorCNPJ = true;

    // Builds a new request for the given last number and fills the caller's reply object. The bool
    // is the reader's own verdict, so the refusal cases can use it as well.
    const auto distribuir = [&](const QString &ultNSU, TRetDistDFeInt &ret) {
        TDistDFeInt dist(QStringLiteral("1.01"), AtributoNsNFe, QString(),
                         QStringLiteral("consChNFe"), QStringLiteral("chNFe"), true);
        dist.tpAmb = TFisTipoAmbiente::taHomologacao;
        dist.cUFAutor = 35;
        dist.CNPJCPF = QStringLiteral("12.345.678/0001-95");
        dist.ultNSU = ultNSU;
        ret.XmlRetorno =
            Chamar(TFiscoConsultasMock::CaminhoDistribuicao, [&] { return dist.GerarXml(); });
        return ret.LerXml();
    };

    QList<TSchemaDFe> tipos;
    TRetDistDFeInt primeiro(&dfe, QStringLiteral("NFe"));
    ASSERT_TRUE(distribuir(QStringLiteral("0"), primeiro));
    EXPECT_EQ(primeiro.cStat, 138);
    // The last number comes back padded to 15 digits and is passed on unchanged as the start of
    // the next query. It is 3 while the maximum is 4, so one more document is waiting.
    EXPECT_EQ(primeiro.ultNSU, QStringLiteral("000000000000003"));
    EXPECT_EQ(primeiro.maxNSU, QStringLiteral("000000000000004"));
    ASSERT_EQ(primeiro.docZip.Count(), 3);
    TRetDistDFeInt segundo(&dfe, QStringLiteral("NFe"));
    ASSERT_TRUE(distribuir(primeiro.ultNSU, segundo));
    ASSERT_EQ(segundo.docZip.Count(), 1);
    TRetDistDFeInt terceiro(&dfe, QStringLiteral("NFe"));
    ASSERT_TRUE(distribuir(segundo.ultNSU, terceiro));
    // Nothing lies beyond number 4: the reading succeeds with status 137 and no documents, which
    // is not an error.
    EXPECT_EQ(terceiro.cStat, 137);
    EXPECT_EQ(terceiro.docZip.Count(), 0);

    for (const TRetDistDFeInt *ret : {&primeiro, &segundo}) {
        for (const auto &item : ret->docZip) {
            tipos.append(item->schema);
            QString pastaEsperada;
            // Which part of the item is filled depends on its schema. Both note kinds use resDFe,
            // the event summary uses resEvento, and the full event, handled by default, uses
            // procEvento.
            switch (item->schema) {
            case TSchemaDFe::schresNFe:
            case TSchemaDFe::schprocNFe:
                pastaEsperada = arquivos.ObterPathDownload(item->resDFe.xNome, item->resDFe.CNPJCPF,
                                                           item->resDFe.IE, item->resDFe.dhEmi);
                break;
            case TSchemaDFe::schresEvento:
                pastaEsperada = arquivos.ObterPathDownloadEvento(
                    item->resEvento.tpEvento, QString(), item->resEvento.CNPJCPF, QString(),
                    item->resEvento.dhEvento);
                break;
            default:
                pastaEsperada = arquivos.ObterPathDownloadEvento(
                    item->procEvento.tpEvento, QString(), item->procEvento.CNPJCPF, QString(),
                    item->procEvento.dhEvento);
            }
            // QFileInfo::path gives the folder without a closing slash, while the configured
            // folder ends with one, so it is added before comparing.
            EXPECT_EQ(QFileInfo(item->NomeArq).path() + u'/', pastaEsperada)
                << item->NomeArq.toStdString();
            ASSERT_TRUE(dfe.GravarArquivoXml(item->NomeArq, item->XML));
            EXPECT_TRUE(QFileInfo::exists(item->NomeArq));
        }
    }
    // The order shows that the documents come in sequence number order across both pages.
    EXPECT_EQ(tipos, (QList<TSchemaDFe>{TSchemaDFe::schresNFe, TSchemaDFe::schprocNFe,
                                        TSchemaDFe::schresEvento, TSchemaDFe::schprocEventoNFe}));
    // A full note has no summary element, so the reader must fill the issuer's name in resDFe from
    // the note itself.
    EXPECT_EQ(primeiro.docZip.GetItem(1)->resDFe.xNome, QStringLiteral("EMPRESA TESTE LTDA"))
        << "o emitente da NF-e de teste";

    // Documents the reader refuses: the lot ends with false, the document before kept.
    const QByteArray resumo = consultas.Documentos.first().Xml;
    // The reasons to refuse are an unknown schema name, content that unpacks to 32 MB (33,554,432
    // spaces), and a document type declaration. The second one passes the packed bytes directly
    // and leaves the XML field empty.
    struct TCaso
    {
        const char *nome;
        TFiscoConsultasMock::TDocumentoDistribuido documento;
    } casos[] = {
        {"esquema desconhecido", {6, QStringLiteral("resXYZ_v1.00.xsd"), resumo, {}}},
        {"gzip alem do limite",
         {6,
          QStringLiteral("resNFe_v1.01.xsd"),
          {},
          CompactarGzip(QByteArray(32 * 1024 * 1024, ' '))}},
        {"DOCTYPE",
         {6,
          QStringLiteral("resNFe_v1.01.xsd"),
          "<!DOCTYPE resNFe [<!ENTITY x \"y\">]>" + resumo,
          {}}},
    };
    for (const TCaso &c : casos) {
        // Document 5 is good and 6 is the one to refuse; asking from 4 puts both into one answer,
        // in that order.
        consultas.Documentos = {{5, QStringLiteral("resNFe_v1.01.xsd"), resumo, {}}, c.documento};
        TRetDistDFeInt ret(&dfe, QStringLiteral("NFe"));
        EXPECT_FALSE(distribuir(QStringLiteral("4"), ret)) << c.nome;
        // The header was read before the documents, so its status is available although the
        // reading as a whole returns false.
        EXPECT_EQ(ret.cStat, 138) << c.nome;
        EXPECT_EQ(ret.docZip.Count(), 1) << c.nome;
    }
}

// The mock's canned replies and distributed documents are valid for the official schemas.
TEST_F(ServicosFisco, CannedRepliesAreValid)
{
    const QString chave = QStringLiteral("35241212345678000195550010000000011123456780");
    // The handlers are called without HTTP, so a request with just its Dados filled in is enough.
    // Some of the messages below are mere fragments, as no schema check is made on them here.
    const auto requisicao = [](const QString &dados) {
        TTaxAuthorityMock::TRequisicaoSoap r;
        r.Dados = dados;
        return r;
    };
    const QString nota = NFeAssinada(1);
    const auto enviNFe = [&](const char *indSinc) {
        return requisicao(QStringLiteral("<enviNFe %1 versao=\"4.00\"><idLote>1</idLote><indSinc>%2"
                                         "</indSinc>%3</enviNFe>")
                              .arg(AtributoNsNFe, QLatin1String(indSinc), nota));
    };
    // The name is a label for the failure message. It is not compared with the status in the
    // reply; what is tested is that the reply fits its schema.
    struct TCaso
    {
        const char *nome;
        QString resposta;
        QString schema;
    };
    QList<TCaso> casos;
    // The replies are collected in a fixed order, because the calls change the mock's state:
    // receipts are issued, polls are counted and forced statuses stay in force.
    const QString sincrono = consultas.Autorizacao(enviNFe("1")).Conteudo;
    casos.append({"104 sincrono", sincrono, QStringLiteral("retEnviNFe_v4.00.xsd")});
    const QString assincrono = consultas.Autorizacao(enviNFe("0")).Conteudo;
    casos.append({"103", assincrono, QStringLiteral("retEnviNFe_v4.00.xsd")});
    const auto reci = requisicao(
        QStringLiteral("<consReciNFe><nRec>%1</nRec></consReciNFe>")
            .arg(Entre(assincrono, QStringLiteral("<nRec>"), QStringLiteral("</nRec>"))));
    // The same query is made twice in a row: the first answer says the batch is in process, the
    // second brings the result. Swapping or dropping one would leave a kind of reply unchecked.
    casos.append({"105", consultas.RetAutorizacao(reci).Conteudo,
                  QStringLiteral("retConsReciNFe_v4.00.xsd")});
    casos.append({"104", consultas.RetAutorizacao(reci).Conteudo,
                  QStringLiteral("retConsReciNFe_v4.00.xsd")});
    casos.append(
        {"106",
         consultas.RetAutorizacao(requisicao(QStringLiteral("<nRec>359999999999999</nRec>")))
             .Conteudo,
         QStringLiteral("retConsReciNFe_v4.00.xsd")});
    // Set after the accepted batches were sent, since from here on the mock refuses a whole batch.
    consultas.StatusLote = 225;
    casos.append({"225", consultas.Autorizacao(enviNFe("0")).Conteudo,
                  QStringLiteral("retEnviNFe_v4.00.xsd")});

    // The key of the note that has already gone through Autorizacao, in contrast to the fixed key,
    // which is entered as cancelled below.
    const QString chaveNota = Entre(nota, QStringLiteral("Id=\"NFe"), QStringLiteral("\""));
    const auto sit = [&](const QString &k) {
        return consultas.Situacao(requisicao(QStringLiteral("<chNFe>%1</chNFe>").arg(k))).Conteudo;
    };
    casos.append({"100", sit(chaveNota), QStringLiteral("retConsSitNFe_v4.00.xsd")});
    consultas.Canceladas.insert(chave);
    consultas.EventosPorChave[chave] = {
        TFiscoConsultasMock::ProcEventoNFe(chave, QStringLiteral("110110"), 1, QString()),
        TFiscoConsultasMock::ProcEventoNFe(chave, QStringLiteral("110111"), 1,
                                           QStringLiteral("135240000000555"))};
    casos.append({"101", sit(chave), QStringLiteral("retConsSitNFe_v4.00.xsd")});
    casos.append({"217", sit(chave.left(43) + u'1'), QStringLiteral("retConsSitNFe_v4.00.xsd")});

    TinutNFe inut;
    inut.cUF = 35;
    inut.ano = 2024;
    inut.CNPJ = QStringLiteral("12345678000195");
    inut.mod = 55;
    inut.serie = 1;
    inut.nNFIni = 1;
    inut.nNFFin = 2;
    // Generated once and used for both the accepted and the rejected voiding; just the mock's
    // status changes in between.
    const auto pedidoInut = requisicao(inut.GerarXml());
    casos.append({"102", consultas.Inutilizacao(pedidoInut).Conteudo,
                  QStringLiteral("retInutNFe_v4.00.xsd")});
    consultas.StatusInutilizacao = 241;
    casos.append({"241", consultas.Inutilizacao(pedidoInut).Conteudo,
                  QStringLiteral("retInutNFe_v4.00.xsd")});

    consultas.Cadastros[QStringLiteral("12345678000195")] = 2;
    const auto cad = [&](const QString &cnpj) {
        return consultas
            .Cadastro(requisicao(QStringLiteral("<UF>SP</UF><CNPJ>%1</CNPJ>").arg(cnpj)))
            .Conteudo;
    };
    casos.append(
        {"112", cad(QStringLiteral("12345678000195")), QStringLiteral("retConsCad_v2.00.xsd")});
    casos.append(
        {"259", cad(QStringLiteral("12345678000100")), QStringLiteral("retConsCad_v2.00.xsd")});

    // The ampersand in the name makes the check stricter: if the mock did not escape it, the
    // document would not even be well-formed XML.
    consultas.Documentos = {{1,
                             QStringLiteral("resNFe_v1.01.xsd"),
                             TFiscoConsultasMock::ResNFe(chave, QStringLiteral("12345678000195"),
                                                         QStringLiteral("EMITENTE & CIA"), 1)
                                 .toUtf8(),
                             {}}};
    casos.append({"138",
                  consultas.Distribuicao(requisicao(QStringLiteral("<ultNSU>0</ultNSU>"))).Conteudo,
                  QStringLiteral("retDistDFeInt_v1.01.xsd")});
    // Asking from number 1, the last one there is, gives the reply without documents, which must
    // be valid as well.
    casos.append({"137",
                  consultas.Distribuicao(requisicao(QStringLiteral("<ultNSU>1</ultNSU>"))).Conteudo,
                  QStringLiteral("retDistDFeInt_v1.01.xsd")});
    // The distributed documents travel packed inside the reply, where the reply's schema cannot
    // look into them, so they are validated here on their own.
    casos.append({"resNFe",
                  TFiscoConsultasMock::ResNFe(chave, QStringLiteral("12345678000195"),
                                              QStringLiteral("EMITENTE & CIA"), 3),
                  QStringLiteral("resNFe_v1.01.xsd")});
    casos.append({"resEvento", TFiscoConsultasMock::ResEvento(chave, QStringLiteral("110111"), 1),
                  QStringLiteral("resEvento_v1.01.xsd")});
    casos.append({"procEventoNFe",
                  TFiscoConsultasMock::ProcEventoNFe(chave, QStringLiteral("110111"), 1,
                                                     QStringLiteral("135240000000555")),
                  QStringLiteral("procEventoNFe_v1.00.xsd")});

    // Both checks are non-fatal, so a single run lists all replies that do not fit, with their
    // full text.
    for (const TCaso &c : casos) {
        // An empty reply is reported separately, to tell a handler that gave nothing from one that
        // gave invalid XML.
        EXPECT_FALSE(c.resposta.isEmpty()) << c.nome;
        EXPECT_EQ(ErrosSchema(c.resposta, c.schema), QString())
            << c.nome << ": " << c.resposta.toStdString();
    }
}

} // namespace
