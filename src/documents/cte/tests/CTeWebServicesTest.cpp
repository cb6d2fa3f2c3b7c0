// The CT-e services frame: the status service's envelope by layout, its reading, log and files,
// the status events of a call, the generic sender and the batch sending's chain. Replies come
// canned through the component's transmission event.

#include "documents/cte/webservices/CTeWebServices.h"
#include "documents/core/FisDFeException.h"
#include "documents/core/FisDFeSSL.h"
#include "documents/cte/tests/CTeReferencia.h"
#include "documents/cte/tests/FiscoCTeTeste.h"
#include "platform/files/Compactacao.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace fiscte;

namespace {

const QString kNsCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");

// Builds a SOAP 1.2 reply with a free prefix, so that the reading can be tried with "soap",
// "soap12" and "env". The result's namespace ends in "X", which no service uses: the reader has to
// find the result without relying on that namespace. The three values go into a single arg call,
// so a percent sign inside the content is not taken for a placeholder.
QString Envelope(const QString &prefixo, const QString &resultado, const QString &conteudo)
{
    return QStringLiteral("<%1:Envelope xmlns:%1=\"http://www.w3.org/2003/05/soap-envelope\">"
                          "<%1:Body><%2 xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/X\">%3"
                          "</%2></%1:Body></%1:Envelope>")
        .arg(prefixo, resultado, conteudo);
}

// The root name is a parameter because the authority's answer may be spelled "Cte" or "CTe". tMed
// is in seconds; a test that lets it adjust the receipt wait sees 3 become 3000 ms.
QString RetStatus(const QString &raiz, int cStat, int tMed)
{
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP-CTe-4"
                          "</verAplic><cStat>%3</cStat><xMotivo>Servico em Operacao</xMotivo>"
                          "<cUF>35</cUF><dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto>"
                          "<tMed>%4</tMed><xObs>Obs</xObs></%1>")
        .arg(raiz, kNsCTe, QString::number(cStat), QString::number(tMed));
}

// The saved files named a prefix (the second, maybe "-2" …) followed by fim.
QStringList ComFim(const QStringList &arquivos, const char *fim)
{
    // The pattern is anchored at both ends, so "-sta.xml" finds "20260115100000-sta.xml" and
    // "20260115100000-2-sta.xml" but not "20260115100000-ped-sta.xml". Escaping fim makes its dot
    // stand for a dot.
    return arquivos.filter(QRegularExpression(QStringLiteral("^\\d{14}(-\\d+)?") +
                                              QRegularExpression::escape(QLatin1String(fim)) +
                                              u'$'));
}

// The message of the exception E that the call raises; "(sem erro)" when it raises none.
template <class E = EFisDFeException, class F> QString MensagemDe(F chamada)
{
    // Naming a narrower E makes the type part of the check: an exception that is not an E leaves
    // this function and fails the test instead of giving a message to compare.
    try {
        chamada();
    } catch (const E &e) {
        return e.Message();
    }
    // A text that matches no expected message, so a call that wrongly succeeds shows up as a
    // readable difference.
    return QStringLiteral("(sem erro)");
}

// The other models' sections of SP delegate to its CT-e section, as in the built-in table.
void DelegarAoCTe(QStringList &params, std::initializer_list<const char *> modelos)
{
    // For "CTeOS" this adds the lines "[CTeOS_SP_H]" and "Usar=CTe_SP_H". They go to the end of
    // the list, so the CT-e section opened on the first line keeps its own keys, and later
    // insertions at index 1 still land in it.
    for (const char *modelo : modelos)
        params << QStringLiteral("[%1_SP_H]").arg(QLatin1String(modelo))
               << QStringLiteral("Usar=CTe_SP_H");
}

// The component's sending service, cleared, for batch lote.
TCTeRecepcao &RecepcaoDoComponente(TFisCTe &cte, const QString &lote)
{
    // The cast holds while the component keeps the sending service it was built with. After
    // DefinirRecepcao has put a test double there, this function must not be used, since the
    // double derives from the base class and not from TCTeRecepcao.
    TCTeRecepcao &recepcao = static_cast<TCTeRecepcao &>(*cte.WebServices().Recepcao());
    recepcao.Clear();
    // The batch number is set after Clear, so the reset cannot take it away.
    recepcao.Lote = lote;
    return recepcao;
}

// The component here has no network: the transmission event records every request in Enviados,
// Urls and Acoes and answers with Responder or Resposta. A test prepares the answer, calls the
// service, and then reads the three lists.
class ServicosCTe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TConfiguracoesCTe &conf = cte.Configuracoes();
        // A section's heading comes first and its keys follow it. Since the SP heading is at index
        // 0, a key inserted at index 1 belongs to SP. RS has its key with an empty address, which
        // the failure test needs.
        conf.WebServices().Params = QStringList{
            QStringLiteral("[CTe_SP_H]"),
            QStringLiteral("CTeStatusServico_4.00=https://127.0.0.1:9/ws/status4"),
            QStringLiteral("CTeStatusServico_3.00=https://127.0.0.1:9/ws/status3"),
            QStringLiteral("[CTe_RS_H]"),
            QStringLiteral("CTeStatusServico_4.00="),
        };
        conf.WebServices().SetUF(QStringLiteral("SP"));
        // The environment is visible in two places: the "_H" that ends the section name and the
        // tpAmb 2 of the requests.
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.Arquivos().SetPathSalvar(pasta.path());
        DefinirPastaSchemasVazia(cte, pasta.path());
        // Two switches for two kinds of file: this one is for the documents, the one of Geral for
        // the request and reply messages. A third, in WebServices, adds the SOAP envelopes. They
        // start switched off, and each test turns on those whose files it counts.
        conf.Arquivos().Salvar = false;
        conf.Geral().Salvar = false;
        // The lambda reads Responder and Resposta at the time of each call, so a test may change
        // the answer between two calls without registering the event again.
        TransmitirParaTeste(cte, Enviados, Urls, Acoes,
                            [this](const QString &, const QString &acao) {
                                return Responder ? Responder(acao) : Resposta;
                            });
        cte.OnGerarLog = [this](const QString &linha, bool &tratado) {
            Log.append(linha);
            // Marking the line as handled changes how a service fails: Executar returns false and
            // leaves the text in MensagemServico. Tests that want the exception set OnGerarLog to
            // null. EnviarLote raises the message in either case.
            tratado = true;
        };
        // The status is read at the moment of the event, so Estados keeps the sequence of changes,
        // not just the last one.
        cte.OnStatusChange = [this](QObject *) { Estados.append(cte.Status()); };
    }

    // The sending services' addresses in the São Paulo test section.
    void EnderecosRecepcao()
    {
        // Each insertion at index 1 puts the key right under the SP heading and pushes the others
        // down. The order of the keys within the section has no importance, but inserting after
        // the next heading would give them to RS.
        QStringList &params = cte.Configuracoes().WebServices().Params;
        params.insert(1, QStringLiteral("CTeRecepcaoSinc_4.00=https://127.0.0.1:9/ws/sinc"));
        params.insert(1, QStringLiteral("CTeRecepcaoOS_4.00=https://127.0.0.1:9/ws/os"));
        params.insert(1, QStringLiteral("CTeRecepcaoGTVe_4.00=https://127.0.0.1:9/ws/gtve"));
        params.insert(1, QStringLiteral("CTeRecepcaoSimp_4.00=https://127.0.0.1:9/ws/simp"));
        params.insert(1, QStringLiteral("CTeRecepcao_3.00=https://127.0.0.1:9/ws/lote"));
        params.insert(1, QStringLiteral("CTeRetRecepcao_3.00=https://127.0.0.1:9/ws/recibo"));
        DelegarAoCTe(params, {"CTeOS", "GTVe", "CTeSimp"});
    }

    // QDir sorts by name unless told otherwise, and the tests rely on it: with the same time
    // prefix, "-ped-sta.xml" comes before "-sta.xml".
    QStringList Arquivos() const { return QDir(pasta.path()).entryList(QDir::Files); }

    // Declared ahead of the component, so the temporary folder is removed after the component that
    // saves in it has been destroyed.
    QTemporaryDir pasta;
    TFisCTe cte;
    QString Resposta;
    std::function<QString(const QString &acao)> Responder; // when set, answers by action
    QStringList Enviados, Urls, Acoes, Log;
    QList<TStatusCTe> Estados;
};

TEST_F(ServicosCTe, StatusPorLeiaute)
{
    // The two layouts differ in more than the version. Layout 4.00 has no SOAP header and sends
    // cUF inside the message. Layout 3.00 has cUF in the header, leaves it out of the message, and
    // spells the root "consStatServCte".
    const struct
    {
        TVersaoCTe versao;
        const char *url;
        const char *acao;
        const char *cabecalho; // empty: no header
        const char *dados;
    } casos[] = {
        {TVersaoCTe::ve400, "https://127.0.0.1:9/ws/status4",
         "http://www.portalfiscal.inf.br/cte/wsdl/CTeStatusServicoV4/cteStatusServicoCT", "",
         "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"
         "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe>"},
        {TVersaoCTe::ve300, "https://127.0.0.1:9/ws/status3",
         "http://www.portalfiscal.inf.br/cte/wsdl/CteStatusServico/cteStatusServicoCT",
         "<soap12:Header><cteCabecMsg xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/"
         "CteStatusServico\"><cUF>35</cUF><versaoDados>3.00</versaoDados></cteCabecMsg>"
         "</soap12:Header>",
         "<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
         "<tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte>"},
    };
    Resposta = Envelope(QStringLiteral("soap"), QStringLiteral("cteStatusServicoCTResult"),
                        RetStatus(QStringLiteral("retConsStatServCte"), 107, 3));
    // With this on, the tMed of the answer sets the wait before a receipt query, which is checked
    // after the loop.
    cte.Configuracoes().WebServices().AjustaAguardaConsultaRet = true;
    TCTeStatusServico &status = cte.WebServices().StatusServico();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.url);
        cte.Configuracoes().Geral().SetVersaoDF(c.versao);
        ASSERT_TRUE(status.Executar());
        EXPECT_EQ(Urls.last(), QString::fromLatin1(c.url));
        EXPECT_EQ(Acoes.last(), QString::fromLatin1(c.acao));
        EXPECT_EQ(status.DadosMsg, QString::fromLatin1(c.dados));
        const QString &envelope = Enviados.last();
        // The message has to be in the body as plain elements, directly inside cteDadosMsg and in
        // the namespace of the service that the layout selected.
        EXPECT_TRUE(envelope.contains(QStringLiteral("<soap12:Body><cteDadosMsg xmlns=\"") +
                                      status.NamespaceServico + QStringLiteral("\">") +
                                      QString::fromLatin1(c.dados)))
            << envelope.toStdString();
        if (*c.cabecalho) {
            EXPECT_TRUE(envelope.contains(QString::fromLatin1(c.cabecalho)))
                << envelope.toStdString();
        } else {
            // The bare word is searched, without a prefix, so a header under another SOAP prefix
            // would be noticed too.
            EXPECT_FALSE(envelope.contains(QStringLiteral("Header"))) << envelope.toStdString();
        }
    }
    // The reply's "Cte" spelling is read as the CT-e root.
    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.cUF, 35);
    EXPECT_EQ(status.TMed, 3);
    EXPECT_EQ(status.verAplic, QStringLiteral("SP-CTe-4"));
    EXPECT_EQ(status.MensagemServico, QStringLiteral("Servico em Operacao\r\nObs"));
    // A tMed of 3 seconds becomes 3000 milliseconds.
    EXPECT_EQ(cte.Configuracoes().WebServices().AguardarConsultaRet, 3000u);
    // The whole log entry is compared as one list item. The layout shown is the versao of the
    // canned answer, 4.00. The receipt time is formatted from status.dhRecbto, so this checks the
    // layout of the log and not the parsing of the date.
    EXPECT_TRUE(Log.contains(
        QStringLiteral("Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP-CTe-4 \r\n"
                       "Status Código: 107\r\nStatus Descrição: Servico em Operacao\r\nUF: SP\r\n"
                       "Recebimento: %1\r\nTempo Médio: 3\r\nRetorno: \r\nObservação: Obs\r\n")
            .arg(status.dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))))
        << Log.join(u'|').toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("Inicio TCTeStatusServico")));

    // 113 (contingency announced) is also a service in operation; another status is not.
    for (const auto &[cStat, resultado] : {std::pair{113, true}, std::pair{108, false}}) {
        // The prefix changes to "env" and the root to the "CTe" spelling, so these two calls also
        // read the other form of the answer.
        Resposta = Envelope(QStringLiteral("env"), QStringLiteral("cteStatusServicoCTResult"),
                            RetStatus(QStringLiteral("retConsStatServCTe"), cStat, 1));
        EXPECT_EQ(status.Executar(), resultado) << cStat;
        EXPECT_EQ(status.cStat, cStat);
    }

    // One status event per change, and the component idle after each call.
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);
    // Four calls were made, two layouts and then two status codes. Each one enters scStatusServico
    // and goes back to scInativo, which makes eight events with the busy state at the even
    // positions.
    ASSERT_EQ(Estados.size(), 8);
    for (int i = 0; i < Estados.size(); ++i)
        EXPECT_EQ(Estados[i], i % 2 ? TStatusCTe::scInativo : TStatusCTe::scStatusServico);
}

