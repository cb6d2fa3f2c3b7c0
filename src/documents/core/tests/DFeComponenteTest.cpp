/*
 * Exercises TFisDFe through its public calls: looking up service addresses in an INI-style table,
 * writing XML files, finding schema files by version, reporting errors through the log hook and
 * sending mail. The fixture gives each test its own temporary folder as ORVALEK_HOME, hands the
 * table over in Params and prepares a schema folder, so lookups run on known data without touching
 * the network. Refusals are checked by their text, which MensagemDe takes from what a lambda
 * raises. Two kinds of state matter for the order of calls: the schema list is cached per folder,
 * and version arguments are both input and output.
 */
#include "documents/core/FisDFe.h"
#include "documents/core/tests/MensagemExcecaoDFe.h"
#include "testsupport/TestServers.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Gives a marker text for a file that cannot be opened, so a missing file is told apart from an
// empty one and shows up in the failed comparison.
QByteArray Ler(const QString &arquivo)
{
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<ausente>");
}

// The folder must already exist, since QFile does not create it, and earlier content is replaced.
// The ASSERT leaves this helper alone: a test that calls it goes on running after the failure. The
// default content will do where just the file name matters, as in the schema searches.
void Criar(const QString &arquivo, const QByteArray &dados = "<xs:schema/>")
{
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(dados);
}

// A section is model, state and environment: _H answers taHomologacao and _P answers taProducao. A
// key is the service with an optional version. "Usar" sends the lookup to another section, and
// here NFe_AA_H and NFe_BB_H send it to each other. WSDL and SoapAction name further sections in
// which the same service key is read.
const char *const kTabela = R"(; tabela de teste
[NFe_SP_H]
NfeStatusServico_4.00=https://sp.teste/status4
NfeAutorizacao_3.10=https://sp.teste/autorizacao310
NfeInutilizacao_4.00=
NfeInutilizacao_3.10=https://sp.teste/inutilizacao310
NfeConsultaCadastro_3.10=https://sp.teste/cadastro310
NfeConsultaCadastro_4.00=https://sp.teste/cadastro400
NfeConsultaCadastro=https://sp.teste/cadastro
NfeConsultaProtocolo_3.10=https://sp.teste/protocolo310
NfeConsultaProtocolo_4.00=https://sp.teste/protocolo400
WSDL=WSDL_V4
SoapAction=SOAP_V4
[NFe_SP_P]
NfeStatusServico_4.00=https://sp.teste/producao/status4
[NFe_RS_H]
Usar=NFe_SVRS_H
[NFe_SVRS_H]
NfeStatusServico_4.00=https://svrs.teste/status4
[NFe_AA_H]
Usar=NFe_BB_H
[NFe_BB_H]
Usar=NFe_AA_H
[WSDL_V4]
NfeStatusServico_4.00=https://sp.teste/status4?wsdl
[SOAP_V4]
NfeStatusServico_4.00=http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF
)";

// Ties one service to a schema name, so that enviNFe_v*.xsd files can decide the version of
// NfeAutorizacao. Other services get an empty name, and their version comes from the address
// table.
class TDFeComSchema : public TFisDFe
{
public:
    QString ObterNomeSchema(const QString &servico) const override
    {
        return servico.compare(QLatin1String("NfeAutorizacao"), Qt::CaseInsensitive) == 0
                   ? QStringLiteral("enviNFe")
                   : QString();
    }
};

// gtest builds a new fixture for each test, so cached schema lists and settings do not leak
// between tests. pasta is declared before dfe and is therefore destroyed after it: the folder
// outlives the component that uses it.
class DFeComponente : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // dfe is a member and already constructed at this point, so the Docs test below depends on
        // the home folder being read when it is needed and not in the constructor.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        TWebServicesConf &ws = dfe.Configuracoes().WebServicesConf();
        ws.NomeRecursoServicos = QStringLiteral("FisNFeServicos");
        // With Params filled, lookups use these lines, one string per line of the table. The
        // resource name set above then serves as the "file" named in the error messages.
        ws.Params = QString::fromUtf8(kTabela).split(u'\n');
        dfe.Configuracoes().ArquivosConf().SetPathSchemas(pasta.filePath(QStringLiteral("sch")));
        QDir(pasta.path()).mkpath(QStringLiteral("sch"));
        // LocalizarSchema raises when a folder holds no schema at all. This one belongs to another
        // service, so the folder is not empty and yet nothing matches enviNFe.
        Criar(pasta.filePath(QStringLiteral("sch/consCad_v2.00.xsd")));
    }

    QTemporaryDir pasta;
    TDFeComSchema dfe;
};

