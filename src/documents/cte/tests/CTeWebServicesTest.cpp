// The CT-e services frame: the status service's envelope by layout, its reading, log and files,
// the status events of a call, the generic sender and the batch sending's chain. Replies come
// canned through the component's transmission event.

#include "documents/cte/webservices/CTeWebServices.h"
#include "documents/core/FisDFeException.h"
#include "platform/files/Compactacao.h"
#include "testsupport/TaxAuthorityMock.h"
#include "testsupport/TestPki.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace fiscte;

namespace {

const QString kNsCTe = QStringLiteral("http://www.portalfiscal.inf.br/cte");

QString Envelope(const QString &prefixo, const QString &resultado, const QString &conteudo)
{
    return QStringLiteral("<%1:Envelope xmlns:%1=\"http://www.w3.org/2003/05/soap-envelope\">"
                          "<%1:Body><%2 xmlns=\"http://www.portalfiscal.inf.br/cte/wsdl/X\">%3"
                          "</%2></%1:Body></%1:Envelope>")
        .arg(prefixo, resultado, conteudo);
}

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
    return arquivos.filter(QRegularExpression(QStringLiteral("^\\d{14}(-\\d+)?") +
                                              QRegularExpression::escape(QLatin1String(fim)) +
                                              u'$'));
}

class ServicosCTe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TConfiguracoesCTe &conf = cte.Configuracoes();
        conf.WebServices().Params = QStringList{
            QStringLiteral("[CTe_SP_H]"),
            QStringLiteral("CTeStatusServico_4.00=https://127.0.0.1:9/ws/status4"),
            QStringLiteral("CTeStatusServico_3.00=https://127.0.0.1:9/ws/status3"),
            QStringLiteral("[CTe_RS_H]"),
            QStringLiteral("CTeStatusServico_4.00="),
        };
        conf.WebServices().SetUF(QStringLiteral("SP"));
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.Arquivos().SetPathSalvar(pasta.path());
        // The lookup consults the schema folder for the version; none of its schemas matter.
        QDir(pasta.path()).mkdir(QStringLiteral("schemas"));
        QFile vazio(pasta.filePath(QStringLiteral("schemas/outro_v1.00.xsd")));
        vazio.open(QIODevice::WriteOnly);
        conf.Arquivos().SetPathSchemas(pasta.filePath(QStringLiteral("schemas")));
        conf.Arquivos().Salvar = false;
        conf.Geral().Salvar = false;
        cte.OnTransmit = [this](const QString &dados, const QString &url, const QString &acao,
                                const QString &, QString &resposta, int &http, int &erro) {
            Enviados.append(dados);
            Urls.append(url);
            Acoes.append(acao);
            resposta = Resposta;
            http = 200;
            erro = 0;
        };
        cte.OnGerarLog = [this](const QString &linha, bool &tratado) {
            Log.append(linha);
            tratado = true;
        };
        cte.OnStatusChange = [this](QObject *) { Estados.append(cte.Status()); };
    }

    // The sending services' addresses in the São Paulo test section.
    void EnderecosRecepcao()
    {
        QStringList &params = cte.Configuracoes().WebServices().Params;
        params.insert(1, QStringLiteral("CTeRecepcaoSinc_4.00=https://127.0.0.1:9/ws/sinc"));
        params.insert(1, QStringLiteral("CTeRecepcaoOS_4.00=https://127.0.0.1:9/ws/os"));
        params.insert(1, QStringLiteral("CTeRecepcaoGTVe_4.00=https://127.0.0.1:9/ws/gtve"));
        params.insert(1, QStringLiteral("CTeRecepcaoSimp_4.00=https://127.0.0.1:9/ws/simp"));
        params.insert(1, QStringLiteral("CTeRecepcao_3.00=https://127.0.0.1:9/ws/lote"));
        // The other models delegate to the CT-e section of the state, as in the built-in table.
        for (const char *modelo : {"CTeOS", "GTVe", "CTeSimp"})
            params << QStringLiteral("[%1_SP_H]").arg(QLatin1String(modelo))
                   << QStringLiteral("Usar=CTe_SP_H");
    }

    QStringList Arquivos() const { return QDir(pasta.path()).entryList(QDir::Files); }

    QTemporaryDir pasta;
    TFisCTe cte;
    QString Resposta;
    QStringList Enviados, Urls, Acoes, Log;
    QList<TStatusCTe> Estados;
};