TEST_F(ServicosCTe, StatusArquivosSalvos)
{
    Resposta = Envelope(QStringLiteral("soap"), QStringLiteral("cteStatusServicoCTResult"),
                        RetStatus(QStringLiteral("retConsStatServCTe"), 107, 1));
    TCTeStatusServico &status = cte.WebServices().StatusServico();
    // With this switch alone a call saves two files, the request and the reply. The SOAP envelopes
    // need the second switch, turned on further down.
    cte.Configuracoes().Geral().Salvar = true;
    ASSERT_TRUE(status.Executar());
    QStringList arquivos = Arquivos();
    ASSERT_EQ(arquivos.size(), 2) << arquivos.join(u' ').toStdString();
    EXPECT_TRUE(arquivos[0].endsWith(QStringLiteral("-ped-sta.xml")));
    EXPECT_TRUE(arquivos[1].endsWith(QStringLiteral("-sta.xml")));

    // Both switches, two calls: four files each, and a call within the same second takes the
    // next free prefix instead of overwriting.
    for (const QString &a : arquivos)
        QFile::remove(pasta.filePath(a));
    // The files of the first call were removed above, so the eight expected are two calls times
    // four kinds.
    cte.Configuracoes().WebServices().Salvar = true;
    ASSERT_TRUE(status.Executar());
    ASSERT_TRUE(status.Executar());
    arquivos = Arquivos();
    ASSERT_EQ(arquivos.size(), 8) << arquivos.join(u' ').toStdString();
    for (const char *fim : {"-ped-sta.xml", "-sta.xml", "-ped-sta-soap.xml", "-sta-soap.xml"})
        EXPECT_EQ(ComFim(arquivos, fim).size(), 2) << fim;
    // Within one second, the second call's files carry the "-2" prefix.
    if (arquivos.first().left(14) == arquivos.last().left(14)) {
        // The check depends on the clock. When the second changes between the calls, each gets a
        // prefix of its own and no "-2" appears. When the first and last names share their 14
        // digits, four of the eight files must carry it.
        EXPECT_EQ(arquivos.filter(QRegularExpression(QStringLiteral("^\\d{14}-2-"))).size(), 4);
    }
    // The SOAP reply file must hold the envelope, recognised by its result element.
    QFile resposta(pasta.filePath(ComFim(arquivos, "-sta-soap.xml").first()));
    ASSERT_TRUE(resposta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(resposta.readAll()).contains(QStringLiteral("cteStatusServicoCTResult")));
}

TEST_F(ServicosCTe, StatusFalhas)
{
    TCTeStatusServico &status = cte.WebServices().StatusServico();
    // Without a handler the service raises its failure, which is what MensagemDe needs to read the
    // text.
    cte.OnGerarLog = nullptr;
    const auto mensagem = [&] { return MensagemDe([&] { status.Executar(); }); };

    // A reply with a DOCTYPE is refused as a whole: no result is read.
    Resposta = QStringLiteral("<!DOCTYPE x [<!ENTITY e \"107\">]>") +
               Envelope(QStringLiteral("soap"), QStringLiteral("cteStatusServicoCTResult"),
                        RetStatus(QStringLiteral("retConsStatServCTe"), 107, 1));
    // The error carries the refused answer as it came, after a line break. Both sides are turned
    // into std::string so that a difference is printed in full.
    EXPECT_EQ(
        mensagem().toStdString(),
        (QStringLiteral("Erro ao obter resposta do webservice.\r\n") + Resposta).toStdString());
    // The refused envelope held a cStat of 107. Zero shows that it was not taken from there.
    EXPECT_EQ(status.cStat, 0);

    // A state whose section offers no address: the lookup says so before the frame's own
    // check ("URL não definida para: ...") could.
    cte.Configuracoes().WebServices().SetUF(QStringLiteral("RS"));
    // The RS section does have the key, but with nothing after the equals sign, and that is
    // reported in the same way as a key that was not found. The message names the section that was
    // searched.
    EXPECT_EQ(mensagem(),
              QStringLiteral("URL para o serviço \"CTeStatusServico\" não encontrada na "
                             "sessão \"CTe_RS_H\" no arquivo \"FisCTeServicos\""));
    // The raised failure must not leave the component marked as busy.
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);
}

TEST_F(ServicosCTe, TabelaPadraoSemEnderecos)
{
    // The built-in table: every model, state and environment reaches its authorizer's section,
    // which holds the keys but no address.
    cte.Configuracoes().WebServices().Params.clear();
    // The section reached can be seen just in the text of the failure, so the failure has to be
    // raised and not given to the log handler.
    cte.OnGerarLog = nullptr;
    // Four inputs decide the section. The environment gives the final letter, "_H" or "_P". In
    // normal emission the state leads to its authorizer: BA to SVRS, PE to SVSP, while MG has a
    // section of its own. In contingency the emission form decides instead: PR with teSVCRS goes
    // to SVC-RS. The other models end in a section beginning with "CTe_" as well.
    const struct
    {
        TModeloCTe modelo;
        const char *uf;
        TFisTipoAmbiente ambiente;
        TFisTipoEmissao emissao;
        const char *secao;
    } casos[] = {
        {TModeloCTe::moCTe, "SP", TFisTipoAmbiente::taHomologacao, TFisTipoEmissao::teNormal,
         "CTe_SP_H"},
        {TModeloCTe::moCTe, "BA", TFisTipoAmbiente::taProducao, TFisTipoEmissao::teNormal,
         "CTe_SVRS_P"},
        {TModeloCTe::moCTeOS, "PE", TFisTipoAmbiente::taHomologacao, TFisTipoEmissao::teNormal,
         "CTe_SVSP_H"},
        {TModeloCTe::moGTVe, "MG", TFisTipoAmbiente::taProducao, TFisTipoEmissao::teNormal,
         "CTe_MG_P"},
        {TModeloCTe::moCTeSimp, "AM", TFisTipoAmbiente::taHomologacao, TFisTipoEmissao::teNormal,
         "CTe_SVRS_H"},
        {TModeloCTe::moCTe, "PR", TFisTipoAmbiente::taHomologacao, TFisTipoEmissao::teSVCRS,
         "CTe_SVC-RS_H"},
        {TModeloCTe::moCTeOS, "MT", TFisTipoAmbiente::taProducao, TFisTipoEmissao::teSVCSP,
         "CTe_SVC-SP_P"},
    };
    TCTeStatusServico &status = cte.WebServices().StatusServico();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.secao);
        TConfiguracoesCTe &conf = cte.Configuracoes();
        conf.Geral().SetModeloDF(c.modelo);
        conf.Geral().SetFormaEmissao(c.emissao);
        conf.WebServices().SetUF(QString::fromLatin1(c.uf));
        conf.WebServices().SetAmbiente(c.ambiente);
        EXPECT_EQ(MensagemDe([&] { status.Executar(); }),
                  QStringLiteral("URL para o serviço \"CTeStatusServico\" não encontrada na "
                                 "sessão \"%1\" no arquivo \"FisCTeServicos\"")
                      .arg(QLatin1String(c.secao)));
        // The failed lookup comes before any transmission, so no request may have been recorded
        // since the test began.
        EXPECT_TRUE(Enviados.isEmpty());
        EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);
    }
}

TEST_F(ServicosCTe, EnvioWebServiceLeBodyDeQualquerPrefixo)
{
    TCTeEnvioWebService &envio = cte.WebServices().EnvioWebService();
    // This service takes the message, the address and the action from the caller. The versao
    // attribute of the message is repeated in the header as versaoDados, which is checked below.
    envio.DadosEnvio = QStringLiteral("<consSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                                      "versao=\"4.00\"><tpAmb>2</tpAmb></consSitCTe>");
    envio.URLEnvio = QStringLiteral("https://127.0.0.1:9/ws/sit");
    envio.SoapAction = QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CTeConsultaV4");
    // The frame's header stays, whatever the layout, carrying the message's own version.
    for (const QString &prefixo : {QStringLiteral("soap12"), QStringLiteral("env")}) {
        SCOPED_TRACE(prefixo.toStdString());
        // The same answer comes under two prefixes: the result has to be found by its place in the
        // envelope and not by the text "soap12:Body".
        Resposta = Envelope(prefixo, QStringLiteral("cteConsultaCTResult"),
                            QStringLiteral("<retConsSitCTe/>"));
        ASSERT_TRUE(envio.Executar());
        EXPECT_TRUE(envio.RespostaServico.contains(QStringLiteral("<retConsSitCTe")))
            << envio.RespostaServico.toStdString();
        EXPECT_EQ(Urls.last(), envio.URLEnvio);
        EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<versaoDados>4.00</versaoDados>")));
        EXPECT_EQ(envio.StatusCTe, TStatusCTe::scEnvioWebService);
    }
    EXPECT_EQ(Estados.first(), TStatusCTe::scEnvioWebService);

    cte.OnGerarLog = nullptr;
    envio.URLEnvio.clear();
    // The address is given by the caller here and not looked up in the services table, so the
    // frame's own check is the one that speaks, naming the class of the service.
    EXPECT_EQ(MensagemDe([&] { envio.Executar(); }),
              QStringLiteral("URL não definida para: TCTeEnvioWebService"));
}

