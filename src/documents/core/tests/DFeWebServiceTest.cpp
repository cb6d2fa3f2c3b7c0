/*
 * Exercises the TDFeWebService request cycle through a small status request whose overridden hooks
 * supply address, action, body and answer handling. Executar runs those hooks, sends the envelope,
 * passes the answer to TratarResposta and logs the outcome. One fixture replaces the transport
 * with a callback that records what is sent and plays back queued errors or a canned answer. The
 * other talks to a mock server. In both, a single TFisDFe holds the configuration and callbacks,
 * so a test sets these before calling Executar, and saved files land in Docs under a temporary
 * folder.
 */
#include "documents/core/FisDFeWebService.h"
#include "documents/core/FisGerador.h"
#include "documents/core/FisXmlWriter.h"
#include "documents/core/fis/FisTimeZone.h"
#include "documents/core/tests/DFeFiscoTeste.h"
#include "documents/core/tests/MensagemExcecaoDFe.h"
#include "platform/files/XmlParse.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TaxAuthorityMock.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Serves both as the namespace of the header and data elements and as the prefix of the SOAP
// action, so the tests compare against one value.
const QString kNs = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4");

// The status request, its body written by hand.
class TServicoStatus : public TDFeWebService
{
public:
    using TDFeWebService::TDFeWebService;
    QString ClassName() const override { return QStringLiteral("TServicoStatus"); }

    // The hooks copy UrlServico and Acao again on every Executar, so a test can blank or change
    // them between two calls on the same object.
    QString UrlServico = QStringLiteral("https://fisco.teste/status");
    QString Acao = kNs + QStringLiteral("/nfeStatusServicoNF");
    // Counts the runs of TratarResposta, which lets a test tell an exchange that ended in an empty
    // answer from one that never got that far.
    int Tratamentos = 0;
    QString RespostaVista;

    using TDFeWebService::AssinarDadosMsg;
    using TDFeWebService::ConferirRespostaVazia;
    using TDFeWebService::ObterBaseWsdl;

protected:
    void DefinirURL() override
    {
        // The version is set along with the address because GerarVersaoDadosSoap later reads it to
        // build the header's versaoDados element.
        VersaoDados = QStringLiteral("4.00");
        URL = UrlServico;
    }
    void DefinirServicoEAction() override
    {
        NamespaceServico = kNs;
        SoapAction = Acao;
    }
    void DefinirDadosMsg() override
    {
        // The body is fixed text, so its cUF does not follow the configured state. It agrees with
        // the 35 expected in the header only while the configuration stands for SP.
        DadosMsg = QStringLiteral("<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                  "versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                                  "<xServ>STATUS</xServ></consStatServ>");
    }
    QString GerarVersaoDadosSoap() override
    {
        return QStringLiteral("<versaoDados>") + VersaoDados + QStringLiteral("</versaoDados>");
    }
    bool TratarResposta() override
    {
        // Counted before the empty check, so a handled transmission error, which arrives here with
        // no answer, is counted too.
        ++Tratamentos;
        RespostaVista = RespostaSoap;
        // An empty answer ends in false instead of a parse error, and Executar hands that false
        // back to its caller.
        if (RespostaSoap.isEmpty())
            return false;
        // The parse result is dropped; the call is there for its exception. It has to come before
        // the expression below, which would find the status element even in a malformed text.
        ParseXml(RespostaSoap); // the program's safe parser: malformed or DOCTYPE refused
        // Without DotMatchesEverythingOption the match would fail as soon as the answer had a line
        // break inside the element. The expression is static so that it is compiled once.
        static const QRegularExpression ret(QStringLiteral("<retConsStatServ.*</retConsStatServ>"),
                                            QRegularExpression::DotMatchesEverythingOption);
        // When nothing matches, captured(0) is empty, so an answer that is well formed but lacks
        // the status element also gives false.
        RespostaServico = ret.match(RespostaSoap).captured(0);
        return !RespostaServico.isEmpty();
    }
    QString MontarMensagemLog() override
    {
        // Depends on RespostaServico, so the text is right only after TratarResposta has run for
        // the current exchange.
        return QStringLiteral("Status: ") +
               (RespostaServico.isEmpty() ? QStringLiteral("-") : QStringLiteral("ok"));
    }
};