TEST_F(ServicosCTe, StatusPorLeiaute)
{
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
        EXPECT_TRUE(envelope.contains(QStringLiteral("<soap12:Body><cteDadosMsg xmlns=\"") +
                                      status.NamespaceServico + QStringLiteral("\">") +
                                      QString::fromLatin1(c.dados)))
            << envelope.toStdString();
        if (*c.cabecalho) {
            EXPECT_TRUE(envelope.contains(QString::fromLatin1(c.cabecalho)))
                << envelope.toStdString();
        } else {
            EXPECT_FALSE(envelope.contains(QStringLiteral("Header"))) << envelope.toStdString();
        }
    }
    // The reply's "Cte" spelling is read as the CT-e root.
    EXPECT_EQ(status.cStat, 107);
    EXPECT_EQ(status.cUF, 35);
    EXPECT_EQ(status.TMed, 3);
    EXPECT_EQ(status.verAplic, QStringLiteral("SP-CTe-4"));
    EXPECT_EQ(status.MensagemServico, QStringLiteral("Servico em Operacao\r\nObs"));
    EXPECT_EQ(cte.Configuracoes().WebServices().AguardarConsultaRet, 3000u);
    EXPECT_TRUE(Log.contains(
        QStringLiteral("Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SP-CTe-4 \r\n"
                       "Status Código: 107\r\nStatus Descrição: Servico em Operacao\r\nUF: SP\r\n"
                       "Recebimento: %1\r\nTempo Médio: 3\r\nRetorno: \r\nObservação: Obs\r\n")
            .arg(status.dhRecbto.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")))))
        << Log.join(u'|').toStdString();
    EXPECT_TRUE(Log.contains(QStringLiteral("Inicio TCTeStatusServico")));

    // 113 (contingency announced) is also a service in operation; another status is not.
    for (const auto &[cStat, resultado] : {std::pair{113, true}, std::pair{108, false}}) {
        Resposta = Envelope(QStringLiteral("env"), QStringLiteral("cteStatusServicoCTResult"),
                            RetStatus(QStringLiteral("retConsStatServCTe"), cStat, 1));
        EXPECT_EQ(status.Executar(), resultado) << cStat;
        EXPECT_EQ(status.cStat, cStat);
    }

    // One status event per change, and the component idle after each call.
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);
    ASSERT_EQ(Estados.size(), 8);
    for (int i = 0; i < Estados.size(); ++i)
        EXPECT_EQ(Estados[i], i % 2 ? TStatusCTe::scInativo : TStatusCTe::scStatusServico);
}

TEST_F(ServicosCTe, StatusArquivosSalvos)
{
    Resposta = Envelope(QStringLiteral("soap"), QStringLiteral("cteStatusServicoCTResult"),
                        RetStatus(QStringLiteral("retConsStatServCTe"), 107, 1));
    TCTeStatusServico &status = cte.WebServices().StatusServico();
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
    cte.Configuracoes().WebServices().Salvar = true;
    ASSERT_TRUE(status.Executar());
    ASSERT_TRUE(status.Executar());
    arquivos = Arquivos();
    ASSERT_EQ(arquivos.size(), 8) << arquivos.join(u' ').toStdString();
    for (const char *fim : {"-ped-sta.xml", "-sta.xml", "-ped-sta-soap.xml", "-sta-soap.xml"})
        EXPECT_EQ(ComFim(arquivos, fim).size(), 2) << fim;
    // Within one second, the second call's files carry the "-2" prefix.
    if (arquivos.first().left(14) == arquivos.last().left(14)) {
        EXPECT_EQ(arquivos.filter(QRegularExpression(QStringLiteral("^\\d{14}-2-"))).size(), 4);
    }
    QFile resposta(pasta.filePath(ComFim(arquivos, "-sta-soap.xml").first()));
    ASSERT_TRUE(resposta.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(resposta.readAll()).contains(QStringLiteral("cteStatusServicoCTResult")));
}

TEST_F(ServicosCTe, StatusFalhas)
{
    TCTeStatusServico &status = cte.WebServices().StatusServico();
    cte.OnGerarLog = nullptr;
    const auto mensagem = [&]() -> QString {
        try {
            status.Executar();
        } catch (const EFisDFeException &e) {
            return e.Message();
        }
        return QStringLiteral("(sem erro)");
    };

    // A reply with a DOCTYPE is refused as a whole: no result is read.
    Resposta = QStringLiteral("<!DOCTYPE x [<!ENTITY e \"107\">]>") +
               Envelope(QStringLiteral("soap"), QStringLiteral("cteStatusServicoCTResult"),
                        RetStatus(QStringLiteral("retConsStatServCTe"), 107, 1));
    EXPECT_EQ(
        mensagem().toStdString(),
        (QStringLiteral("Erro ao obter resposta do webservice.\r\n") + Resposta).toStdString());
    EXPECT_EQ(status.cStat, 0);

    // A state whose section offers no address: the lookup says so before the frame's own
    // check ("URL não definida para: ...") could.
    cte.Configuracoes().WebServices().SetUF(QStringLiteral("RS"));
    EXPECT_EQ(mensagem(),
              QStringLiteral("URL para o serviço \"CTeStatusServico\" não encontrada na "
                             "sessão \"CTe_RS_H\" no arquivo \"FisCTeServicos\""));
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);
}