// The status service against the tax-authority mock over TLS with the test client certificate.
class ServicosCTeFisco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // An environment variable belongs to the whole process. It is pointed at this test's
        // temporary folder before the component is configured against the mock.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        // The saved messages go to "Docs", apart from whatever else is kept in the temporary
        // folder, so that the file counts stay exact. The 2000 given here agrees with the "em 2
        // s." that the silence test expects.
        ConfigurarCTeContraFisco(cte, pasta.path(), pasta.filePath(QStringLiteral("Docs")),
                                 {QStringLiteral("[CTe_SP_H]")}, 2000);
        // The line is kept but not marked as handled, so in this fixture a failure is raised as an
        // exception, where ServicosCTe would return false.
        cte.OnGerarLog = [this](const QString &linha, bool &) { Log.append(linha); };
        // The CT-e message schemas are in no package: requests are checked as texts.
        Servir("CTeStatusServico_4.00", "/ws/CTeStatusServicoV4",
               TTaxAuthorityMock::ServicoStatus());
        Servir("CTeStatusServico_3.00", "/ws/CteStatusServico", TTaxAuthorityMock::ServicoStatus());
    }

    // The mock serves `servico` at caminho, and the SP section gives that address to chave (a
    // key of the services table with its layout, "CTeRecepcao_3.00").
    void Servir(const char *chave, const QByteArray &caminho,
                TTaxAuthorityMock::TServicoSoap servico)
    {
        fisco.RegistrarServicoSoap(caminho, QString(), std::move(servico));
        // Index 1 is right under the "[CTe_SP_H]" heading given to the configuration. Sections for
        // other models must therefore be added at the end of the list, as DelegarAoCTe does.
        cte.Configuracoes().WebServices().Params.insert(
            1, QLatin1String(chave) + u'=' + fisco.Url(QString::fromLatin1(caminho)));
    }

    QStringList Arquivos() const
    {
        return QDir(pasta.filePath(QStringLiteral("Docs"))).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir pasta;
    // Declared before the component, so the mock is destroyed after the client that talks to it.
    TTaxAuthorityMock fisco;
    TFisCTe cte;
    QStringList Log;
};

TEST_F(ServicosCTeFisco, StatusPorLeiaute)
{
    // The same two layouts as in the canned test, now seen from the other side: the mock tells
    // what header and message reached it. Empty cUF and versaoDados mean that no header came.
    const struct
    {
        TVersaoCTe versao;
        const char *caminho;
        const char *cUF; // of the header; empty: no header
        const char *versaoDados;
        const char *dados;
        const char *raizResposta;
    } casos[] = {
        {TVersaoCTe::ve400, "/ws/CTeStatusServicoV4", "", "",
         "<consStatServCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\">"
         "<tpAmb>2</tpAmb><cUF>35</cUF><xServ>STATUS</xServ></consStatServCTe>",
         "<retConsStatServCTe"},
        {TVersaoCTe::ve300, "/ws/CteStatusServico", "35", "3.00",
         "<consStatServCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
         "<tpAmb>2</tpAmb><xServ>STATUS</xServ></consStatServCte>",
         "<retConsStatServCTe"}, // the answer's "Cte" spelling, rewritten
    };
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.WebServices().AjustaAguardaConsultaRet = true;
    conf.Geral().Salvar = true;
    conf.WebServices().Salvar = true;
    TCTeStatusServico &status = cte.WebServices().StatusServico();
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caminho);
        conf.Geral().SetVersaoDF(c.versao);
        // Put back to zero before each call, so the 3000 checked below must come from this call
        // and not from the one before.
        conf.WebServices().AguardarConsultaRet = 0;
        ASSERT_TRUE(status.Executar()) << status.MensagemServico.toStdString();
        ASSERT_FALSE(fisco.RequisicoesSoap.isEmpty());
        // A reference into the mock's list of requests. It is used up within the iteration, before
        // the next call adds another entry.
        const TTaxAuthorityMock::TRequisicaoSoap &r = fisco.RequisicoesSoap.last();
        EXPECT_EQ(r.Caminho, QByteArray(c.caminho));
        EXPECT_EQ(r.Dados, QString::fromLatin1(c.dados));
        EXPECT_EQ(r.CUF, QString::fromLatin1(c.cUF));
        EXPECT_EQ(r.VersaoDados, QString::fromLatin1(c.versaoDados));
        EXPECT_EQ(r.Acao,
                  (status.NamespaceServico + QStringLiteral("/cteStatusServicoCT")).toUtf8());
        EXPECT_TRUE(status.RespostaServico.startsWith(QString::fromLatin1(c.raizResposta)))
            << status.RespostaServico.toStdString();
        EXPECT_EQ(status.cStat, 107);
        EXPECT_EQ(status.cUF, 35);
        EXPECT_EQ(status.TMed, 3);
        EXPECT_EQ(conf.WebServices().AguardarConsultaRet, 3000u);
    }
    // Two calls, and the client presented its certificate in both of them.
    EXPECT_EQ(fisco.CertificadosCliente().size(), 2);
    EXPECT_TRUE(Log.contains(QStringLiteral("Inicio TCTeStatusServico")));

    // Four files for each call, none overwritten.
    const QStringList arquivos = Arquivos();
    ASSERT_EQ(arquivos.size(), 8) << arquivos.join(u' ').toStdString();
    for (const char *fim : {"-ped-sta.xml", "-sta.xml", "-ped-sta-soap.xml", "-sta-soap.xml"})
        EXPECT_EQ(ComFim(arquivos, fim).size(), 2) << fim;
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);
}

TEST_F(ServicosCTeFisco, StatusSilencioEDoctype)
{
    TCTeStatusServico &status = cte.WebServices().StatusServico();
    const auto mensagem = [&] { return MensagemDe([&] { status.Executar(); }); };

    // The mock accepts the request and keeps quiet, so it is the client's own limit that ends the
    // call.
    fisco.Modo = TTaxAuthorityMock::TModo::Silencio;
    QElapsedTimer relogio;
    relogio.start();
    const QString silencio = mensagem();
    EXPECT_TRUE(silencio.startsWith(QStringLiteral("Connection Time Out\r\nSem resposta de ")))
        << silencio.toStdString();
    EXPECT_TRUE(silencio.endsWith(QStringLiteral(" em 2 s."))) << silencio.toStdString();
    // The limit is two seconds. Ten leaves room for a slow machine and still catches a wait that
    // ignores the limit or repeats it many times.
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);

    fisco.Modo = TTaxAuthorityMock::TModo::Normal;
    // The path is registered again, and the new service, which answers with a DOCTYPE, takes the
    // place of the one from SetUp.
    fisco.RegistrarServicoSoap(
        "/ws/CTeStatusServicoV4", QString(),
        TTaxAuthorityMock::ServicoStatus(TTaxAuthorityMock::TVarianteStatus::ComDoctype));
    EXPECT_TRUE(mensagem().startsWith(QStringLiteral("Erro ao obter resposta do webservice.")));
    EXPECT_EQ(status.cStat, 0);
}

// Doubles of the sending and receipt services: each call answers as told.
class TRecepcaoTeste : public TCTeServicoRecepcao
{
public:
    using TCTeServicoRecepcao::TCTeServicoRecepcao;
    bool Resultado = true;
    bool ForcarSincrono = false;
    QString ReciboResposta;
    int cStatResposta = 0;
    int Chamadas = 0;
    bool Executar() override
    {
        ++Chamadas;
        if (ForcarSincrono)
            Sincrono = true;
        // No request is made: the double just fills in the fields that EnviarLote looks at after a
        // sending. The message is set even when the result is true, which shows that it is raised
        // for a false result alone.
        Recibo = ReciboResposta;
        cStat = cStatResposta;
        MensagemServico = QStringLiteral("Rejeicao: lote recusado");
        return Resultado;
    }
};

class TRetRecepcaoTeste : public TCTeServicoRetRecepcao
{
public:
    using TCTeServicoRetRecepcao::TCTeServicoRetRecepcao;
    bool Resultado = true;
    QStringList Recibos;
    bool Executar() override
    {
        // The receipt is recorded as it was handed over, so a test can see both how many queries
        // were made and whether the number had been trimmed.
        Recibos.append(Recibo);
        MensagemServico = QStringLiteral("Rejeicao: recibo");
        return Resultado;
    }
};

TEST_F(ServicosCTe, EnviarLoteEncadeiaORecibo)
{
    TWebServices &ws = cte.WebServices();
    cte.OnGerarLog = nullptr;
    ASSERT_NE(ws.Recepcao(), nullptr);
    EXPECT_EQ(ws.Recepcao()->ClassName(), QStringLiteral("TCTeRecepcao"));
    EXPECT_EQ(ws.RetRecepcao()->ClassName(), QStringLiteral("TCTeRetRecepcao"));
    // Without the services the calls say they are missing.
    ws.DefinirRecepcao(nullptr, nullptr);
    // With both services taken away, EnviarLote reports the missing sending service by its class
    // name instead of using a null pointer.
    EXPECT_EQ(MensagemDe([&] { ws.EnviarLote(QStringLiteral("1")); }),
              QStringLiteral("Função ainda não disponível: TCTeRecepcao"));

    auto recepcao = std::make_unique<TRecepcaoTeste>(cte);
    auto retRecepcao = std::make_unique<TRetRecepcaoTeste>(cte);
    // The references are taken before the pointers are moved. The objects stay where they are and
    // the component becomes their owner, so the references are good until DefinirRecepcao is
    // called again.
    TRecepcaoTeste &env = *recepcao;
    TRetRecepcaoTeste &ret = *retRecepcao;
    ws.DefinirRecepcao(std::move(recepcao), std::move(retRecepcao));

    const struct
    {
        const char *nome;
        bool sincrono;
        const char *recibo;
        int cStat;
        // How many receipt queries must follow. An asynchronous sending has one. A synchronous
        // sending has one just when the answer is 103 and brings a receipt: with 104 the receipt
        // is ignored, and with 100 there is none.
        int consultas;
    } casos[] = {
        {"sincrono com protocolo", true, "", 100, 0},
        {"sincrono com recibo de outro status", true, "351000000000001", 104, 0},
        {"sincrono respondido como lote", true, " 351000000000002 ", 103, 1},
        {"assincrono", false, "351000000000003", 103, 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        // The double keeps its list between cases, so it is emptied for the count to belong to
        // this case.
        ret.Recibos.clear();
        env.ReciboResposta = QString::fromLatin1(c.recibo);
        env.cStatResposta = c.cStat;
        ASSERT_TRUE(ws.EnviarLote(QStringLiteral("42"), c.sincrono));
        EXPECT_EQ(env.Lote, QStringLiteral("42"));
        ASSERT_EQ(ret.Recibos.size(), c.consultas);
        if (c.consultas) {
            // The receipt " 351000000000002 " comes with blanks around it and has to reach the
            // query without them.
            EXPECT_EQ(ret.Recibos.first(), QString::fromLatin1(c.recibo).trimmed());
        }
    }

    // The CT-e OS never polls; false results raise the service's message.
    ret.Recibos.clear();
    // The same receipt and the same 103 would make EnviarLote query. EnviarLoteOS must not.
    env.ReciboResposta = QStringLiteral("351000000000004");
    env.cStatResposta = 103;
    ASSERT_TRUE(ws.EnviarLoteOS(QStringLiteral("43")));
    EXPECT_TRUE(ret.Recibos.isEmpty());
    EXPECT_EQ(env.Lote, QStringLiteral("43"));

    // The sending still succeeds here and the query fails, so the message raised is the query's.
    ret.Resultado = false;
    EXPECT_EQ(MensagemDe([&] { ws.EnviarLote(QStringLiteral("44")); }),
              QStringLiteral("Rejeicao: recibo"));
    // The query double would also fail, yet the message raised is the sending's: the chain stops
    // at the first failure.
    env.Resultado = false;
    EXPECT_EQ(MensagemDe([&] { ws.EnviarLote(QStringLiteral("45")); }),
              QStringLiteral("Rejeicao: lote recusado"));
    EXPECT_EQ(MensagemDe([&] { ws.EnviarLoteOS(QStringLiteral("46")); }),
              QStringLiteral("Rejeicao: lote recusado"));
}

} // namespace