// Has to contain a complete retConsStatServ element, since TratarResposta returns true only when
// it can cut that element out.
const char *const kResposta =
    "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
    "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">"
    "<retConsStatServ versao=\"4.00\"><cStat>107</cStat></retConsStatServ>"
    "</nfeResultMsg></soap:Body></soap:Envelope>";

class DFeWebService : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The members are built before SetUp, so dfe already exists at this point. The tests rely
        // on the folder being looked up later, when files are saved.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        dfe.Configuracoes().WebServicesConf().SetUF(QStringLiteral("SP"));
        // The bool is left alone, which means the line has not been handled. The Visualizar test
        // needs this for its first half, where the dialog must appear.
        dfe.OnGerarLog = [this](const QString &linha, bool &) { log.append(linha); };
        dfe.OnTransmit = [this](const QString &dados, const QString &url, const QString &acao,
                                const QString &, QString &resposta, int &http, int &interno) {
            // Recorded before the error queue is consulted, so failed attempts count as well: one
            // failure followed by one retry gives two entries.
            enviados.append(dados);
            urls.append(url);
            acoes.append(acao);
            // Each transmission uses up one queued code. With {7} the first attempt fails with 7
            // and the next finds the queue empty and gets the canned answer.
            if (!errosInternos.isEmpty()) {
                // Returns without touching http or resposta, which is why the error handler is
                // expected to see the pair 0 and 7.
                interno = errosInternos.takeFirst();
                return;
            }
            http = 200;
            resposta = QString::fromLatin1(kResposta);
        };
    }

    QStringList Arquivos()
    {
        // Gives bare names in name order, and an empty list when the Docs folder does not exist.
        return QDir(pasta.filePath(QStringLiteral("Docs"))).entryList(QDir::Files, QDir::Name);
    }

    // Declared before dfe and therefore destroyed after it, so the folder still exists while dfe
    // is being torn down.
    QTemporaryDir pasta;
    TFisDFe dfe;
    QStringList log, enviados, urls, acoes;
    QList<int> errosInternos;
};

TEST_F(DFeWebService, EnvelopeWithHeaderBodyAndDeclaration)
{
    TServicoStatus s(dfe);
    EXPECT_TRUE(s.Executar());
    // The envelope is compared as one string, so attribute order, prefixes and the lack of white
    // space between elements are all part of what is checked. DadosMsg must appear in it
    // unescaped.
    const QString esperado =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                       "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
                       "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">"
                       "<soap12:Header><nfeCabecMsg xmlns=\"") +
        kNs +
        QStringLiteral("\"><cUF>35</cUF><versaoDados>4.00</versaoDados></nfeCabecMsg>"
                       "</soap12:Header><soap12:Body><nfeDadosMsg xmlns=\"") +
        kNs + QStringLiteral("\">") + s.DadosMsg +
        QStringLiteral("</nfeDadosMsg></soap12:Body></soap12:Envelope>");
    // Stops the test here if nothing was sent, because the next lines index the recorded lists.
    ASSERT_EQ(enviados.size(), 1);
    EXPECT_EQ(enviados[0], esperado);
    EXPECT_EQ(acoes[0], kNs + QStringLiteral("/nfeStatusServicoNF"));
    EXPECT_EQ(s.Tratamentos, 1);
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("Inicio TServicoStatus"), QStringLiteral("Status: ok")}));

    // No header element: no Header; "*" sends no action.
    s.ElementoCabecalho.clear();
    // DefinirServicoEAction copies this on the next Executar, and the callback must then receive
    // an empty action instead of the asterisk.
    s.Acao = QStringLiteral("*");
    EXPECT_TRUE(s.Executar());
    EXPECT_FALSE(enviados[1].contains(QLatin1String("Header")));
    EXPECT_TRUE(enviados[1].contains(QLatin1String("<soap12:Body><nfeDadosMsg")));
    EXPECT_EQ(acoes[1], QString());
    EXPECT_EQ(s.ObterBaseWsdl(), QStringLiteral("/wsdl/"));
}