// Address table ---------------------------------------------------------------------------------

TEST_F(DFeComponente, AddressTableAnswersUrlAndVersionByItsRules)
{
    // pedida goes in and versao must come out. They differ when the table can only offer an older
    // version than the one asked.
    struct TCaso
    {
        const char *uf;
        TFisTipoAmbiente ambiente;
        const char *servico;
        double pedida;
        const char *url;
        double versao;
    };
    // A versioned key serves when its version is not above the one asked. For NfeAutorizacao at
    // 4.0 the key 3.10 qualifies, so versao drops to 3.10. For NfeConsultaCadastro at 3.0 both
    // 3.10 and 4.00 are too high, which leaves the key without a version, and 3.0 stands.
    const TCaso casos[] = {
        // the state delegates through "Usar"
        {"RS", TFisTipoAmbiente::taHomologacao, "NfeStatusServico", 4.0,
         "https://svrs.teste/status4", 4.0},
        {"SP", TFisTipoAmbiente::taProducao, "NfeStatusServico", 4.0,
         "https://sp.teste/producao/status4", 4.0},
        // 4.00 asked, only 3.10 listed
        {"SP", TFisTipoAmbiente::taHomologacao, "NfeAutorizacao", 4.0,
         "https://sp.teste/autorizacao310", 3.10},
        // a versioned key with an empty value is absent
        {"SP", TFisTipoAmbiente::taHomologacao, "NfeInutilizacao", 4.0,
         "https://sp.teste/inutilizacao310", 3.10},
        // below every versioned key: the plain key, the version asked kept
        {"SP", TFisTipoAmbiente::taHomologacao, "NfeConsultaCadastro", 3.0,
         "https://sp.teste/cadastro", 3.0},
        // keys without regard to case
        {"SP", TFisTipoAmbiente::taHomologacao, "NFESTATUSSERVICO", 4.0, "https://sp.teste/status4",
         4.0},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(std::string(c.uf) + " " + c.servico);
        // Passed by reference and overwritten with the version found, so each case needs its own
        // copy of the version asked.
        double versao = c.pedida;
        QString url;
        dfe.ObterURLEVersaoServico(QStringLiteral("NFe"), QString::fromLatin1(c.uf), c.ambiente,
                                   QString::fromLatin1(c.servico), versao, url);
        EXPECT_EQ(url, QString::fromLatin1(c.url));
        EXPECT_DOUBLE_EQ(versao, c.versao);
        // The two single-answer readers take the version asked and must agree with the combined
        // call, whichever rule picked the key.
        EXPECT_EQ(dfe.LerURLDeParams(QStringLiteral("NFe"), QString::fromLatin1(c.uf), c.ambiente,
                                     QString::fromLatin1(c.servico), c.pedida),
                  QString::fromLatin1(c.url));
        EXPECT_DOUBLE_EQ(dfe.LerVersaoDeParams(QStringLiteral("NFe"), QString::fromLatin1(c.uf),
                                               c.ambiente, QString::fromLatin1(c.servico),
                                               c.pedida),
                         c.versao);
    }

    // ObterServicoIni goes one step further: it reads the section names under WSDL and SoapAction
    // in NFe_SP_H and looks up NfeStatusServico_4.00 in WSDL_V4 and SOAP_V4.
    double versao = 4.0;
    QString url, wsdl, action;
    dfe.ObterServicoIni(QStringLiteral("NFe"), QStringLiteral("SP"),
                        TFisTipoAmbiente::taHomologacao, QStringLiteral("NfeStatusServico"), versao,
                        url, wsdl, action);
    EXPECT_EQ(wsdl, QStringLiteral("https://sp.teste/status4?wsdl"));
    EXPECT_EQ(action,
              QStringLiteral(
                  "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF"));
}