TEST_F(ServicosCTe, TabelaPadraoSemEnderecos)
{
    // The built-in table: every model, state and environment reaches its authorizer's section,
    // which holds the keys but no address.
    cte.Configuracoes().WebServices().Params.clear();
    cte.OnGerarLog = nullptr;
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
        try {
            status.Executar();
            ADD_FAILURE();
        } catch (const EFisDFeException &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("URL para o serviço \"CTeStatusServico\" não "
                                                  "encontrada na sessão \"%1\" no arquivo "
                                                  "\"FisCTeServicos\"")
                                       .arg(QLatin1String(c.secao)));
        }
        EXPECT_TRUE(Enviados.isEmpty());
        EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);
    }
}

TEST_F(ServicosCTe, EnvioWebServiceLeBodyDeQualquerPrefixo)
{
    TCTeEnvioWebService &envio = cte.WebServices().EnvioWebService();
    envio.DadosEnvio = QStringLiteral("<consSitCTe xmlns=\"http://www.portalfiscal.inf.br/cte\" "
                                      "versao=\"4.00\"><tpAmb>2</tpAmb></consSitCTe>");
    envio.URLEnvio = QStringLiteral("https://127.0.0.1:9/ws/sit");
    envio.SoapAction = QStringLiteral("http://www.portalfiscal.inf.br/cte/wsdl/CTeConsultaV4");
    // The frame's header stays, whatever the layout, carrying the message's own version.
    for (const QString &prefixo : {QStringLiteral("soap12"), QStringLiteral("env")}) {
        SCOPED_TRACE(prefixo.toStdString());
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
    try {
        envio.Executar();
        ADD_FAILURE();
    } catch (const EFisDFeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("URL não definida para: TCTeEnvioWebService"));
    }
}