TEST_F(DFeWebService, RetriesHandledErrorsAndTimeOut)
{
    TServicoStatus s(dfe);
    QList<QPair<int, int>> erros;
    bool retentarUmaVez = false, tratar = false;
    // Holds references to locals of this test body, so nothing may transmit through dfe after the
    // body has ended.
    dfe.OnTransmitError = [&](int http, int interno, const QString &, const QString &,
                              const QString &, bool &retentar, bool &tratado) {
        erros.append({http, interno});
        // The request for a retry is used up on the first error. If it stayed true, a lasting
        // error would be retried again and again.
        retentar = retentarUmaVez;
        retentarUmaVez = false;
        tratado = tratar;
    };

    // One retry: the exchange runs twice.
    errosInternos = {7};
    retentarUmaVez = true;
    EXPECT_TRUE(s.Executar());
    EXPECT_EQ(enviados.size(), 2);
    // A single entry shows that the handler ran for the failed attempt and not for the successful
    // retry.
    EXPECT_EQ(erros, (QList<QPair<int, int>>{{0, 7}}));

    // Handled: TratarResposta with an empty answer.
    errosInternos = {7};
    tratar = true;
    EXPECT_FALSE(s.Executar());
    // The counters carry on from the first part: two transmissions plus one make three, and one
    // handled answer plus this empty one makes two.
    EXPECT_EQ(enviados.size(), 3);
    EXPECT_EQ(s.Tratamentos, 2);
    EXPECT_EQ(s.RespostaVista, QString());

    // 10060 unhandled: the time-out exception, its text and where it waited.
    tratar = false;
    errosInternos = {10060};
    // Nothing waits here, since the callback returns at once. The value only feeds the message,
    // where 5000 ms is written as 5 s.
    dfe.Configuracoes().WebServicesConf().SetTimeOut(5000);
    // MensagemDe accepts any EFisDFeException, so it could not prove that the more specific
    // time-out type was thrown.
    try {
        s.Executar();
        ADD_FAILURE() << "nenhuma exceção";
    } catch (const EFisDFeExceptionTimeOut &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Connection Time Out\r\nSem resposta de "
                                              "https://fisco.teste/status em 5 s."));
    }
    // The failure is also logged, with ERRO: in front of the same text that the exception carries.
    EXPECT_EQ(log.last(), QStringLiteral("ERRO: Connection Time Out\r\nSem resposta de "
                                         "https://fisco.teste/status em 5 s."));
    // Any other code unhandled: the failure itself.
    errosInternos = {3};
    EXPECT_EQ(MensagemDe([&] { s.Executar(); }), QStringLiteral("Erro ao Transmitir"));
}

TEST_F(DFeWebService, InitialisationChecksAndUnimplementedSteps)
{
    TServicoStatus s(dfe);
    s.UrlServico.clear();
    EXPECT_EQ(MensagemDe([&] { s.Executar(); }),
              QStringLiteral("URL não definida para: TServicoStatus"));
    // The address has to be valid again, otherwise the check on it would fail first and the one on
    // the action would not be reached.
    s.UrlServico = QStringLiteral("https://x");
    s.Acao.clear();
    EXPECT_EQ(MensagemDe([&] { s.Executar(); }),
              QStringLiteral("SoapAction não definido para: TServicoStatus"));
    // The base class is run directly. DefinirURL is the first hook it needs, so that is the one
    // named in the message, together with the name of the base class.
    TDFeWebService base(dfe);
    EXPECT_EQ(MensagemDe([&] { base.Executar(); }),
              QStringLiteral("DefinirURL não implementado para: TDFeWebService"));
    // Covers all three attempts above: each one must fail before the transport callback is called.
    EXPECT_TRUE(enviados.isEmpty());
}