TEST_F(DFeComponente, AddressTableFailuresNameSectionServiceAndTable)
{
    // v is taken by value because the lookup writes the version found back into its argument. The
    // URL is dropped, as these calls are made for their messages.
    auto obter = [this](const char *modelo, const char *uf, const char *servico, double v) {
        QString url;
        dfe.ObterURLEVersaoServico(QString::fromLatin1(modelo), QString::fromLatin1(uf),
                                   TFisTipoAmbiente::taHomologacao, QString::fromLatin1(servico), v,
                                   url);
    };
    // NFe_AA_H leads to NFe_BB_H, which leads back. The lookup has to notice the repeated section
    // and raise, or it would follow "Usar" for ever.
    EXPECT_EQ(MensagemDe([&] { obter("NFe", "AA", "NfeStatusServico", 4.0); }),
              QStringLiteral("Redirecionamento circular detectado: Sessão \"NFe_AA_H\" no arquivo "
                             "\"FisNFeServicos\""));
    // An unlisted state is an error of its own: no other section is tried unless a "Usar" entry
    // names it.
    EXPECT_EQ(MensagemDe([&] { obter("NFe", "MG", "NfeStatusServico", 4.0); }),
              QStringLiteral("Sessão \"NFe_MG_H\", não encontrada no arquivo \"FisNFeServicos\""));
    // 3.00 asked, only 3.10 and 4.00 listed, no plain key and no "Usar"
    EXPECT_EQ(MensagemDe([&] { obter("NFe", "SP", "NfeConsultaProtocolo", 3.0); }),
              QStringLiteral("URL para o serviço \"NfeConsultaProtocolo\" não encontrada na sessão "
                             "\"NFe_SP_H\" no arquivo \"FisNFeServicos\""));
    // Both parts go into the section name. Left unchecked, an empty model would be reported as a
    // missing section with an odd name, so the message names the empty argument instead.
    EXPECT_EQ(MensagemDe([&] { obter("", "SP", "NfeStatusServico", 4.0); }),
              QStringLiteral("ModeloDFe não pode ser vazio"));
    EXPECT_EQ(MensagemDe([&] { obter("NFe", "", "NfeStatusServico", 4.0); }),
              QStringLiteral("UF não pode ser vazia"));
}

TEST_F(DFeComponente, VersionFromTheSchemaFolderWinsOverTheKeyFound)
{
    // Without this file the same request answers 3.10, as in the address table test. It has to be
    // created before the first lookup, because the folder's schema list is kept once read.
    Criar(pasta.filePath(QStringLiteral("sch/enviNFe_v4.00.xsd")));
    double versao = 4.0;
    QString url;
    dfe.ObterURLEVersaoServico(QStringLiteral("NFe"), QStringLiteral("SP"),
                               TFisTipoAmbiente::taHomologacao, QStringLiteral("NfeAutorizacao"),
                               versao, url);
    // The two answers come from different places: the URL still belongs to the 3.10 key, the one
    // key listed for this service, while the version is that of the schema file.
    EXPECT_EQ(url, QStringLiteral("https://sp.teste/autorizacao310"));
    EXPECT_DOUBLE_EQ(versao, 4.0);
}

// Checks the tables that come with the program. They load as text but define no section, so an
// installation without its own table gets a clear error and not a wrong address.
TEST(DFeTabelaServicos, BuiltInTablesHoldNoAddress)
{
    QTemporaryDir pasta;
    // An empty home folder keeps whatever a real one may contain out of this test.
    qputenv("ORVALEK_HOME", pasta.path().toUtf8());
    for (const char *recurso : {"FisServicos", "FisNFeServicos"}) {
        // A new component for each resource, so that lines loaded for the first name cannot answer
        // for the second.
        TFisDFe dfe;
        dfe.Configuracoes().WebServicesConf().NomeRecursoServicos = QString::fromLatin1(recurso);
        dfe.CarregarParams(false);
        // Params having lines shows that the resource was found. Without this check, a resource
        // that failed to load would also pass the test for no sections.
        EXPECT_FALSE(dfe.Configuracoes().WebServicesConf().Params.isEmpty()) << recurso;
        EXPECT_TRUE(dfe.TabelaServicos().ReadSections().isEmpty()) << recurso;
        EXPECT_EQ(MensagemDe([&] {
                      dfe.LerURLDeParams(QStringLiteral("NFe"), QStringLiteral("SP"),
                                         TFisTipoAmbiente::taProducao,
                                         QStringLiteral("NfeStatusServico"), 4.0);
                  }),
                  QStringLiteral("Sessão \"NFe_SP_P\", não encontrada no arquivo \"%1\"")
                      .arg(QString::fromLatin1(recurso)));
    }
}