// The sending service ---------------------------------------------------------------------------

namespace {

// A key of the model (57, 64 or 67) and number n.
QString Chave(int modelo, int n)
{
    // The parts add up to 44 digits: 20 fixed, 2 of the model, 3 fixed, 9 of the number padded
    // with zeros and 10 fixed. Chave(57, 7) differs from Chave(57, 8) in one digit. The tail is
    // constant, so its last digit is not calculated from the others.
    return QStringLiteral("35260112345678000195") + QString::number(modelo) +
           QStringLiteral("001") + QStringLiteral("%1").arg(n, 9, 10, QLatin1Char('0')) +
           QStringLiteral("1000000010");
}

QString DocumentoAssinado(const QString &raiz, const QString &chave, const QString &digest)
{
    // The smallest text that serves as a signed document: an Id and a digest. The digest is
    // whatever the test gives, not a hash of the content, and the sending service just compares it
    // with the digVal of the protocol. All kinds use infCte and the "CTe" prefix in the Id.
    return QStringLiteral("<%1 xmlns=\"%2\"><infCte Id=\"CTe%3\" versao=\"4.00\"/>"
                          "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                          "<Reference><DigestValue>%4</DigestValue></Reference></SignedInfo>"
                          "</Signature></%1>")
        .arg(raiz, kNsCTe, chave, digest);
}

// Adds a document of that key to the list: its text, and the Id its signing gave it.
Conhecimento &AdicionarDocumento(TConhecimentos &lista, const QString &chave, const QString &texto)
{
    // The list keeps the document and the returned reference points into it, so it must not be
    // used after the list is cleared.
    Conhecimento &doc = *lista.Add();
    doc.DefinirTextoXml(texto);
    doc.CTe().infCte.Id = QStringLiteral("CTe") + chave;
    return doc;
}

QString Protocolo(const QString &chave, int cStat, const QString &xMotivo, const QString &digest)
{
    // The reason is placed in the XML as given, so an "&" must be passed as "&amp;". The protocol
    // number ends in the last five digits of the key, which for keys made by Chave are "00010",
    // giving 135260000000010.
    return QStringLiteral("<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe"
                          "</verAplic><chCTe>%1</chCTe><dhRecbto>2026-01-15T10:00:00-03:00"
                          "</dhRecbto><nProt>1352600000%2</nProt><digVal>%3</digVal>"
                          "<cStat>%4</cStat><xMotivo>%5</xMotivo></infProt></protCTe>")
        .arg(chave, chave.right(5), digest, QString::number(cStat), xMotivo);
}

QString RetornoSincrono(const QString &raiz, const QString &protocolo, int cStat)
{
    // The answer has its own status and reason beside those of the protocol. The fixed
    // "Processado" lets a test tell which of the two reasons was written to the log.
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                          "<verAplic>SP-CTe</verAplic><cStat>%3</cStat><xMotivo>Processado"
                          "</xMotivo>%4</%1>")
        .arg(raiz, kNsCTe, QString::number(cStat), protocolo);
}

QString RetornoRecibo(int cStat, const QString &protocolos)
{
    // The protocols may be several, one after the other, or an empty text for a batch that is
    // still being processed. The receipt number is the one that kRetornoLote gives.
    return QStringLiteral("<retConsReciCTe xmlns=\"%1\" versao=\"3.00\"><tpAmb>2</tpAmb>"
                          "<verAplic>SP-CTe</verAplic><nRec>351000000000042</nRec><cStat>%2"
                          "</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>%3"
                          "</retConsReciCTe>")
        .arg(kNsCTe, QString::number(cStat), protocolos);
}

// The synchronous CT-e answer authorising the key, its protocol carrying that digest.
QString RespostaAutorizada(const QString &chave, const QString &digest)
{
    // The digest is separate from the document's on purpose: the same value has the protocol
    // applied, another one has it refused.
    return Envelope(QStringLiteral("soap"), QStringLiteral("cteRecepcaoResult"),
                    RetornoSincrono(QStringLiteral("retCTe"),
                                    Protocolo(chave, 100, QStringLiteral("Autorizado"), digest),
                                    100));
}

// The answer to a batch: status 103 with the receipt that the later query must carry. The root is
// spelled "retEnviCte", so this reading has to accept the "Cte" form too.
const QString kRetornoLote =
    QStringLiteral("<retEnviCte xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"3.00\">"
                   "<tpAmb>2</tpAmb><cUF>35</cUF><verAplic>SP</verAplic><cStat>103</cStat>"
                   "<xMotivo>Lote recebido com sucesso</xMotivo><infRec><nRec>351000000000042"
                   "</nRec><dhRecbto>2026-01-15T10:00:00-03:00</dhRecbto><tMed>1</tMed>"
                   "</infRec></retEnviCte>");

} // namespace

TEST_F(ServicosCTe, RecepcaoSincronaCompactaODocumentoEAplicaOProtocolo)
{
    EnderecosRecepcao();
    // Together the two settings save a document once its protocol has been applied, and not
    // before. The denied case, which leaves no file, depends on the second one.
    cte.Configuracoes().Arquivos().Salvar = true;
    cte.Configuracoes().Arquivos().SalvarApenasCTeProcessados = true;
    // For each kind, the names that change: the root sent, the root answered, the address, the end
    // of the action and the root that joins document and protocol. An empty processado marks the
    // denied case.
    const struct
    {
        TModeloCTe modelo;
        int mod;
        const char *raiz, *retorno, *url, *acao, *processado;
        int cStat;
    } casos[] = {
        {TModeloCTe::moCTe, 57, "CTe", "retCTe", "https://127.0.0.1:9/ws/sinc", "/cteRecepcao",
         "<cteProc", 100},
        {TModeloCTe::moCTeOS, 67, "CTeOS", "retCTeOS", "https://127.0.0.1:9/ws/os",
         "/cteRecepcaoOS", "<cteOSProc", 100},
        {TModeloCTe::moGTVe, 64, "GTVe", "retGTVe", "https://127.0.0.1:9/ws/gtve",
         "/cteRecepcaoGTVe", "<GTVeProc", 150},
        {TModeloCTe::moCTeSimp, 57, "CTeSimp", "retCTeSimp", "https://127.0.0.1:9/ws/simp",
         "/cteRecepcaoSimp", "<cteSimpProc", 100},
        // Denied: recorded in procCTe, the text left signed, nothing saved.
        {TModeloCTe::moCTe, 57, "CTe", "retCTe", "https://127.0.0.1:9/ws/sinc", "/cteRecepcao", "",
         110},
    };
    // Counts the cases so that each has its own key. The saved file of one document cannot then be
    // mistaken for that of another.
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.raiz + std::to_string(c.cStat));
        cte.Configuracoes().Geral().SetModeloDF(c.modelo);
        cte.Conhecimentos().Clear();
        const QString chave = Chave(c.mod, ++n);
        const QString documento =
            DocumentoAssinado(QString::fromLatin1(c.raiz), chave, QStringLiteral("abc="));
        Conhecimento &doc = AdicionarDocumento(cte.Conhecimentos(), chave, documento);
        // The name of the result element follows from the action: "/cteRecepcao" loses its slash
        // and gains "Result". The reason is escaped as the authority would send it and is expected
        // unescaped below.
        Resposta = Envelope(
            QStringLiteral("soap"), QString::fromLatin1(c.acao).mid(1) + QStringLiteral("Result"),
            RetornoSincrono(QString::fromLatin1(c.retorno),
                            Protocolo(chave, c.cStat, QStringLiteral("Motivo &amp; cia"),
                                      QStringLiteral("abc=")),
                            c.cStat));
        TCTeRecepcao &recepcao = RecepcaoDoComponente(cte, QStringLiteral("1"));
        recepcao.Sincrono = false; // layout 4.00 sends synchronously all the same
        // 100 and 150 both count as authorised. The denial, 110, makes the call return false
        // although its protocol was read and recorded.
        EXPECT_EQ(recepcao.Executar(), c.cStat != 110) << recepcao.MensagemServico.toStdString();
        EXPECT_TRUE(recepcao.Sincrono);
        EXPECT_EQ(Urls.last(), QString::fromLatin1(c.url));
        EXPECT_TRUE(Acoes.last().endsWith(QString::fromLatin1(c.acao)))
            << Acoes.last().toStdString();
        EXPECT_FALSE(Enviados.last().contains(QStringLiteral("Header")));
        // The body is the signed document element, gzipped and Base64-encoded.
        EXPECT_EQ(
            QString::fromUtf8(DescompactarGzip(DecodificarBase64(recepcao.DadosMsg.toLatin1()))),
            documento);
        EXPECT_EQ(doc.CTe().procCTe.cStat, c.cStat);
        EXPECT_EQ(doc.CTe().procCTe.xMotivo, QStringLiteral("Motivo & cia"));
        // The log: the CT-e its protocol's status, the other kinds the answer's.
        const bool doProtocolo = c.modelo == TModeloCTe::moCTe;
        EXPECT_TRUE(Log.last().contains(
            QStringLiteral("Status Código: %1 \r\nStatus Descrição: %2 \r\n")
                .arg(c.cStat)
                .arg(doProtocolo ? QStringLiteral("Motivo & cia") : QStringLiteral("Processado"))))
            << Log.last().toStdString();
        EXPECT_EQ(doc.CTe().procCTe.nProt, QStringLiteral("1352600000") + chave.right(5));
        // The name is worked out the same way for the denied document, so that its absence from
        // the disk can be checked.
        const QString salvo = doc.CalcularNomeArquivoCompleto();
        if (*c.processado) {
            EXPECT_TRUE(doc.TextoXml().contains(QString::fromLatin1(c.processado)))
                << doc.TextoXml().toStdString();
            EXPECT_TRUE(doc.TextoXml().contains(QStringLiteral("<protCTe")));
            ASSERT_TRUE(QFile::exists(salvo)) << salvo.toStdString();
        } else {
            // The end of the text is compared, which allows for something placed before the
            // document element.
            EXPECT_TRUE(doc.TextoXml().endsWith(documento));
            EXPECT_FALSE(QFile::exists(salvo));
            EXPECT_EQ(recepcao.MensagemServico, QStringLiteral("Motivo & cia"));
        }
    }
}