TEST_F(DFeWebService, RequestAndResponseFilesShareOneTimestampPrefix)
{
    TServicoStatus s(dfe);
    // Saving needs this switch and the two file names below. Each direction then leaves two files,
    // the message and its SOAP envelope, which makes the four expected further down.
    dfe.Configuracoes().WebServicesConf().Salvar = true;
    s.NomeArquivoEnvio = QStringLiteral("ped-sta");
    s.NomeArquivoResposta = QStringLiteral("sta");
    EXPECT_TRUE(s.Executar());
    const QStringList arquivos = Arquivos();
    ASSERT_EQ(arquivos.size(), 4) << arquivos.join(u' ').toStdString();
    // Group 1 is the 14-digit prefix and group 2 the configured name. For example,
    // 20240506101112-ped-sta-soap.xml yields 20240506101112 and ped-sta.
    const QRegularExpression nome(QStringLiteral("^(\\d{14})-(ped-sta|sta)(-soap)?\\.xml$"));
    QStringList envio;
    for (const QString &a : arquivos) {
        const auto m = nome.match(a);
        ASSERT_TRUE(m.hasMatch()) << a.toStdString();
        if (m.captured(2) == QLatin1String("ped-sta"))
            envio.append(m.captured(1));
    }
    ASSERT_EQ(envio.size(), 2);
    // The message and its envelope must carry the same prefix, even when the clock moves to the
    // next second between the two writes.
    EXPECT_EQ(envio[0], envio[1]);
}

TEST_F(DFeWebService, ExpiredCertificateSendsNothing)
{
    const TTestPki &pki = PkiTeste();
    dfe.Configuracoes().GeralConf().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    dfe.Configuracoes().CertificadosConf().SetArquivoPFX(pki.PfxVencido);
    dfe.Configuracoes().CertificadosConf().SetSenha(QString::fromLatin1(TTestPki::Senha));
    TServicoStatus s(dfe);
    s.NomeArquivoResposta = QStringLiteral("sta");
    // Read from the loaded certificate, so the expected text does not depend on when the test
    // certificates were issued.
    const QString data = dfe.SSL().DataVencimento().toString(QStringLiteral("dd/MM/yyyy"));
    EXPECT_EQ(MensagemDe([&] { s.Executar(); }),
              QStringLiteral("Data de Validade do Certificado já expirou: ") + data);
    // The recording callback is still installed, so an empty list proves that the date is checked
    // before transmission.
    EXPECT_TRUE(enviados.isEmpty());
    EXPECT_EQ(s.Tratamentos, 0);
}

TEST_F(DFeWebService, LogLineIsShownWhenVisualizarIsOnAndNotHandled)
{
    TServicoStatus s(dfe);
    dfe.Configuracoes().WebServicesConf().Visualizar = true;
    {
        // The block ends this script before the second one is created, so the dialogs of the two
        // runs are counted apart.
        TScriptedDialogs dialogos;
        dialogos.Answer(mrOk, QStringLiteral("Status: ok"));
        EXPECT_TRUE(s.Executar());
        // Exactly one dialog: the opening Inicio line goes to the log but is not shown.
        EXPECT_EQ(dialogos.Shown(), QStringList{QStringLiteral("Status: ok")});
    }
    // Replaces the handler from SetUp. Setting tratado to true must be enough to suppress the
    // dialog although Visualizar is still on.
    dfe.OnGerarLog = [](const QString &, bool &tratado) { tratado = true; };
    TScriptedDialogs dialogos;
    EXPECT_TRUE(s.Executar());
    EXPECT_TRUE(dialogos.Shown().isEmpty());
}