// Files -----------------------------------------------------------------------------------------

TEST_F(DFeComponente, GravarArquivoXmlFolderMarkersAndDeclaration)
{
    // Put in front of content that brings no UTF-8 declaration of its own. Files are compared as
    // bytes, so the encoding is checked together with the text.
    const QByteArray decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
    // A bare name goes to PathSalvar (program folder + "Docs"); the markers are removed.
    EXPECT_TRUE(dfe.GravarArquivoXml(QStringLiteral("a.xml"), QStringLiteral("<a><-><->ç</a>")));
    EXPECT_EQ(Ler(pasta.filePath(QStringLiteral("Docs/a.xml"))), decl + "<a>" + "ç" + "</a>");

    struct TCaso
    {
        const char *conteudo;
        bool utf8;
        QByteArray esperado;
    };
    // The file is written in UTF-8, so a declaration that says so is kept as typed, lower case
    // included, while one naming ISO-8859-1 would contradict the bytes and is replaced. The flag
    // makes no difference for "é" without a declaration: both values give the same file.
    const TCaso casos[] = {
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?><b/>", false,
         "<?xml version=\"1.0\" encoding=\"utf-8\"?><b/>"},
        {"<b>é</b>", true, decl + "<b>é</b>"},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><b>é</b>", false, decl + "<b>é</b>"},
        {"<b>é</b>", false, decl + "<b>é</b>"},
    };
    // This folder does not exist yet; GravarArquivoXml has to create it, as it does for Docs and
    // x. Each case then overwrites the same b.xml.
    const QString outra = pasta.filePath(QStringLiteral("outra"));
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.conteudo);
        EXPECT_TRUE(dfe.GravarArquivoXml(QStringLiteral("b.xml"), QString::fromUtf8(c.conteudo),
                                         outra, c.utf8));
        EXPECT_EQ(Ler(outra + QStringLiteral("/b.xml")), c.esperado);
    }
    // The folder of the name wins over PathArquivo.
    EXPECT_TRUE(dfe.GravarArquivoXml(pasta.filePath(QStringLiteral("x/c.xml")),
                                     QStringLiteral("<c/>"), outra));
    EXPECT_TRUE(QFile::exists(pasta.filePath(QStringLiteral("x/c.xml"))));
}

TEST_F(DFeComponente, GravarArquivoXmlFailuresAreReportedAndLeaveNothingHalfWritten)
{
    QStringList log;
    // Captured by reference, so changing it later changes the handler's answer without installing
    // another handler.
    bool tratar = false;
    dfe.OnGerarLog = [&](const QString &linha, bool &tratado) {
        log.append(linha);
        tratado = tratar;
    };
    // The name ends in a slash, so it gives a folder and no file. This is refused before anything
    // is written.
    EXPECT_EQ(
        MensagemDe([&] { dfe.GravarArquivoXml(QStringLiteral("sub/"), QStringLiteral("<a/>")); }),
        QStringLiteral("Nome de arquivo não informado"));
    // value(0) yields an empty string when nothing was logged, so the test fails on the comparison
    // and does not stop on an index out of range.
    EXPECT_EQ(log.value(0), QStringLiteral("ERRO: Nome de arquivo não informado"));

    // A folder that cannot be made: a file stands in its way.
    const QString bloqueio = pasta.filePath(QStringLiteral("bloqueio"));
    // A plain file where a folder is needed makes creation fail for any user, which taking away
    // permissions would not do for an administrator.
    Criar(bloqueio, "arquivo");
    const QString msg = MensagemDe(
        [&] { dfe.GravarArquivoXml(bloqueio + QStringLiteral("/d.xml"), QStringLiteral("<d/>")); });
    // Only the start is compared, because what follows the line break is the cause.
    EXPECT_TRUE(msg.startsWith(QStringLiteral("Erro ao salvar.\r\n"))) << msg.toStdString();

    // Handled by the log: false, nothing raised; the file in the way untouched.
    tratar = true;
    // The handler's answer turns the exception into a return value, so callers that install a
    // handler must look at the result.
    EXPECT_FALSE(dfe.GravarArquivoXml(bloqueio + QStringLiteral("/d.xml"), QStringLiteral("<d/>")));
    EXPECT_EQ(Ler(bloqueio), "arquivo");

    // Replacing: the old file is whole until the new one is complete, no temporary left.
    const QString destino = pasta.filePath(QStringLiteral("r"));
    EXPECT_TRUE(dfe.GravarArquivoXml(QStringLiteral("e.xml"), QStringLiteral("<velho/>"), destino));
    EXPECT_TRUE(dfe.GravarArquivoXml(QStringLiteral("e.xml"), QStringLiteral("<novo/>"), destino));
    // An exact list of files: a temporary left beside e.xml would fail here even if e.xml itself
    // were right.
    EXPECT_EQ(QDir(destino).entryList(QDir::Files), QStringList{QStringLiteral("e.xml")});
    EXPECT_TRUE(Ler(destino + QStringLiteral("/e.xml")).endsWith("<novo/>"));
}