// Before layout 4.00 each kind has its own service: the CT-e OS goes one at a time as text with
// the header, the GTV-e and a synchronous CT-e packed without it. The first document of the list
// decides the authority (its UF, the configured one when it has none) and the layout looked up.
TEST_F(ServicosCTe, RecepcaoPorModeloAntesDoLeiaute400)
{
    // These are the 3.00 keys. Those of SP go in under its heading, and the PR section is added at
    // the end, before the delegations, with its own batch address so that the URL shows which
    // authority was chosen.
    QStringList &params = cte.Configuracoes().WebServices().Params;
    params.insert(1, QStringLiteral("CTeRecepcaoOS_3.00=https://127.0.0.1:9/ws/os3"));
    params.insert(1, QStringLiteral("CTeRecepcaoGTVe_3.00=https://127.0.0.1:9/ws/gtve3"));
    params.insert(1, QStringLiteral("CTeRecepcaoSinc_3.00=https://127.0.0.1:9/ws/sinc3"));
    params.insert(1, QStringLiteral("CTeRecepcao_3.00=https://127.0.0.1:9/ws/lote3"));
    params << QStringLiteral("[CTe_PR_H]")
           << QStringLiteral("CTeRecepcao_3.00=https://127.0.0.1:9/ws/pr/lote3");
    DelegarAoCTe(params, {"CTeOS", "GTVe"});
    cte.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    // cUF decides the section: 35 is SP, 41 is PR, and 0 falls back to the configured SP. The last
    // two columns tell how the message travels. In these cases a message with the header goes as
    // text and one without it goes packed.
    const struct
    {
        TModeloCTe modelo;
        int mod;
        bool sincrono;
        int cUF; // of the document
        const char *raiz, *url, *acao;
        bool cabecalho, compactado;
    } casos[] = {
        {TModeloCTe::moCTeOS, 67, false, 35, "CTeOS", "https://127.0.0.1:9/ws/os3",
         "/CteRecepcaoOS/cteOSRecepcao", true, false},
        {TModeloCTe::moGTVe, 64, false, 35, "GTVe", "https://127.0.0.1:9/ws/gtve3",
         "/CTeRecepcaoGTVe/cteRecepcaoGTVe", false, true},
        {TModeloCTe::moCTe, 57, true, 0, "CTe", "https://127.0.0.1:9/ws/sinc3",
         "/CteRecepcaoSinc/cteRecepcaoSinc", false, true},
        {TModeloCTe::moCTe, 57, false, 41, "CTe", "https://127.0.0.1:9/ws/pr/lote3",
         "/CteRecepcao/cteRecepcaoLote", true, false},
    };
    int n = 0;
    for (const auto &c : casos) {
        SCOPED_TRACE(c.url);
        cte.Configuracoes().Geral().SetModeloDF(c.modelo);
        cte.Conhecimentos().Clear();
        const QString chave = Chave(c.mod, ++n);
        const QString documento =
            DocumentoAssinado(QString::fromLatin1(c.raiz), chave, QStringLiteral("abc="));
        Conhecimento &doc = AdicionarDocumento(cte.Conhecimentos(), chave, documento);
        doc.CTe().ide.cUF = c.cUF;
        Resposta = RespostaAutorizada(chave, QStringLiteral("abc="));
        TCTeRecepcao &recepcao = RecepcaoDoComponente(cte, QStringLiteral("3"));
        recepcao.Sincrono = c.sincrono;
        // The return value is not looked at. The canned answer is that of a synchronous CT-e,
        // while the last case sends a batch: what this loop checks is the request.
        recepcao.Executar();
        ASSERT_FALSE(Urls.isEmpty());
        EXPECT_EQ(Urls.last(), QString::fromLatin1(c.url));
        EXPECT_TRUE(Acoes.last().endsWith(QString::fromLatin1(c.acao)))
            << Acoes.last().toStdString();
        EXPECT_EQ(Enviados.last().contains(QStringLiteral("<cteCabecMsg")), c.cabecalho);
        if (c.cabecalho) {
            // The header carries the state of the document, and for the one without a state the
            // configured 35.
            EXPECT_TRUE(
                Enviados.last().contains(QStringLiteral("<cUF>%1</cUF>").arg(c.cUF ? c.cUF : 35)));
        }
        if (c.compactado) {
            EXPECT_EQ(QString::fromUtf8(
                          DescompactarGzip(DecodificarBase64(recepcao.DadosMsg.toLatin1()))),
                      documento);
        } else {
            EXPECT_TRUE(recepcao.DadosMsg.contains(documento));
        }
        EXPECT_EQ(recepcao.VersaoDocumento, TVersaoCTe::ve300);
        // Every one-document kind is synchronous: its protocol applied at once.
        EXPECT_EQ(recepcao.Sincrono, c.sincrono || c.modelo != TModeloCTe::moCTe);
        if (recepcao.Sincrono) {
            EXPECT_EQ(doc.CTe().procCTe.cStat, 100);
        }
    }
    // So the component does not poll a receipt after a GTV-e sent as a batch.
    const int antes = Enviados.size();
    cte.Configuracoes().Geral().SetModeloDF(TModeloCTe::moGTVe);
    cte.Conhecimentos().Clear();
    cte.Conhecimentos().Add()->DefinirTextoXml(
        DocumentoAssinado(QStringLiteral("GTVe"), Chave(64, 8), QStringLiteral("abc=")));
    EXPECT_TRUE(cte.WebServices().EnviarLote(QStringLiteral("4"), false));
    // Exactly one more request: a receipt query would have made it two.
    EXPECT_EQ(Enviados.size(), antes + 1);

    // One CT-e OS at a time in every layout.
    cte.Configuracoes().Geral().SetModeloDF(TModeloCTe::moCTeOS);
    // Added to a list that still holds the GTV-e, so the list has two documents and passes the
    // limit of one.
    cte.Conhecimentos().Add()->DefinirTextoXml(
        DocumentoAssinado(QStringLiteral("CTeOS"), Chave(67, 9), QStringLiteral("abc=")));
    const int enviados = Enviados.size();
    // A second service on the same component: it works on the component's document list and
    // settings but has its own result fields.
    TCTeRecepcao recepcao(cte);
    recepcao.Clear();
    EXPECT_FALSE(recepcao.Executar());
    EXPECT_EQ(recepcao.MensagemServico,
              QStringLiteral("ERRO: Conjunto de CT-e OS transmitidos (máximo de 1 CT-e OS) "
                             "excedido. Quantidade atual: 2"));
    EXPECT_EQ(Enviados.size(), enviados);

    // A first document of another environment stops the call before anything is sent, in the
    // receipt query too.
    cte.Conhecimentos().Clear();
    Conhecimento &producao = *cte.Conhecimentos().Add();
    producao.DefinirTextoXml(
        DocumentoAssinado(QStringLiteral("CTeOS"), Chave(67, 9), QStringLiteral("abc=")));
    // The document says production while the component is configured for the test environment. The
    // comparison uses the document's data, so the field is set here and not in the text.
    producao.CTe().ide.tpAmb = TFisTipoAmbiente::taProducao;
    cte.OnGerarLog = nullptr;
    const QString ambiente = QStringLiteral("Ambiente do XML (tpAmb) é diferente do configurado no "
                                            "Componente (Configuracoes.WebServices.Ambiente)");
    // Both services share the check through their common base class, so one loop can run them with
    // the same expected message.
    for (TCTeWebService *servico : {static_cast<TCTeWebService *>(&recepcao),
                                    static_cast<TCTeWebService *>(&cte.WebServices().Recibo())}) {
        servico->Clear();
        EXPECT_EQ(MensagemDe<EFisCTeException>([&] { servico->Executar(); }), ambiente)
            << servico->ClassName().toStdString();
    }
    EXPECT_EQ(Enviados.size(), enviados);
}

TEST_F(ServicosCTe, RecepcaoSincronaComDigestDivergenteNaoAplicaOProtocolo)
{
    EnderecosRecepcao();
    const QString chave = Chave(57, 7);
    Conhecimento &doc =
        AdicionarDocumento(cte.Conhecimentos(), chave,
                           DocumentoAssinado(QStringLiteral("CTe"), chave, QStringLiteral("abc=")));
    // The document was signed with "abc=" and the protocol says "outro=": the authority's answer
    // is an authorisation, but for a different content.
    Resposta = RespostaAutorizada(chave, QStringLiteral("outro="));
    const QString erro =
        QStringLiteral("DigestValue do documento ") + chave + QStringLiteral(" não confere.");
    TCTeRecepcao recepcao(cte);
    recepcao.Clear();
    // The log handler takes it: false, with the text.
    EXPECT_FALSE(recepcao.Executar());
    EXPECT_EQ(recepcao.MensagemServico, erro);
    cte.OnGerarLog = nullptr;
    // Cleared before the second call, so the message compared is the one this call raises and not
    // what the first left behind.
    recepcao.Clear();
    EXPECT_EQ(MensagemDe<EFisCTeException>([&] { recepcao.Executar(); }), erro);
    // The protocol must leave no trace in the data or in the text: a document joined to a protocol
    // with another digest would look authorised.
    EXPECT_EQ(doc.CTe().procCTe.cStat, 0);
    EXPECT_FALSE(doc.TextoXml().contains(QStringLiteral("cteProc")));
}

TEST_F(ServicosCTe, RecepcaoRecusaMaisDeUmDocumentoNoLeiaute400)
{
    EnderecosRecepcao();
    // Two documents with different keys are enough to pass the limit of one. The text alone is
    // given, since the refusal comes before any answer could be applied to them.
    for (int i = 0; i < 2; ++i)
        cte.Conhecimentos().Add()->DefinirTextoXml(
            DocumentoAssinado(QStringLiteral("CTe"), Chave(57, i), QStringLiteral("abc=")));
    TCTeRecepcao recepcao(cte);
    recepcao.Clear();
    // The log handler takes the message: still nothing is sent.
    EXPECT_FALSE(recepcao.Executar());
    EXPECT_EQ(recepcao.MensagemServico,
              QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. "
                             "Quantidade atual: 2"));
    EXPECT_TRUE(Enviados.isEmpty());
}

// An authorised document that cannot be saved: the protocol stays applied, the service returns
// false with the failure, also when the log handler took it.
TEST_F(ServicosCTe, RecepcaoComFalhaAoSalvar)
{
    EnderecosRecepcao();
    // An ordinary file takes the name that the save folder needs as its parent, so "bloqueio/docs"
    // cannot be created, whatever the user's rights are.
    QFile bloqueio(pasta.filePath(QStringLiteral("bloqueio")));
    ASSERT_TRUE(bloqueio.open(QIODevice::WriteOnly));
    bloqueio.close();
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Arquivos().Salvar = true;
    conf.Arquivos().SetPathSalvar(pasta.filePath(QStringLiteral("bloqueio/docs")));
    const QString chave = Chave(57, 3);
    Conhecimento &doc =
        AdicionarDocumento(cte.Conhecimentos(), chave,
                           DocumentoAssinado(QStringLiteral("CTe"), chave, QStringLiteral("abc=")));
    Resposta = RespostaAutorizada(chave, QStringLiteral("abc="));
    TCTeRecepcao recepcao(cte);
    recepcao.Clear();
    EXPECT_FALSE(recepcao.Executar());
    EXPECT_TRUE(
        recepcao.MensagemServico.startsWith(QStringLiteral("Não foi possível criar a pasta")))
        << recepcao.MensagemServico.toStdString();
    // The authority has already authorised the document, so a disk failure must not undo that. The
    // caller still has the complete text in memory and can save it elsewhere.
    EXPECT_EQ(doc.CTe().procCTe.cStat, 100);
    EXPECT_TRUE(doc.TextoXml().contains(QStringLiteral("<cteProc")));
}