TEST_F(DFeWebService, OptionsSigningAndEmptyAnswerChecks)
{
    TServicoStatus s(dfe);
    TConfiguracoes &conf = dfe.Configuracoes();
    conf.GeralConf().RetirarAcentos = false;
    conf.GeralConf().IdentarXML = true;
    conf.WebServicesConf().QuebradeLinha = QStringLiteral("#");
    conf.WebServicesConf().TimeZoneConf.SetModoDeteccao(TModoDeteccaoTimeZone::tzManual);
    conf.WebServicesConf().TimeZoneConf.SetTimeZoneStr(QStringLiteral("-04:00"));
    // ConfiguracaoTimeZone returns shared state that the calls below alter, so a copy is kept to
    // put back afterwards.
    const TTimeZoneConf anterior = ConfiguracaoTimeZone();
    TGeradorOpcoes gerador;
    s.AplicarOpcoesGerador(gerador);
    EXPECT_FALSE(gerador.RetirarAcentos);
    EXPECT_TRUE(gerador.IdentarXML);
    EXPECT_EQ(gerador.QuebraLinha, QStringLiteral("#"));
    // Applying the generator options has a side effect beyond gerador: the shared time zone must
    // now be the configured one.
    EXPECT_EQ(ConfiguracaoTimeZone().TimeZoneStr(), QStringLiteral("-04:00"));
    TFisXmlWriterOptions writer;
    s.AplicarOpcoesWriter(writer);
    EXPECT_FALSE(writer.RetirarAcentos);
    EXPECT_EQ(writer.QuebraLinha, QStringLiteral("#"));
    // Without this, later tests in the same program would run with -04:00. The checks above are
    // EXPECT, not ASSERT, so this line is reached even when one of them fails.
    ConfiguracaoTimeZone() = anterior;

    // With both answer fields empty there is nothing to quote, so the message stands alone.
    EXPECT_EQ(MensagemDe([&] { s.ConferirRespostaVazia(); }),
              QStringLiteral("Erro ao obter resposta do webservice."));
    // RespostaServico is still empty, so the check fails again, but now the raw answer is appended
    // after a line break.
    s.RespostaSoap = QStringLiteral("<x/>");
    EXPECT_EQ(MensagemDe([&] { s.ConferirRespostaVazia(); }),
              QStringLiteral("Erro ao obter resposta do webservice.\r\n<x/>"));
    // A filled RespostaServico is what satisfies the check.
    s.RespostaServico = QStringLiteral("<ret/>");
    EXPECT_NO_THROW(s.ConferirRespostaVazia());

    // No signing back end configured: the failure comes with the caller's text in front.
    const QString msg = MensagemDe([&] {
        s.AssinarDadosMsg(QStringLiteral("<a><b Id=\"x\"/></a>"), QStringLiteral("a"),
                          QStringLiteral("b"), QStringLiteral("Falha ao assinar o pedido"));
    });
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Falha ao assinar o pedido\r\n")))
        << msg.toStdString();
    // Strictly longer than the prefix, so some text of the underlying failure must follow the
    // caller's words.
    EXPECT_GT(msg.size(), QStringLiteral("Falha ao assinar o pedido\r\n").size());
}

// Stands in for the integrator: it keeps a copy of the parameters of each send and returns
// whatever list the test has put in Resposta.
class TIntegradorTeste : public TFisIntegrador
{
public:
    QStringList Enviar() override
    {
        Enviados.append(Parametros);
        return Resposta;
    }
    QList<QMap<QString, QString>> Enviados;
    QStringList Resposta;
};