// Schemas ---------------------------------------------------------------------------------------

TEST_F(DFeComponente, LocalizarSchemaByVersionAndFolder)
{
    struct TCaso
    {
        QStringList arquivos;
        double pedida;
        const char *achado;
        double versao;
    };
    // Asked 4.0, a lone 3.10 file is accepted and versao falls to 3.10, but 4.01 lies above the
    // request, so the path is empty and versao 0.0. Asked 0.0, meaning no version, the file
    // without a suffix is found although a 4.00 one lies beside it.
    const TCaso casos[] = {
        {{"consStatServ_v3.10.xsd", "consStatServ_v4.00.xsd"}, 4.0, "consStatServ_v4.00.xsd", 4.0},
        {{"consStatServ_v3.10.xsd"}, 4.0, "consStatServ_v3.10.xsd", 3.10},
        {{"consStatServ_v4.01.xsd"}, 4.0, "", 0.0},
        {{"consStatServ.xsd", "consStatServ_v4.00.xsd"}, 0.0, "consStatServ.xsd", 0.0},
    };
    int n = 0;
    for (const TCaso &c : casos) {
        SCOPED_TRACE(n);
        // One folder per case, s0 to s3, because the list of files is cached per folder. s0 and s1
        // are used again below.
        const QString p = pasta.filePath(QStringLiteral("s%1").arg(n++));
        QDir().mkpath(p);
        for (const QString &a : c.arquivos)
            Criar(p + u'/' + a);
        dfe.Configuracoes().ArquivosConf().SetPathSchemas(p);
        double versao = c.pedida;
        QString arquivo;
        dfe.LocalizarSchema(QStringLiteral("consStatServ"), versao, arquivo);
        // An empty achado means that nothing should be found, and then the path must be empty too,
        // not the bare folder.
        EXPECT_EQ(arquivo, *c.achado ? p + u'/' + QString::fromLatin1(c.achado) : QString());
        EXPECT_DOUBLE_EQ(versao, c.versao);
    }

    // The list is cached per folder: a file added later in the same folder is not seen, a change
    // of folder reads the new one.
    const QString p0 = pasta.filePath(QStringLiteral("s0"));
    const QString p1 = pasta.filePath(QStringLiteral("s1"));
    dfe.Configuracoes().ArquivosConf().SetPathSchemas(p1);
    double versao = 4.0;
    QString arquivo;
    dfe.LocalizarSchema(QStringLiteral("consStatServ"), versao, arquivo);
    EXPECT_EQ(arquivo, p1 + QStringLiteral("/consStatServ_v3.10.xsd"));
    dfe.Configuracoes().ArquivosConf().SetPathSchemas(p0);
    // The search in s1 lowered versao to 3.10. Without this reset, s0 would be asked for 3.10 and
    // would not answer with its 4.00 file.
    versao = 4.0;
    dfe.LocalizarSchema(QStringLiteral("consStatServ"), versao, arquivo);
    EXPECT_EQ(arquivo, p0 + QStringLiteral("/consStatServ_v4.00.xsd"));

    const QString vazia = pasta.filePath(QStringLiteral("vazia"));
    QDir().mkpath(vazia);
    dfe.Configuracoes().ArquivosConf().SetPathSchemas(vazia);
    // A folder without schemas raises, whereas a folder with no matching schema returns an empty
    // path. The trailing slash in the message is added to the folder that was set.
    EXPECT_EQ(MensagemDe([&] { dfe.LocalizarSchema(QStringLiteral("x"), versao, arquivo); }),
              QStringLiteral("Nenhum arquivo de Schema encontrado na pasta: \r\n") + vazia + u'/');

    // Works on a full path with extension as well as on a bare name: the version is the text after
    // "_v", without ".xsd".
    EXPECT_EQ(dfe.ExtrairVersaoSchema(QStringLiteral("/a/nfe_v4.00.xsd")), QStringLiteral("4.00"));
    EXPECT_EQ(dfe.ExtrairVersaoSchema(QStringLiteral("nfe_v1.10")), QStringLiteral("1.10"));
    EXPECT_EQ(dfe.FormatarVersao(4), QStringLiteral("4.00"));
    EXPECT_EQ(dfe.FormatarVersao(0), QString());
    // A decimal comma is read like a point. Text that is no number gives 0.0, the same value that
    // stands for no version, and FormatarVersao turns that value into an empty string.
    EXPECT_DOUBLE_EQ(dfe.ConverterVersao(QStringLiteral("3,10")), 3.10);
    EXPECT_DOUBLE_EQ(dfe.ConverterVersao(QStringLiteral("x")), 0.0);
}