// The status service against the tax-authority mock over TLS with the test client certificate.
class ServicosCTeFisco : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        const TTestPki &pki = PkiTeste();
        TConfiguracoesCTe &conf = cte.Configuracoes();
        conf.Geral().SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
        conf.Geral().SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
        conf.Certificados().SetArquivoPFX(pki.Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
        conf.WebServices().SetUF(QStringLiteral("SP"));
        conf.WebServices().SetAmbiente(TFisTipoAmbiente::taHomologacao);
        conf.WebServices().SetTimeOut(2000);
        conf.WebServices().Params = QStringList{
            QStringLiteral("[CTe_SP_H]"),
            QStringLiteral("CTeStatusServico_4.00=") +
                fisco.Url(QStringLiteral("/ws/CTeStatusServicoV4")),
            QStringLiteral("CTeStatusServico_3.00=") +
                fisco.Url(QStringLiteral("/ws/CteStatusServico")),
        };
        conf.Arquivos().SetPathSalvar(pasta.filePath(QStringLiteral("Docs")));
        QDir(pasta.path()).mkdir(QStringLiteral("schemas"));
        QFile vazio(pasta.filePath(QStringLiteral("schemas/outro_v1.00.xsd")));
        vazio.open(QIODevice::WriteOnly);
        conf.Arquivos().SetPathSchemas(pasta.filePath(QStringLiteral("schemas")));
        cte.SSL().SetPastaCA(pki.PastaCA);
        cte.OnGerarLog = [this](const QString &linha, bool &) { Log.append(linha); };
        // The CT-e message schemas are in no package: requests are checked as texts.
        for (const QByteArray caminho : {"/ws/CTeStatusServicoV4", "/ws/CteStatusServico"})
            fisco.RegistrarServicoSoap(caminho, QString(), TTaxAuthorityMock::ServicoStatus());
    }

    QStringList Arquivos() const
    {
        return QDir(pasta.filePath(QStringLiteral("Docs"))).entryList(QDir::Files, QDir::Name);
    }

    QTemporaryDir pasta;
    TTaxAuthorityMock fisco;
    TFisCTe cte;
    QStringList Log;
};

TEST_F(ServicosCTeFisco, StatusPorLeiaute)
{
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
        conf.WebServices().AguardarConsultaRet = 0;
        ASSERT_TRUE(status.Executar()) << status.MensagemServico.toStdString();
        ASSERT_FALSE(fisco.RequisicoesSoap.isEmpty());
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
    const auto mensagem = [&]() -> QString {
        try {
            status.Executar();
        } catch (const EFisDFeException &e) {
            return e.Message();
        }
        return QStringLiteral("(sem erro)");
    };

    fisco.Modo = TTaxAuthorityMock::TModo::Silencio;
    QElapsedTimer relogio;
    relogio.start();
    const QString silencio = mensagem();
    EXPECT_TRUE(silencio.startsWith(QStringLiteral("Connection Time Out\r\nSem resposta de ")))
        << silencio.toStdString();
    EXPECT_TRUE(silencio.endsWith(QStringLiteral(" em 2 s."))) << silencio.toStdString();
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_EQ(cte.Status(), TStatusCTe::scInativo);

    fisco.Modo = TTaxAuthorityMock::TModo::Normal;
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
        Recibos.append(Recibo);
        MensagemServico = QStringLiteral("Rejeicao: recibo");
        return Resultado;
    }
};

TEST_F(ServicosCTe, EnviarLoteEncadeiaORecibo)
{
    TWebServices &ws = cte.WebServices();
    cte.OnGerarLog = nullptr;
    try {
        ws.EnviarLote(QStringLiteral("1"));
        ADD_FAILURE();
    } catch (const EFisDFeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Função ainda não disponível: TCTeRecepcao"));
    }

    auto recepcao = std::make_unique<TRecepcaoTeste>(cte);
    auto retRecepcao = std::make_unique<TRetRecepcaoTeste>(cte);
    TRecepcaoTeste &env = *recepcao;
    TRetRecepcaoTeste &ret = *retRecepcao;
    ws.DefinirRecepcao(std::move(recepcao), std::move(retRecepcao));

    const struct
    {
        const char *nome;
        bool sincrono;
        const char *recibo;
        int cStat;
        int consultas;
    } casos[] = {
        {"sincrono com protocolo", true, "", 100, 0},
        {"sincrono com recibo de outro status", true, "351000000000001", 104, 0},
        {"sincrono respondido como lote", true, " 351000000000002 ", 103, 1},
        {"assincrono", false, "351000000000003", 103, 1},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nome);
        ret.Recibos.clear();
        env.ReciboResposta = QString::fromLatin1(c.recibo);
        env.cStatResposta = c.cStat;
        ASSERT_TRUE(ws.EnviarLote(QStringLiteral("42"), c.sincrono));
        EXPECT_EQ(env.Lote, QStringLiteral("42"));
        ASSERT_EQ(ret.Recibos.size(), c.consultas);
        if (c.consultas) {
            EXPECT_EQ(ret.Recibos.first(), QString::fromLatin1(c.recibo).trimmed());
        }
    }

    // The CT-e OS never polls; false results raise the service's message.
    ret.Recibos.clear();
    env.ReciboResposta = QStringLiteral("351000000000004");
    env.cStatResposta = 103;
    ASSERT_TRUE(ws.EnviarLoteOS(QStringLiteral("43")));
    EXPECT_TRUE(ret.Recibos.isEmpty());
    EXPECT_EQ(env.Lote, QStringLiteral("43"));

    const auto mensagem = [&](auto chamada) -> QString {
        try {
            chamada();
        } catch (const EFisDFeException &e) {
            return e.Message();
        }
        return QString();
    };
    ret.Resultado = false;
    EXPECT_EQ(mensagem([&] { ws.EnviarLote(QStringLiteral("44")); }),
              QStringLiteral("Rejeicao: recibo"));
    env.Resultado = false;
    EXPECT_EQ(mensagem([&] { ws.EnviarLote(QStringLiteral("45")); }),
              QStringLiteral("Rejeicao: lote recusado"));
    EXPECT_EQ(mensagem([&] { ws.EnviarLoteOS(QStringLiteral("46")); }),
              QStringLiteral("Rejeicao: lote recusado"));
}

} // namespace