TEST_F(DFeWebService, FiscalIntegratorCarriesTheEnvelopeAndItsAnswer)
{
    // Removes the callback from SetUp so that the envelope travels through the integrator.
    dfe.OnTransmit = nullptr;
    auto *integrador = new TIntegradorTeste;
    dfe.SetIntegrador(integrador);
    TServicoStatus s(dfe);

    const QString resposta = QString::fromLatin1(kResposta);
    // The answer is taken from the seventh entry, index 6, as Base64 of its UTF-8 bytes. The six
    // letters before it are only fillers that put it in that position.
    integrador->Resposta = {QStringLiteral("a"),
                            QStringLiteral("b"),
                            QStringLiteral("c"),
                            QStringLiteral("d"),
                            QStringLiteral("e"),
                            QStringLiteral("f"),
                            QString::fromLatin1(resposta.toUtf8().toBase64())};
    EXPECT_TRUE(s.Executar());
    ASSERT_EQ(integrador->Enviados.size(), 1);
    const QMap<QString, QString> &p = integrador->Enviados[0];
    EXPECT_EQ(p.value(QStringLiteral("versaoDados")), QStringLiteral("4.00"));
    EXPECT_EQ(p.value(QStringLiteral("cUF")), QStringLiteral("35"));
    // The envelope also travels as Base64, so it is decoded before being compared with the one the
    // service kept.
    EXPECT_EQ(
        QString::fromUtf8(QByteArray::fromBase64(p.value(QStringLiteral("dados")).toLatin1())),
        s.EnvelopeSoap);
    EXPECT_EQ(s.RespostaVista, resposta);

    // Three entries are too few to hold an answer, so the third one is reported as the error text.
    integrador->Resposta = {QStringLiteral("1"), QStringLiteral("2"),
                            QStringLiteral("Integrador ocupado")};
    EXPECT_EQ(MensagemDe([&] { s.Executar(); }), QStringLiteral("Integrador ocupado"));
    // One entry has not even that third text, which leads to the fixed message.
    integrador->Resposta = {QStringLiteral("1")};
    EXPECT_EQ(MensagemDe([&] { s.Executar(); }), QStringLiteral("Resposta do Integrador inválida"));

    // The test deletes the integrator itself, and dfe must then drop its pointer instead of
    // keeping one to a destroyed object.
    delete integrador;
    EXPECT_EQ(dfe.Integrador(), nullptr);
}

// Against the tax-authority mock, over TLS with the client certificate ------------------------

class DFeWebServiceFisco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        ConfigurarDFeContraFisco(dfe);
        TConfiguracoes &conf = dfe.Configuracoes();
        conf.GeralConf().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
        // Keeps the silent-server case short, and appears in its message as 2 s.
        conf.WebServicesConf().SetTimeOut(2000);
        conf.WebServicesConf().Salvar = true;
        dfe.OnGerarLog = [this](const QString &linha, bool &) { log.append(linha); };
    }

    void Registrar(TTaxAuthorityMock::TVarianteStatus variante)
    {
        // Registering the same path again takes the place of the earlier entry, which lets one
        // test go through several variants or schemas.
        fisco.RegistrarServicoSoap("/ws/NFeStatusServico4",
                                   PastaSchemasNFeTeste() +
                                       QStringLiteral("/consStatServ_v4.00.xsd"),
                                   TTaxAuthorityMock::ServicoStatus(variante));
    }

    void Preparar(TServicoStatus &s)
    {
        // The address comes from the mock and must name the same path that Registrar uses.
        s.UrlServico = fisco.Url(QStringLiteral("/ws/NFeStatusServico4"));
        s.NomeArquivoEnvio = QStringLiteral("ped-sta");
        s.NomeArquivoResposta = QStringLiteral("sta");
    }

    QStringList Arquivos()
    {
        return QDir(pasta.filePath(QStringLiteral("Docs"))).entryList(QDir::Files, QDir::Name);
    }

    QByteArray Conteudo(const QString &sufixo)
    {
        for (const QString &a : Arquivos()) {
            // Drops the 14-digit timestamp and compares the whole remainder. A test on the ending
            // alone would also accept -ped-sta.xml when -sta.xml is wanted.
            if (a.mid(14) == sufixo) {
                QFile f(pasta.filePath(QStringLiteral("Docs/")) + a);
                if (f.open(QIODevice::ReadOnly))
                    return f.readAll();
            }
        }
        // A marker that contains none of the elements looked for, so a missing file makes the
        // check fail.
        return QByteArray("<ausente>");
    }

    QTemporaryDir pasta;
    // Declared before dfe, so the mock outlives the object that connects to it.
    TTaxAuthorityMock fisco;
    TFisDFe dfe;
    QStringList log;
};