// A message over 500 Kbytes is not sent, also when the log handler takes the refusal.
TEST_F(ServicosCTe, RecepcaoRecusaMensagemAcimaDe500Kbytes)
{
    EnderecosRecepcao();
    // Layout 3.00 sends the batch as plain text. In 4.00 the document would be gzipped, and a long
    // run of one letter shrinks to very little and would stay under the limit.
    cte.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    // The digest alone has 520 x 1024 = 532480 characters, so with the markup around it the
    // message is a little over 520 Kbytes.
    const QString grande = DocumentoAssinado(QStringLiteral("CTe"), Chave(57, 1),
                                             QString(520 * 1024, QLatin1Char('A')));
    cte.Conhecimentos().Add()->DefinirTextoXml(grande);
    TCTeRecepcao recepcao(cte);
    recepcao.Clear();
    recepcao.Lote = QStringLiteral("1");
    EXPECT_FALSE(recepcao.Executar());
    // The comparison stops after "52": the exact size depends on the length of the markup. The
    // unit at the end is checked separately.
    EXPECT_TRUE(recepcao.MensagemServico.startsWith(
        QStringLiteral("Tamanho do XML de Dados superior a 500 Kbytes. Tamanho atual: 52")))
        << recepcao.MensagemServico.toStdString();
    EXPECT_TRUE(recepcao.MensagemServico.endsWith(QStringLiteral(" Kbytes")));
    EXPECT_TRUE(Enviados.isEmpty());
}

// A 3.00 batch of three: one enviCTe, the receipt polled while it is processed, then one
// authorised, one denied and one whose digest differs. The other two are applied before the
// mismatch is raised, naming that key alone.
TEST_F(ServicosCTe, LoteNoLeiaute300ConsultaOReciboEAplicaOsProtocolos)
{
    EnderecosRecepcao();
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    conf.Arquivos().Salvar = true;
    conf.Arquivos().SalvarApenasCTeProcessados = true;
    // The interval is the pause between two queries, and the attempts leave room for the one
    // answer of 105 that is given here.
    conf.WebServices().SetIntervaloTentativas(1000);
    conf.WebServices().SetTentativas(5);
    QStringList chaves;
    QString documentos;
    for (int i = 0; i < 3; ++i) {
        chaves << Chave(57, i + 1);
        const QString d =
            DocumentoAssinado(QStringLiteral("CTe"), chaves.last(), QStringLiteral("d%1=").arg(i));
        Conhecimento &doc = AdicionarDocumento(cte.Conhecimentos(), chaves.last(), d);
        doc.CTe().ide.nCT = i + 1;
        // The texts are joined in the order of the list, because the batch must contain them in
        // that order and unchanged.
        documentos += d;
    }
    int consultas = 0;
    // One function plays both services and tells them apart by the action. The first query gets
    // 105, still processing, and the second 104 with the protocols. It captures local variables by
    // reference, so it can serve this test alone.
    Responder = [&](const QString &acao) {
        if (acao.endsWith(QStringLiteral("/cteRecepcaoLote")))
            return Envelope(QStringLiteral("soap"), QStringLiteral("cteRecepcaoLoteResult"),
                            kRetornoLote);
        ++consultas;
        if (consultas < 2)
            return Envelope(QStringLiteral("soap"), QStringLiteral("cteRetRecepcaoResult"),
                            RetornoRecibo(105, QString()));
        // The documents were given the digests "d0=", "d1=" and "d2=". The first two protocols
        // agree with theirs, the third says "outro=". The mismatch is in the last one, after a
        // protocol that authorises and one that denies.
        return Envelope(
            QStringLiteral("soap"), QStringLiteral("cteRetRecepcaoResult"),
            RetornoRecibo(104, Protocolo(chaves[0], 100, QStringLiteral("Autorizado &amp; ok"),
                                         QStringLiteral("d0=")) +
                                   Protocolo(chaves[1], 110, QStringLiteral("Uso Denegado"),
                                             QStringLiteral("d1=")) +
                                   Protocolo(chaves[2], 100, QStringLiteral("Autorizado"),
                                             QStringLiteral("outro="))));
    };
    QElapsedTimer relogio;
    relogio.start();
    // The batch number is given with blanks and appears as "7" in the idLote below. EnviarLote
    // raises even though the log handler takes the messages.
    EXPECT_EQ(
        MensagemDe<EFisCTeException>([&] { cte.WebServices().EnviarLote(QStringLiteral(" 7 ")); }),
        QStringLiteral("DigestValue do documento ") + chaves[2] + QStringLiteral(" não confere."));
    EXPECT_GE(relogio.elapsed(), 1000); // one pause between the two queries
    EXPECT_EQ(consultas, 2);
    // One batch and two receipt queries.
    EXPECT_EQ(Enviados.size(), 3);
    TCTeRecepcao &recepcao = static_cast<TCTeRecepcao &>(*cte.WebServices().Recepcao());
    EXPECT_FALSE(recepcao.Sincrono);
    EXPECT_EQ(recepcao.Recibo, QStringLiteral("351000000000042"));
    EXPECT_EQ(recepcao.DadosMsg, QStringLiteral("<enviCTe xmlns=\"%1\" versao=\"3.00\"><idLote>7"
                                                "</idLote>")
                                         .arg(kNsCTe) +
                                     documentos + QStringLiteral("</enviCTe>"));
    EXPECT_TRUE(Enviados.last().contains(QStringLiteral("<nRec>351000000000042</nRec>")));

    TConhecimentos &lista = cte.Conhecimentos();
    EXPECT_EQ(lista.Items(0)->CTe().procCTe.cStat, 100);
    EXPECT_EQ(lista.Items(0)->CTe().procCTe.xMotivo, QStringLiteral("Autorizado & ok"));
    EXPECT_TRUE(lista.Items(0)->TextoXml().contains(QStringLiteral("<cteProc")));
    EXPECT_TRUE(QFile::exists(lista.Items(0)->CalcularNomeArquivoCompleto()));
    // A denial is recorded in the data but does not join the text, and so there is no processed
    // document to save.
    EXPECT_EQ(lista.Items(1)->CTe().procCTe.cStat, 110);
    EXPECT_FALSE(lista.Items(1)->TextoXml().contains(QStringLiteral("cteProc")));
    EXPECT_FALSE(QFile::exists(lista.Items(1)->CalcularNomeArquivoCompleto()));
    // The third document stays as if no answer had come, though the answer did carry an
    // authorisation for its key.
    EXPECT_EQ(lista.Items(2)->CTe().procCTe.cStat, 0);

    // Queried again without the mismatch: the previous protocols are undone first, the ones
    // answered applied again, and the documents not authorised listed.
    Responder = [&](const QString &) {
        return Envelope(QStringLiteral("soap"), QStringLiteral("cteRetRecepcaoResult"),
                        RetornoRecibo(104, Protocolo(chaves[1], 110, QStringLiteral("Uso Denegado"),
                                                     QStringLiteral("d1="))));
    };
    TCTeRetRecepcao &ret = static_cast<TCTeRetRecepcao &>(*cte.WebServices().RetRecepcao());
    ret.Clear();
    // It is Clear that undoes the protocols: the status is zero already, before any new query. A
    // caller must not clear this service and still expect the earlier results in the list.
    EXPECT_EQ(lista.Items(0)->CTe().procCTe.cStat, 0);
    ret.Recibo = QStringLiteral("351000000000042");
    // The only protocol in this answer is a denial, so the result is false. In
    // LoteComConsultaDoRecibo two documents of three are authorised and the sending returns true.
    EXPECT_FALSE(ret.Executar());
    // Each line shows the nCT, the status and the reason. Documents 1 and 3 have no protocol in
    // this answer and appear with 0 and no reason. The list follows the reason directly, without a
    // separator.
    EXPECT_EQ(ret.MensagemServico, QStringLiteral("Uso DenegadoConhecimento(s) não confirmados:\r\n"
                                                  "1->0-\r\n2->110-Uso Denegado\r\n3->0-\r\n"));
}

// A batch that stays in processing: Tentativas + 1 queries, the pauses between them, false;
// the window's timers keep firing meanwhile.
TEST_F(ServicosCTe, ReciboQueContinuaEmProcessamento)
{
    EnderecosRecepcao();
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    // Two attempts with 1000 ms between them give three queries and two pauses, so at least 2000
    // ms. The upper bound of 4000 catches pauses too many.
    conf.WebServices().SetTentativas(2);
    conf.WebServices().SetIntervaloTentativas(1000);
    Resposta = Envelope(QStringLiteral("soap"), QStringLiteral("cteRetRecepcaoResult"),
                        RetornoRecibo(105, QString()));
    TCTeRetRecepcao ret(cte);
    ret.Clear();
    ret.Recibo = QStringLiteral("351000000000042");
    // Counts the ticks of a 50 ms timer. They can happen just if the wait runs the event loop: in
    // 2000 ms there is room for about 40, and 20 are asked for. A wait that slept would leave the
    // count near zero.
    int batidas = 0;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++batidas; });
    timer.start();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(ret.Executar());
    const qint64 decorrido = relogio.elapsed();
    timer.stop();
    EXPECT_EQ(Enviados.size(), 3);
    EXPECT_GE(decorrido, 2000);
    EXPECT_LT(decorrido, 4000);
    EXPECT_GE(batidas, 20);
    EXPECT_EQ(ret.cStat, 105);
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);

    // A wait can be interrupted: false at once, and said so.
    conf.WebServices().AguardarConsultaRet = 60000;
    // The timer can fire because the wait keeps the event loop running. It needs no second thread,
    // and the five seconds allowed are far below the minute configured.
    QTimer::singleShot(100, [&] { ret.Interromper(); });
    relogio.restart();
    ret.Clear();
    EXPECT_FALSE(ret.Executar());
    EXPECT_LT(relogio.elapsed(), 5000);
    EXPECT_EQ(ret.MensagemServico, QStringLiteral("Consulta do recibo interrompida."));
}

// The receipt's answer as elements or as escaped text inside the result: either way an "&amp;"
// in a reason reads as "&".
TEST_F(ServicosCTe, ReciboLidoComoRecebido)
{
    EnderecosRecepcao();
    cte.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    cte.Configuracoes().Geral().Salvar = true;
    const QString resposta = RetornoRecibo(
        104, Protocolo(Chave(57, 1), 100, QStringLiteral("A &amp; B"), QStringLiteral("x=")));
    // toHtmlEscaped turns "<" into "&lt;" and "&amp;" into "&amp;amp;". The reader must undo
    // exactly one level to get the XML back and leave the other to the parser. One level more
    // would give a bare "&" and break the parse.
    for (const QString &conteudo : {resposta, resposta.toHtmlEscaped()}) {
        SCOPED_TRACE(conteudo.left(20).toStdString());
        Resposta =
            Envelope(QStringLiteral("soap"), QStringLiteral("cteRetRecepcaoResult"), conteudo);
        TCTeRecibo &recibo = cte.WebServices().Recibo();
        recibo.Clear();
        recibo.Recibo = QStringLiteral("351000000000042");
        ASSERT_TRUE(recibo.Executar()) << recibo.MensagemServico.toStdString();
        // Fatal on purpose: the next line takes the first item, which must exist.
        ASSERT_EQ(recibo.Resposta().ProtDFe.Count(), 1);
        EXPECT_EQ(recibo.Resposta().ProtDFe.GetItem(0)->xMotivo, QStringLiteral("A & B"));
        EXPECT_TRUE(Enviados.last().contains(
            QStringLiteral("<consReciCTe xmlns=\"%1\" versao=\"3.00\"><tpAmb>2</tpAmb>"
                           "<nRec>351000000000042</nRec></consReciCTe>")
                .arg(kNsCTe)))
            << Enviados.last().toStdString();
    }
    // The single query names its files by the time, the poller by the receipt.
    EXPECT_EQ(ComFim(Arquivos(), "-ped-rec.xml").size(), 2) << Arquivos().join(u' ').toStdString();
    TCTeRetRecepcao &ret = static_cast<TCTeRetRecepcao &>(*cte.WebServices().RetRecepcao());
    ret.Clear();
    // The receipt has blanks around it, and the file name below must not. The list holds no
    // document here, so the result of the call is not checked, just the name of the file.
    ret.Recibo = QStringLiteral(" 351000000000042 ");
    ret.Executar();
    EXPECT_TRUE(Arquivos().contains(QStringLiteral("351000000000042-ped-rec.xml")))
        << Arquivos().join(u' ').toStdString();
}