// The sending service ---------------------------------------------------------------------------

namespace {

const QString kChaveEnvio = QStringLiteral("35260112345678000195570010000000011000000010");

QString DocumentoAssinado(const QString &raiz, const QString &chave, const QString &digest)
{
    return QStringLiteral("<%1 xmlns=\"%2\"><infCte Id=\"CTe%3\" versao=\"4.00\"/>"
                          "<Signature xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo>"
                          "<Reference><DigestValue>%4</DigestValue></Reference></SignedInfo>"
                          "</Signature></%1>")
        .arg(raiz, kNsCTe, chave, digest);
}

QString RetornoSincrono(const QString &raiz, int cStat, const QString &xMotivo)
{
    return QStringLiteral("<%1 xmlns=\"%2\" versao=\"4.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                          "<verAplic>SP-CTe</verAplic><cStat>%3</cStat><xMotivo>%4</xMotivo>"
                          "<protCTe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP-CTe"
                          "</verAplic><chCTe>%5</chCTe><dhRecbto>2026-01-15T10:00:00-03:00"
                          "</dhRecbto><nProt>135260000000001</nProt><digVal>abc=</digVal>"
                          "<cStat>%3</cStat><xMotivo>%4</xMotivo></infProt></protCTe></%1>")
        .arg(raiz, kNsCTe, QString::number(cStat), xMotivo, kChaveEnvio);
}

} // namespace

TEST_F(ServicosCTe, RecepcaoSincronaCompactaODocumentoELeOProtocolo)
{
    EnderecosRecepcao();
    const struct
    {
        TModeloCTe modelo;
        const char *raiz;
        const char *retorno;
        const char *url;
        const char *acao;
        int cStat;
        bool resultado;
    } casos[] = {
        {TModeloCTe::moCTe, "CTe", "retCTe", "https://127.0.0.1:9/ws/sinc", "/cteRecepcao", 100,
         true},
        {TModeloCTe::moCTeOS, "CTeOS", "retCTeOS", "https://127.0.0.1:9/ws/os", "/cteRecepcaoOS",
         100, true},
        {TModeloCTe::moGTVe, "GTVe", "retGTVe", "https://127.0.0.1:9/ws/gtve", "/cteRecepcaoGTVe",
         150, true},
        {TModeloCTe::moCTeSimp, "CTeSimp", "retCTeSimp", "https://127.0.0.1:9/ws/simp",
         "/cteRecepcaoSimp", 110, false},
    };
    TCTeRecepcao recepcao(cte);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.raiz);
        cte.Configuracoes().Geral().SetModeloDF(c.modelo);
        cte.Conhecimentos().Clear();
        const QString documento =
            DocumentoAssinado(QString::fromLatin1(c.raiz), kChaveEnvio, QStringLiteral("abc="));
        cte.Conhecimentos().Add()->DefinirTextoXml(documento);
        Resposta = Envelope(QStringLiteral("soap"),
                            QString::fromLatin1(c.acao).mid(1) + QStringLiteral("Result"),
                            RetornoSincrono(QString::fromLatin1(c.retorno), c.cStat,
                                            QStringLiteral("Autorizado o uso do CT-e")));
        recepcao.Clear();
        recepcao.Lote = QStringLiteral("1");
        recepcao.Sincrono = false; // layout 4.00 sends synchronously all the same
        EXPECT_EQ(recepcao.Executar(), c.resultado) << recepcao.MensagemServico.toStdString();
        EXPECT_TRUE(recepcao.Sincrono);
        EXPECT_EQ(Urls.last(), QString::fromLatin1(c.url));
        EXPECT_TRUE(Acoes.last().endsWith(QString::fromLatin1(c.acao)))
            << Acoes.last().toStdString();
        EXPECT_FALSE(Enviados.last().contains(QStringLiteral("Header")));
        // The body is the signed document element, gzipped and Base64-encoded.
        EXPECT_EQ(
            QString::fromUtf8(DescompactarGzip(DecodificarBase64(recepcao.DadosMsg.toLatin1()))),
            documento);
        const TCTe &modelo = cte.Conhecimentos().Items(0)->CTe();
        EXPECT_EQ(modelo.procCTe.cStat, c.cStat);
        EXPECT_EQ(modelo.procCTe.nProt, QStringLiteral("135260000000001"));
        EXPECT_EQ(modelo.procCTe.chCTe, kChaveEnvio);
        EXPECT_TRUE(modelo.procCTe.XMLProt.startsWith(QStringLiteral("<protCTe")));
    }
}