TEST_F(DFeWebServiceFisco, StatusRequestIsValidAndTheAnswerIsTaken)
{
    Registrar(TTaxAuthorityMock::TVarianteStatus::Normal);
    TServicoStatus s(dfe);
    Preparar(s);
    ASSERT_TRUE(s.Executar()) << log.join(u'\n').toStdString();

    ASSERT_EQ(fisco.RequisicoesSoap.size(), 1);
    const TTaxAuthorityMock::TRequisicaoSoap &r = fisco.RequisicoesSoap[0];
    // An empty text means that the mock validated the message against the registered schema
    // without an error.
    EXPECT_EQ(r.ErroSchema, QString());
    EXPECT_EQ(r.CUF, QStringLiteral("35"));
    EXPECT_EQ(r.VersaoDados, QStringLiteral("4.00"));
    EXPECT_EQ(r.NamespaceDados, kNs);
    EXPECT_EQ(r.Acao, (kNs + QStringLiteral("/nfeStatusServicoNF")).toUtf8());
    // Shows that the client certificate was presented during the TLS handshake.
    ASSERT_EQ(fisco.CertificadosCliente().size(), 1);

    EXPECT_TRUE(s.RespostaServico.contains(QLatin1String("<cStat>107</cStat>")));
    EXPECT_TRUE(s.RespostaServico.contains(QLatin1String("<tMed>1</tMed>")));
    // The time varies, so only its shape is checked: eight digits or colons cover hh:mm:ss, and
    // the offset must be -03:00.
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("<dhRecbto>\\d{4}-\\d\\d-\\d\\dT[\\d:]{8}-03:00</dhRecbto>"))
                    .match(s.RespostaServico)
                    .hasMatch());
    EXPECT_EQ(log,
              (QStringList{QStringLiteral("Inicio TServicoStatus"), QStringLiteral("Status: ok")}));

    const QStringList arquivos = Arquivos();
    EXPECT_EQ(arquivos.size(), 4) << arquivos.join(u' ').toStdString();
    EXPECT_TRUE(Conteudo(QStringLiteral("-sta-soap.xml")).contains("<nfeResultMsg"));
    EXPECT_TRUE(Conteudo(QStringLiteral("-sta.xml")).contains("<retConsStatServ"));
    EXPECT_TRUE(Conteudo(QStringLiteral("-ped-sta.xml")).contains("<consStatServ"));
    EXPECT_TRUE(Conteudo(QStringLiteral("-ped-sta-soap.xml")).contains("<soap12:Envelope"));

    // The variant with a garbled environment answers it as such.
    Registrar(TTaxAuthorityMock::TVarianteStatus::TpAmbInvalido);
    ASSERT_TRUE(s.Executar());
    EXPECT_TRUE(s.RespostaServico.contains(QLatin1String("<tpAmb>X</tpAmb>")));
    // Drops the request of this variant, so the list is back to one entry and the refused request
    // below is found at index 1.
    fisco.RequisicoesSoap.removeLast();

    // The mock refuses a message that its schema refuses, with a SOAP Fault.
    s.NomeArquivoEnvio.clear();
    s.NomeArquivoResposta.clear();
    s.ElementoCabecalho = QStringLiteral("nfeCabecMsg");
    dfe.OnTransmit = nullptr;
    // The 3.10 schema is registered against a message that says 4.00, which forces the mismatch.
    fisco.RegistrarServicoSoap("/ws/NFeStatusServico4",
                               PastaSchemasNFeTeste() + QStringLiteral("/consStatServ_v3.10.xsd"),
                               TTaxAuthorityMock::ServicoStatus());
    EXPECT_ANY_THROW(s.Executar());
    ASSERT_EQ(fisco.RequisicoesSoap.size(), 2);
    EXPECT_FALSE(fisco.RequisicoesSoap[1].ErroSchema.isEmpty());
}