// Against the mock over TLS: each kind sent synchronously, its answer's root read and its
// protocol applied; a denial recorded with the text left signed; a digest that differs refused.
TEST_F(ServicosCTeFisco, RecepcaoSincronaDeCadaModelo)
{
    // The served functions read these rules when a request arrives, since the cases below fill
    // them after the registration. The object must therefore stay alive for as long as requests
    // can come.
    TRegrasRecepcaoCTe regras;
    TConfiguracoesCTe &conf = cte.Configuracoes();
    const struct
    {
        TModeloCTe modelo;
        int mod;
        const char *raiz, *caminho, *servico;
    } modelos[] = {
        {TModeloCTe::moCTe, 57, "CTe", "/ws/CTeRecepcaoSincV4", "CTeRecepcaoSinc"},
        {TModeloCTe::moCTeOS, 67, "CTeOS", "/ws/CTeRecepcaoOSV4", "CTeRecepcaoOS"},
        {TModeloCTe::moGTVe, 64, "GTVe", "/ws/CTeRecepcaoGTVeV4", "CTeRecepcaoGTVe"},
        {TModeloCTe::moCTeSimp, 57, "CTeSimp", "/ws/CTeRecepcaoSimpV4", "CTeRecepcaoSimp"},
    };
    for (const auto &m : modelos)
        Servir(m.servico, m.caminho, ServicoRecepcaoSincronaCTe(regras));
    DelegarAoCTe(conf.WebServices().Params, {"CTeOS", "GTVe", "CTeSimp"});
    // Each of the four kinds is authorised once. Then come a denial and a digest that is not the
    // document's, both with the plain CT-e. An empty text leaves the mock's own reason or the
    // digest it finds in the document.
    const struct
    {
        int modelo; // index in modelos
        int cStat;
        const char *motivo; // as the authority writes it; empty: its default
        const char *digest; // the authority's; empty: the document's
        bool resultado;
    } casos[] = {
        {0, 100, "", "", true},  {1, 100, "", "", true},
        {2, 150, "", "", true},  {3, 100, "Autorizado &amp; conferido", "", true},
        {0, 110, "", "", false}, {0, 100, "", "outro=", false},
    };
    int n = 0;
    for (const auto &c : casos) {
        const auto &m = modelos[c.modelo];
        SCOPED_TRACE(std::string(m.raiz) + " " + std::to_string(c.cStat) + " " + c.digest);
        conf.Geral().SetModeloDF(m.modelo);
        cte.Conhecimentos().Clear();
        const QString chave = Chave(m.mod, ++n);
        const QString documento =
            DocumentoAssinado(QLatin1String(m.raiz), chave, QStringLiteral("dg%1=").arg(n));
        Conhecimento &doc = AdicionarDocumento(cte.Conhecimentos(), chave, documento);
        // The rules go by key, and every case has a new one, so what an earlier case set does not
        // reach this document.
        regras.StatusPorChave[chave] = c.cStat;
        if (*c.motivo)
            regras.MotivoPorChave[chave] = QString::fromUtf8(c.motivo);
        if (*c.digest)
            regras.DigestPorChave[chave] = QString::fromLatin1(c.digest);

        TCTeRecepcao &recepcao = RecepcaoDoComponente(cte, QStringLiteral("1"));
        if (*c.digest) {
            // The handler of this fixture does not take the message, so the mismatch comes out as
            // an exception.
            EXPECT_THROW(recepcao.Executar(), EFisCTeException);
        } else {
            EXPECT_EQ(recepcao.Executar(), c.resultado) << recepcao.MensagemServico.toStdString();
        }
        const TTaxAuthorityMock::TRequisicaoSoap &r = fisco.RequisicoesSoap.last();
        EXPECT_EQ(r.Caminho, QByteArray(m.caminho));
        EXPECT_TRUE(r.CUF.isEmpty()); // no header
        // The mock keeps the document as it read it from the request, and it must be equal to the
        // signed text that was given to the list.
        EXPECT_EQ(regras.Documentos.last(), documento);
        const TProcCTe &proc = doc.CTe().procCTe;
        if (*c.digest) {
            EXPECT_EQ(recepcao.MensagemServico, QStringLiteral("DigestValue do documento ") +
                                                    chave + QStringLiteral(" não confere."));
            EXPECT_EQ(proc.cStat, 0);
            // The checks that follow are for a protocol that was applied, which here must not have
            // happened.
            continue;
        }
        EXPECT_EQ(proc.cStat, c.cStat);
        EXPECT_EQ(proc.chCTe, chave);
        EXPECT_FALSE(proc.nProt.isEmpty());
        if (*c.motivo) {
            EXPECT_EQ(proc.xMotivo, QStringLiteral("Autorizado & conferido"));
        }
        // For the denied case the data has the status, but the text must not contain the protocol.
        // That is the same split as for the result, so one value serves both checks.
        EXPECT_EQ(doc.TextoXml().contains(QStringLiteral("<protCTe")), c.resultado);
    }
}

// A CT-e OS in layout 3.00 over TLS: the element as text with the header, answered with its
// protocol at once.
TEST_F(ServicosCTeFisco, CTeOSNoLeiaute300)
{
    TRegrasRecepcaoCTe regras;
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    conf.Geral().SetModeloDF(TModeloCTe::moCTeOS);
    Servir("CTeRecepcaoOS_3.00", "/ws/CteRecepcaoOS", ServicoRecepcaoSincronaCTe(regras));
    DelegarAoCTe(conf.WebServices().Params, {"CTeOS"});
    const QString chave = Chave(67, 1);
    Conhecimento &doc = AdicionarDocumento(
        cte.Conhecimentos(), chave,
        DocumentoAssinado(QStringLiteral("CTeOS"), chave, QStringLiteral("os=")));
    // No synchronous sending is asked for. The CT-e OS is sent that way regardless, which is why a
    // single request is expected and no receipt query follows.
    ASSERT_TRUE(cte.WebServices().EnviarLote(QStringLiteral("1")));
    ASSERT_EQ(fisco.RequisicoesSoap.size(), 1);
    const TTaxAuthorityMock::TRequisicaoSoap &r = fisco.RequisicoesSoap.last();
    // In this layout the element travels as plain text and the header is present, the opposite of
    // what the 4.00 kinds do.
    EXPECT_FALSE(r.Zipado);
    EXPECT_EQ(r.CUF, QStringLiteral("35"));
    EXPECT_EQ(r.VersaoDados, QStringLiteral("3.00"));
    EXPECT_TRUE(r.Acao.endsWith("/CteRecepcaoOS/cteOSRecepcao")) << r.Acao.toStdString();
    ASSERT_EQ(regras.Documentos.size(), 1);
    EXPECT_TRUE(regras.Documentos.last().contains(QStringLiteral("Id=\"CTe") + chave));
    EXPECT_EQ(doc.CTe().procCTe.cStat, 100);
    EXPECT_TRUE(doc.TextoXml().contains(QStringLiteral("<cteOSProc")));
}

// A 3.00 batch against the mock over TLS: one enviCTe, the receipt answered 105 then 104 with a
// slow authority; the window's timer keeps firing during the wait and the protocols are applied.
TEST_F(ServicosCTeFisco, LoteComConsultaDoRecibo)
{
    TRegrasRecepcaoCTe regras;
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    conf.WebServices().SetTentativas(3);
    // Both services share the same rules object: the batch service receives the documents and the
    // receipt service answers for them.
    Servir("CTeRecepcao_3.00", "/ws/CteRecepcao", ServicoRecepcaoLoteCTe(regras));
    Servir("CTeRetRecepcao_3.00", "/ws/CteRetRecepcao", ServicoRetRecepcaoCTe(regras));
    QStringList chaves;
    for (int i = 1; i <= 3; ++i) {
        chaves << Chave(57, i);
        Conhecimento &doc = AdicionarDocumento(
            cte.Conhecimentos(), chaves.last(),
            DocumentoAssinado(QStringLiteral("CTe"), chaves.last(), QStringLiteral("d%1=").arg(i)));
        doc.CTe().ide.nCT = i;
    }
    regras.StatusPorChave[chaves[1]] = 110;
    regras.MotivoPorChave[chaves[2]] = QStringLiteral("Autorizado &amp; conferido");
    // Each answer takes 200 ms, so the wait includes time spent in the exchanges and not just the
    // pause between queries.
    fisco.AtrasoMs = 200;
    int batidas = 0;
    QTimer timer;
    timer.setInterval(50);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++batidas; });
    timer.start();
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_TRUE(cte.WebServices().EnviarLote(QStringLiteral("9")));
    timer.stop();
    EXPECT_GE(relogio.elapsed(), 1000);
    // The pause of one second alone has room for 20 ticks of 50 ms. Asking for 15 leaves a margin
    // for a busy machine.
    EXPECT_GE(batidas, 15); // the second-long pause and the answers kept the loop running
    // The batch, the query answered 105 and the query answered 104.
    ASSERT_EQ(fisco.RequisicoesSoap.size(), 3);
    EXPECT_EQ(regras.Documentos.size(), 3);
    TConhecimentos &lista = cte.Conhecimentos();
    EXPECT_EQ(lista.Items(0)->CTe().procCTe.cStat, 100);
    EXPECT_TRUE(lista.Items(0)->TextoXml().contains(QStringLiteral("<cteProc")));
    EXPECT_EQ(lista.Items(1)->CTe().procCTe.cStat, 110);
    EXPECT_FALSE(lista.Items(1)->TextoXml().contains(QStringLiteral("<cteProc")));
    EXPECT_EQ(lista.Items(2)->CTe().procCTe.xMotivo, QStringLiteral("Autorizado & conferido"));
    EXPECT_TRUE(lista.Items(2)->TextoXml().contains(QStringLiteral("<cteProc")));
    // The sending returned true, since documents were authorised, but the message must still tell
    // which one was not. A caller that looks at the result alone would miss the denial.
    EXPECT_TRUE(cte.WebServices().RetRecepcao()->MensagemServico.contains(
        QStringLiteral("Conhecimento(s) não confirmados:\r\n2->110-Uso Denegado\r\n")));
    // One enviCTe with the batch number; its receipt kept and queried.
    const QString recibo = cte.WebServices().Recepcao()->GetRecibo();
    EXPECT_EQ(recibo.size(), 15);
    EXPECT_TRUE(fisco.RequisicoesSoap[0].Dados.startsWith(
        QStringLiteral("<enviCTe xmlns=\"%1\" versao=\"3.00\"><idLote>9</idLote><CTe ")
            .arg(kNsCTe)))
        << fisco.RequisicoesSoap[0].Dados.toStdString();
    // The third request is the last query, and it must carry the receipt that the sending kept.
    EXPECT_TRUE(fisco.RequisicoesSoap[2].Dados.contains(QStringLiteral("<nRec>") + recibo));

    // Sent again, saved, with the authority's digest of the middle document differing: the other
    // two are applied and saved, and the failure names that key alone.
    fisco.AtrasoMs = 0;
    conf.Arquivos().Salvar = true;
    // With no status left in the rules the three documents are authorised this time, including the
    // one denied before. The different digest then applies to that same document.
    regras.StatusPorChave.clear();
    regras.DigestPorChave[chaves[1]] = QStringLiteral("outro=");
    // A copy of the first document's protocol number, so that the comparison below is made with
    // the old value and not with the one written by the new sending.
    const auto chaveAnterior = lista.Items(0)->CTe().procCTe.nProt;
    // The first and third texts now contain the protocol of the first sending. They are replaced
    // by the signed element, with the same digests "d1=" to "d3=" as before.
    for (int i = 0; i < 3; ++i) {
        lista.Items(i)->DefinirTextoXml(
            DocumentoAssinado(QStringLiteral("CTe"), chaves[i], QStringLiteral("d%1=").arg(i + 1)));
    }
    EXPECT_EQ(
        MensagemDe<EFisCTeException>([&] { cte.WebServices().EnviarLote(QStringLiteral("10")); }),
        QStringLiteral("DigestValue do documento ") + chaves[1] + QStringLiteral(" não confere."));
    for (int i : {0, 2}) {
        EXPECT_EQ(lista.Items(i)->CTe().procCTe.cStat, 100);
        EXPECT_NE(lista.Items(i)->CTe().procCTe.nProt, chaveAnterior);
        EXPECT_TRUE(QFile::exists(lista.Items(i)->CalcularNomeArquivoCompleto())) << i;
    }
    // It was 110 after the first sending. Zero shows that the old protocol was undone and the new
    // one not applied.
    EXPECT_EQ(lista.Items(1)->CTe().procCTe.cStat, 0);
    EXPECT_FALSE(QFile::exists(lista.Items(1)->CalcularNomeArquivoCompleto()));
}