// Log, errors, links, settings ------------------------------------------------------------------

TEST_F(DFeComponente, LancarErroLogsAndRaisesUnlessHandled)
{
    QStringList log;
    bool tratar = false;
    dfe.OnGerarLog = [&](const QString &linha, bool &tratado) {
        log.append(linha);
        tratado = tratar;
    };
    const Exception causa(QStringLiteral("causa"));
    // Text and cause are joined by a line break. With no text, the cause stands alone and no break
    // precedes it.
    EXPECT_EQ(MensagemDe([&] { dfe.LancarErro(QStringLiteral("Falhou"), &causa); }),
              QStringLiteral("Falhou\r\ncausa"));
    EXPECT_EQ(MensagemDe([&] { dfe.LancarErro(QString(), &causa); }), QStringLiteral("causa"));
    tratar = true;
    // Once the handler reports the error as handled, LancarErro returns, so the code after such a
    // call does run.
    EXPECT_NO_THROW(dfe.LancarErro(QStringLiteral("Ignorado")));
    EXPECT_EQ(log, (QStringList{QStringLiteral("ERRO: Falhou\r\ncausa"),
                                QStringLiteral("ERRO: causa"), QStringLiteral("ERRO: Ignorado")}));
    // Starts as true to show that GerarLog resets it. The handler would answer true as well, so
    // false together with an unchanged count of 3 shows that empty text never reaches it.
    bool tratado = true;
    dfe.GerarLog(QString(), tratado);
    EXPECT_FALSE(tratado);
    EXPECT_EQ(log.size(), 3);
}

TEST_F(DFeComponente, SettingsReachTheTransportAndLinksClearThemselves)
{
    // Set before the transport is first asked for here, so the value must be in place when SSL()
    // answers. The next change tests the other route.
    dfe.Configuracoes().WebServicesConf().SetTimeOut(1500);
    EXPECT_EQ(dfe.SSL().TimeOut(), 1500);
    dfe.Configuracoes().WebServicesConf().SetTimeOut(2500); // after the SSL exists: forwarded
    dfe.Configuracoes().WebServicesConf().SetProxyHost(QStringLiteral("proxy.teste"));
    EXPECT_EQ(dfe.SSL().TimeOut(), 2500);
    EXPECT_EQ(dfe.SSL().ProxyHost(), QStringLiteral("proxy.teste"));

    // On the heap so that it can be deleted while still linked. The component does not own the
    // mailer; it has to drop its pointer when the mailer goes, and sending then raises instead of
    // using a dead object.
    auto *mail = new TFisMail;
    dfe.SetMAIL(mail);
    EXPECT_EQ(dfe.MAIL(), mail);
    delete mail;
    EXPECT_EQ(dfe.MAIL(), nullptr);
    EXPECT_EQ(
        MensagemDe([&] { dfe.EnviarPorEmail(QStringLiteral("a@b.com"), QStringLiteral("x")); }),
        QStringLiteral("Componente ZORaRezi não associado"));
}