TEST_F(DFeWebServiceFisco, BadAnswersAndExpiredCertificate)
{
    using TV = TTaxAuthorityMock::TVarianteStatus;
    struct TCaso
    {
        const char *nome;
        TV variante;
        bool silencio;
        bool vencido;
        const char *mensagem; // start of the message
        // Names without their timestamp. They show how far the exchange went before it failed.
        QStringList sufixos;  // the files left
    };
    // Silence and an expired certificate leave just the two request files. The two refused answers
    // also leave the raw envelope, but no -sta.xml, because ParseXml throws before the status
    // element is cut out.
    const TCaso casos[] = {
        {"silencio",
         TV::Normal,
         true,
         false,
         "Connection Time Out\r\nSem resposta de ",
         {"-ped-sta-soap.xml", "-ped-sta.xml"}},
        {"malformada",
         TV::Malformada,
         false,
         false,
         "XML inválido (linha ",
         {"-ped-sta-soap.xml", "-ped-sta.xml", "-sta-soap.xml"}},
        {"doctype",
         TV::ComDoctype,
         false,
         false,
         "XML com DOCTYPE não é aceito.",
         {"-ped-sta-soap.xml", "-ped-sta.xml", "-sta-soap.xml"}},
        {"vencido",
         TV::Normal,
         false,
         true,
         "Data de Validade do Certificado já expirou: ",
         {"-ped-sta-soap.xml", "-ped-sta.xml"}},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Files and recorded requests of the previous case are removed, otherwise they would be
        // counted in this one.
        QDir(pasta.filePath(QStringLiteral("Docs"))).removeRecursively();
        fisco.RequisicoesSoap.clear();
        fisco.Modo =
            c.silencio ? TTaxAuthorityMock::TModo::Silencio : TTaxAuthorityMock::TModo::Normal;
        Registrar(c.variante);
        TFisDFe outro;
        // The expired certificate is configured on a separate object, so dfe keeps its own for the
        // rest of the table.
        TFisDFe &d = c.vencido ? outro : dfe;
        if (c.vencido) {
            ConfigurarDFeContraFisco(outro, PkiTeste().PfxVencido);
            outro.Configuracoes().WebServicesConf().Salvar = true;
        }
        TServicoStatus s(d);
        Preparar(s);
        QElapsedTimer relogio;
        relogio.start();
        const QString msg = MensagemDe([&] { s.Executar(); });
        EXPECT_TRUE(msg.startsWith(QString::fromUtf8(c.mensagem))) << msg.toStdString();
        if (c.silencio) {
            // The lower bound proves that the call really waited, with 500 ms of slack below the
            // 2000 ms limit. The upper bound catches a limit that is ignored.
            EXPECT_GE(relogio.elapsed(), 1500);
            EXPECT_LT(relogio.elapsed(), 10000);
            EXPECT_TRUE(msg.endsWith(QStringLiteral(" em 2 s."))) << msg.toStdString();
        }
        if (c.vencido) {
            EXPECT_TRUE(
                msg.endsWith(outro.SSL().DataVencimento().toString(QStringLiteral("dd/MM/yyyy"))));
            EXPECT_TRUE(fisco.RequisicoesSoap.isEmpty());
        }
        QStringList achados;
        for (const QString &a : Arquivos())
            achados.append(a.mid(14));
        QStringList esperados = c.sufixos;
        // Request and response files may carry different timestamps, so their order on disk is not
        // fixed. Sorting both lists after the prefix is removed makes the comparison independent
        // of it.
        std::sort(esperados.begin(), esperados.end());
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, esperados);
        if (!c.silencio && !c.vencido) {
            // The envelope is on disk although its parse failed, so the raw answer must be saved
            // before TratarResposta reads it.
            EXPECT_TRUE(Conteudo(QStringLiteral("-sta-soap.xml")).contains("<retConsStatServ"));
        }
    }
    fisco.Modo = TTaxAuthorityMock::TModo::Normal;
}

} // namespace