// A batch that never leaves processing, over TLS: Tentativas 5 makes six receipt queries, the
// sending fails with the authority's reason, and the wait is the first pause plus five pauses of
// max(1000, IntervaloTentativas) ms (an interval of 500 counts as 1000).
TEST_F(ServicosCTeFisco, ReciboQueNaoSaiDoProcessamento)
{
    TRegrasRecepcaoCTe regras;
    // Far more than the queries this test makes, so the receipt answers 105 every time.
    regras.PollsEmProcessamento = 1000;
    TConfiguracoesCTe &conf = cte.Configuracoes();
    conf.Geral().SetVersaoDF(TVersaoCTe::ve300);
    conf.WebServices().SetTentativas(5);
    conf.WebServices().SetIntervaloTentativas(500);
    conf.WebServices().AguardarConsultaRet = 300;
    Servir("CTeRecepcao_3.00", "/ws/CteRecepcao", ServicoRecepcaoLoteCTe(regras));
    Servir("CTeRetRecepcao_3.00", "/ws/CteRetRecepcao", ServicoRetRecepcaoCTe(regras));
    Conhecimento &doc = AdicionarDocumento(
        cte.Conhecimentos(), Chave(57, 1),
        DocumentoAssinado(QStringLiteral("CTe"), Chave(57, 1), QStringLiteral("d1=")));

    // The two services are called one after the other instead of through EnviarLote, so that the
    // clock below measures the receipt queries without the sending of the batch.
    TCTeRecepcao &recepcao = RecepcaoDoComponente(cte, QStringLiteral("5"));
    ASSERT_TRUE(recepcao.Executar()) << recepcao.MensagemServico.toStdString();
    TCTeRetRecepcao &ret = static_cast<TCTeRetRecepcao &>(*cte.WebServices().RetRecepcao());
    ret.Clear();
    // Set after Clear, and taken from the sending service: this is the step that EnviarLote does
    // when it chains the two.
    ret.Recibo = recepcao.Recibo;
    QElapsedTimer relogio;
    relogio.start();
    EXPECT_FALSE(ret.Executar());
    const qint64 decorrido = relogio.elapsed();
    int consultas = 0;
    for (const auto &r : fisco.RequisicoesSoap)
        consultas += r.Caminho == "/ws/CteRetRecepcao";
    EXPECT_EQ(consultas, 6);
    EXPECT_EQ(ret.cStat, 105);
    EXPECT_EQ(ret.MensagemServico, QStringLiteral("Lote em processamento"));
    EXPECT_EQ(doc.CTe().procCTe.cStat, 0);
    // 300 + 5 x 1000 ms of pauses, and six exchanges with the mock on top (slow on a loaded
    // machine: the bound only catches a pause too many).
    EXPECT_GE(decorrido, 5300);
    EXPECT_LT(decorrido, 5300 + 4500);
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);

    // Through the component (Tentativas 1: two queries), the reason raised.
    fisco.RequisicoesSoap.clear();
    conf.WebServices().SetTentativas(1);
    conf.WebServices().AguardarConsultaRet = 0;
    EXPECT_EQ(MensagemDe([&] { cte.WebServices().EnviarLote(QStringLiteral("6")); }),
              QStringLiteral("Lote em processamento"));
    // One attempt means two queries, which with the batch makes three requests.
    ASSERT_EQ(fisco.RequisicoesSoap.size(), 3); // the batch and Tentativas + 1 queries
}

// The signed road CT-e of the test kit, against the mock over TLS with SalvarApenasCTeProcessados
// on: rejected, it is left signed and unsaved; authorised, it is saved as a cteProc that the
// document list reads back and that validates against our schemas.
TEST_F(ServicosCTeFisco, CteProcSalvoEValido)
{
    TRegrasRecepcaoCTe regras;
    TConfiguracoesCTe &conf = cte.Configuracoes();
    Servir("CTeRecepcaoSinc_4.00", "/ws/CTeRecepcaoSincV4", ServicoRecepcaoSincronaCTe(regras));
    conf.Arquivos().Salvar = true;
    conf.Arquivos().SalvarApenasCTeProcessados = true;
    Conhecimento &doc = *cte.Conhecimentos().Add();
    // This document is filled in completely, unlike the short texts used elsewhere, because at the
    // end it has to pass the schemas.
    PrepararCTeRodoviario400(doc.CTe());
    const QString assinado = EscreverCTeAssinado(doc.CTe());
    // The key is read after signing. Its length is checked at once because it is the key of the
    // rules below, and a wrong one would leave the mock answering with its default.
    const QString chave = doc.ChaveNumerica();
    ASSERT_EQ(chave.size(), 44);
    const QString arquivo = doc.CalcularNomeArquivoCompleto();

    doc.DefinirTextoXml(assinado);
    regras.StatusPorChave[chave] = 539;
    const QString rejeicao = MensagemDe([&] { cte.WebServices().EnviarLote(QStringLiteral("1")); });
    EXPECT_TRUE(rejeicao.startsWith(QStringLiteral("Rejeicao"))) << rejeicao.toStdString();
    // The rejection is recorded with its status but brings no protocol number. The text stays as
    // it was signed, which is what allows the same document to be sent again below.
    EXPECT_EQ(doc.CTe().procCTe.cStat, 539);
    EXPECT_TRUE(doc.CTe().procCTe.nProt.isEmpty());
    EXPECT_FALSE(doc.TextoXml().contains(QStringLiteral("cteProc")));
    EXPECT_FALSE(QFile::exists(arquivo)) << arquivo.toStdString();

    // The same key and the same text as before: just the authority's answer changes.
    regras.StatusPorChave[chave] = 100;
    ASSERT_TRUE(cte.WebServices().EnviarLote(QStringLiteral("2")));
    ASSERT_TRUE(QFile::exists(arquivo)) << arquivo.toStdString();

    // A second component reads the file, so nothing can come from the memory of the one that sent
    // it. It needs its own schema folder and XML library for the validation.
    TFisCTe leitura;
    leitura.Configuracoes().Arquivos().SetPathSchemas(PastaSchemasCTeTeste());
    leitura.Configuracoes().Geral().SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    ASSERT_TRUE(leitura.Conhecimentos().LoadFromFile(arquivo));
    ASSERT_EQ(leitura.Conhecimentos().Count(), 1);
    Conhecimento &lido = *leitura.Conhecimentos().Items(0);
    EXPECT_TRUE(lido.TextoXml().contains(QStringLiteral("<cteProc")));
    EXPECT_EQ(lido.CTe().procCTe.cStat, 100);
    EXPECT_EQ(lido.CTe().procCTe.nProt, doc.CTe().procCTe.nProt);
    static const QRegularExpression digest(QStringLiteral("<DigestValue>([^<]+)</DigestValue>"));
    // The digest of the protocol must be the one in the signed text, taken from there by the
    // expression. This ties the saved protocol to this very document.
    EXPECT_EQ(lido.CTe().procCTe.digVal, digest.match(assinado).captured(1));
    EXPECT_EQ(lido.CTe().ide.nCT, doc.CTe().ide.nCT);
    EXPECT_NO_THROW(lido.Validar()) << lido.MensagemValidacaoCompleta.toStdString();
}

// An answer past the client's limit (64 MiB) is refused whole: the document keeps its signed
// text and no protocol, nothing is saved, and the failure names the limit. (The client reads up
// to the limit before it stops: about a second on a quiet machine.)
TEST_F(ServicosCTeFisco, RespostaAcimaDoLimite)
{
    TRegrasRecepcaoCTe regras;
    // One byte over the limit is the smallest answer that has to be refused. The limit is 64 x
    // 1024 x 1024 = 67108864, the number that the message shows.
    regras.TamanhoMinimoResposta = TDFeSSLHttpCurl::LimiteResposta + 1;
    TConfiguracoesCTe &conf = cte.Configuracoes();
    // Replaces the short limit of the fixture. Moving this much data could take longer than that,
    // and the test would then see a timeout and not the refusal by size.
    conf.WebServices().SetTimeOut(120000);
    conf.Arquivos().Salvar = true;
    Servir("CTeRecepcaoSinc_4.00", "/ws/CTeRecepcaoSincV4", ServicoRecepcaoSincronaCTe(regras));
    const QString chave = Chave(57, 1);
    const QString documento = DocumentoAssinado(QStringLiteral("CTe"), chave, QStringLiteral("d="));
    Conhecimento &doc = AdicionarDocumento(cte.Conhecimentos(), chave, documento);
    const QString erro = MensagemDe([&] { cte.WebServices().EnviarLote(QStringLiteral("1")); });
    EXPECT_TRUE(erro.contains(QStringLiteral("excede o limite de 67108864 bytes")))
        << erro.toStdString();
    // From the authority's side the document has been received, although the client has no
    // protocol for it. A caller must not read this failure as a document that was not delivered.
    EXPECT_EQ(regras.Documentos.size(), 1); // it was sent, and the authority answered
    EXPECT_EQ(doc.CTe().procCTe.cStat, 0);
    EXPECT_TRUE(doc.CTe().procCTe.nProt.isEmpty());
    EXPECT_TRUE(doc.TextoXml().endsWith(documento));
    EXPECT_TRUE(Arquivos().filter(QStringLiteral("-cte.xml")).isEmpty());
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);
}