TEST_F(DFeComponente, TheConfigurationBelongsToADocumentComponentOnly)
{
    EXPECT_EQ(dfe.Configuracoes().Owner(), &dfe);
    QObject outro;
    // The owner's type is checked while constructing. A plain QObject and another kind of
    // component are both refused, but a second configuration for the same TFisDFe is accepted.
    EXPECT_EQ(MensagemDe([&] { TConfiguracoes c(&outro); }),
              QStringLiteral("Owner de TConfiguracoes deve ser do tipo TFisDFe"));
    TFisMail mail;
    EXPECT_THROW(TConfiguracoes c(&mail), EFisDFeException);
    EXPECT_NO_THROW(TConfiguracoes c(&dfe));
}

TEST_F(DFeComponente, EnviarPorEmailWithCopiesReplyToAndPlainAlternative)
{
    TTestSmtpServer servidor;
    // Listening comes first, since the port passed to the mailer below is read from the server.
    ASSERT_TRUE(servidor.Listen());
    TFisMail mail;
    mail.Smtp.SetHost(QStringLiteral("127.0.0.1"));
    mail.Smtp.SetPort(servidor.Port());
    mail.Smtp.SetTimeout(3000);
    mail.De = QStringLiteral("nfe@orvalho.com.br");
    // mail is a local and is destroyed before the fixture's dfe. This relies on the link clearing
    // itself, as tested above.
    dfe.SetMAIL(&mail);

    QBuffer xml;
    // The data must be set before opening: QBuffer ignores setData while it is open.
    xml.setData("<nfeProc>1</nfeProc>");
    xml.open(QIODevice::ReadOnly);
    // After the body come the Cc list, an empty list, the stream with the name it gets as an
    // attachment, the Reply-To list and last the blind copies.
    dfe.EnviarPorEmail(QStringLiteral("cliente@exemplo.com.br"), QStringLiteral("NF-e 15"),
                       {QStringLiteral("<p>Segue a <b>NF-e</b>.</p>")},
                       {QStringLiteral("copia@exemplo.com.br")}, {}, &xml,
                       QStringLiteral("15-nfe.xml"), {QStringLiteral("vendas@orvalho.com.br")},
                       {QStringLiteral("oculta@exemplo.com.br")});

    // These are the envelope recipients. A blind copy has to appear here and nowhere in the
    // message, which is why the whole message is searched for "oculta" below.
    EXPECT_EQ(servidor.Recipients,
              (QList<QByteArray>{"<cliente@exemplo.com.br>", "<copia@exemplo.com.br>",
                                 "<oculta@exemplo.com.br>"}));
    const QByteArray &m = servidor.Message;
    EXPECT_TRUE(m.contains("\r\nCc: <copia@exemplo.com.br>\r\n"));
    EXPECT_TRUE(m.contains("\r\nReply-To: <vendas@orvalho.com.br>\r\n"));
    EXPECT_FALSE(m.contains("oculta"));
    EXPECT_TRUE(m.contains("multipart/alternative"));
    EXPECT_TRUE(m.contains("text/plain; charset=UTF-8"));
    EXPECT_TRUE(m.contains("text/html; charset=UTF-8"));
    // Just HTML was given, so the plain alternative is made from it by removing the tags.
    EXPECT_TRUE(m.contains("Segue a NF-e."));
    EXPECT_TRUE(m.contains("15-nfe.xml"));
    // The 20 bytes of content become 28 Base64 characters. That fits on one line of a mail body,
    // so the encoded text can be searched for in one piece.
    EXPECT_TRUE(m.contains(QByteArray("<nfeProc>1</nfeProc>").toBase64()));

    // A line break in an address is refused, as for the other headers.
    EXPECT_ANY_THROW(dfe.EnviarPorEmail(QStringLiteral("cliente@exemplo.com.br"),
                                        QStringLiteral("x"), {},
                                        {QStringLiteral("a@b.com\r\nBcc: c@d.com")}));
}

} // namespace