TEST_F(ServicosCTe, RecepcaoRecusaMaisDeUmDocumentoNoLeiaute400)
{
    EnderecosRecepcao();
    for (int i = 0; i < 2; ++i)
        cte.Conhecimentos().Add()->DefinirTextoXml(
            DocumentoAssinado(QStringLiteral("CTe"), kChaveEnvio, QStringLiteral("abc=")));
    TCTeRecepcao recepcao(cte);
    recepcao.Clear();
    // The log handler takes the message: still nothing is sent.
    EXPECT_FALSE(recepcao.Executar());
    EXPECT_EQ(recepcao.MensagemServico,
              QStringLiteral("ERRO: Conjunto de CT-e transmitidos (máximo de 1 CT-e) excedido. "
                             "Quantidade atual: 2"));
    EXPECT_TRUE(Enviados.isEmpty());
}

TEST_F(ServicosCTe, RecepcaoEmLoteNoLeiaute300GuardaORecibo)
{
    EnderecosRecepcao();
    cte.Configuracoes().Geral().SetVersaoDF(TVersaoCTe::ve300);
    QString documentos;
    for (int i = 0; i < 3; ++i) {
        const QString d = DocumentoAssinado(QStringLiteral("CTe"), kChaveEnvio, QString::number(i));
        cte.Conhecimentos().Add()->DefinirTextoXml(d);
        documentos += d;
    }
    Resposta = Envelope(
        QStringLiteral("soap"), QStringLiteral("cteRecepcaoLoteResult"),
        QStringLiteral("<retEnviCte xmlns=\"%1\" versao=\"3.00\"><tpAmb>2</tpAmb><cUF>35</cUF>"
                       "<verAplic>SP</verAplic><cStat>103</cStat><xMotivo>Lote recebido com "
                       "sucesso</xMotivo><infRec><nRec>351000000000042</nRec><dhRecbto>"
                       "2026-01-15T10:00:00-03:00</dhRecbto><tMed>1</tMed></infRec></retEnviCte>")
            .arg(kNsCTe));
    TCTeRecepcao recepcao(cte);
    recepcao.Clear();
    recepcao.Lote = QStringLiteral(" 7 ");
    ASSERT_TRUE(recepcao.Executar()) << recepcao.MensagemServico.toStdString();
    EXPECT_FALSE(recepcao.Sincrono);
    EXPECT_EQ(recepcao.Recibo, QStringLiteral("351000000000042"));
    EXPECT_EQ(recepcao.DadosMsg, QStringLiteral("<enviCTe xmlns=\"%1\" versao=\"3.00\"><idLote>7"
                                                "</idLote>")
                                         .arg(kNsCTe) +
                                     documentos + QStringLiteral("</enviCTe>"));
}
