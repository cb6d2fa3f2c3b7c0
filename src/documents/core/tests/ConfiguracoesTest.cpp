/*
 * Google Test cases that pin how TConfiguracoes corrects what its setters receive, saves to and
 * loads from an ini file, copies itself and builds storage paths. Preenche fills a configuration
 * and Valores flattens one into a list of strings; comparing two such lists is how a save, load or
 * copy is judged. The fixture points ORVALEK_HOME at a temporary folder before a test body runs,
 * so configurations have to be built inside the tests for their default paths to land there.
 */
#include "documents/core/FisDFeConfiguracoes.h"
#include "documents/core/TipoCampoXml.h"
#include "platform/system/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Gives the configuration its own ini section. A plain TConfiguracoes saves just DFe and Proxy, so
// the full round trip needs this subclass.
class TConfiguracoesNFe : public TConfiguracoes
{
public:
    TConfiguracoesNFe()
    {
        SecaoIni = "NFe";
        WebServicesConf().NomeRecursoServicos = "FisNFeServicos";
    }
};

// Every value away from its default, so a copy or a reload that drops one shows.
void Preenche(TConfiguracoes &c)
{
    c.GeralConf().SetSSLLib(TSSLLib::libOpenSSL);
    c.GeralConf().SetFormaEmissao(TFisTipoEmissao::teSVCAN);
    c.GeralConf().Salvar = false;
    c.GeralConf().IdentarXML = true;
    c.GeralConf().SetFormatoAlerta("%TAG% - %MSG%");
    c.WebServicesConf().SetUF("RS");
    c.WebServicesConf().SetAmbiente(TFisTipoAmbiente::taProducao);
    c.WebServicesConf().SetProxyHost("proxy.local");
    c.WebServicesConf().SetProxyPort("3128");
    c.WebServicesConf().SetProxyUser("joao");
    c.WebServicesConf().SetProxyPass("s3cr3t&é");
    c.WebServicesConf().SetTentativas(7);
    c.WebServicesConf().SetIntervaloTentativas(2500);
    c.WebServicesConf().SetTimeOut(9000);
    c.WebServicesConf().SetTimeOutPorThread(true);
    c.WebServicesConf().SetSSLType(TSSLType::LT_TLSv1_1);
    c.WebServicesConf().QuebradeLinha = ";";
    c.WebServicesConf().TimeZoneConf.SetModoDeteccao(TModoDeteccaoTimeZone::tzManual);
    c.WebServicesConf().TimeZoneConf.SetTimeZoneStr("-04:00");
    c.CertificadosConf().SetArquivoPFX("/tmp/a.pfx");
    // The explicit length is needed because of the zero byte: built from the bare literal, the
    // array would stop there and hold 2 bytes instead of 4.
    c.CertificadosConf().SetDadosPFX(QByteArray("\x30\x82\x00\xff", 4));
    c.CertificadosConf().SetSenha("senha do certificado");
    c.CertificadosConf().SetNumeroSerie(" 0a 1b ");
    c.CertificadosConf().VerificarValidade = false;
    c.ArquivosConf().SetPathSalvar("/tmp/docs");
    c.ArquivosConf().SepararPorCNPJ = true;
    c.ArquivosConf().SetSepararPorDia(true);
    c.ArquivosConf().DownloadDFe.SepararPorNome = true;
    c.RespTecConf().IdCSRT = 3;
    c.RespTecConf().CSRT = "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO";
}

// Flattens settings to text so that one EXPECT_EQ compares them and a failure prints both lists.
// The PFX content goes through hex because it is binary. A new setting is covered by the round
// trip only once it is both filled in Preenche and listed here.
QStringList Valores(TConfiguracoes &c)
{
    auto &g = c.GeralConf();
    auto &w = c.WebServicesConf();
    auto &k = c.CertificadosConf();
    auto &a = c.ArquivosConf();
    return {QString::number(int(g.SSLLib())),
            QString::number(int(g.SSLCryptLib())),
            QString::number(int(g.FormaEmissao())),
            QString::number(g.Salvar),
            QString::number(g.IdentarXML),
            g.FormatoAlerta(),
            w.UF(),
            QString::number(w.UFCodigo()),
            QString::number(w.AmbienteCodigo()),
            w.ProxyHost() + w.ProxyPort() + w.ProxyUser() + w.ProxyPass(),
            QString::number(w.Tentativas()),
            QString::number(w.IntervaloTentativas()),
            QString::number(w.TimeOut()),
            QString::number(w.TimeOutPorThread()),
            QString::number(int(w.SSLType())),
            w.QuebradeLinha,
            QString::number(int(w.TimeZoneConf.ModoDeteccao())) + w.TimeZoneConf.TimeZoneStr(),
            k.ArquivoPFX(),
            QString::fromLatin1(k.DadosPFX().toHex()),
            k.Senha(),
            k.NumeroSerie(),
            QString::number(k.VerificarValidade),
            a.PathSalvar(),
            QString::number(a.SepararPorCNPJ) + QString::number(a.SepararPorMes()) +
                QString::number(a.SepararPorDia()) + QString::number(a.DownloadDFe.SepararPorNome),
            QString::number(c.RespTecConf().IdCSRT) + c.RespTecConf().CSRT};
}

class Configuracoes : public ::testing::Test
{
protected:
    void SetUp() override { qputenv("ORVALEK_HOME", pasta.path().toUtf8()); }
    // Google Test builds a new fixture for each test, so tests do not see each other's files; the
    // folder is removed with the fixture.
    QTemporaryDir pasta;
};

// SSLLib is derived from the three separate libraries and reads libCustom until they match a
// bundle. With OpenSSL for cryptography and HTTP, it becomes libOpenSSL once signing is xsLibXml2,
// and switching HTTP to Indy makes it libCustom again.
TEST_F(Configuracoes, PacotesDeBibliotecas)
{
    TConfiguracoes c;
    auto &g = c.GeralConf();
    g.SetSSLCryptLib(TSSLCryptLib::cryOpenSSL);
    g.SetSSLHttpLib(TSSLHttpLib::httpOpenSSL);
    EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
    g.SetSSLXmlSignLib(TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(g.SSLLib(), TSSLLib::libOpenSSL);
    g.SetSSLHttpLib(TSSLHttpLib::httpIndy);
    EXPECT_EQ(g.SSLLib(), TSSLLib::libCustom);
    g.SetSSLLib(TSSLLib::libWinCrypt);
    EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
    EXPECT_EQ(g.SSLHttpLib(), TSSLHttpLib::httpWinHttp);
    EXPECT_EQ(g.SSLXmlSignLib(), TSSLXmlSignLib::xsLibXml2);
    EXPECT_EQ(g.SSLLib(), TSSLLib::libWinCrypt);
    // libCustom stands for no particular bundle, so assigning it leaves the parts as they were.
    g.SetSSLLib(TSSLLib::libCustom);
    EXPECT_EQ(g.SSLCryptLib(), TSSLCryptLib::cryWinCrypt);
}

TEST_F(Configuracoes, CorrecoesDosSetters)
{
    TConfiguracoes c;
    QStringList encaminhados;
    c.AoAlterarSSL = [&](const QString &p) { encaminhados << p; };
    auto &w = c.WebServicesConf();
    w.SetUF("sp");
    EXPECT_EQ(w.UF(), "SP");
    w.SetUF("RS");
    EXPECT_EQ(w.UFCodigo(), 43);
    // A refused state raises nothing: the earlier value stays.
    w.SetUF("EX");
    EXPECT_EQ(w.UF(), "RS");
    // Numbers that are too low are corrected, not refused: 0 attempts becomes 5, and an interval
    // of 200 is raised to 1000.
    w.SetTentativas(0);
    EXPECT_EQ(w.Tentativas(), 5);
    w.SetIntervaloTentativas(200);
    EXPECT_EQ(w.IntervaloTentativas(), 1000u);
    EXPECT_EQ(w.AmbienteCodigo(), 2);
    c.GeralConf().SetFormatoAlerta("sem marcadores");
    EXPECT_EQ(c.GeralConf().FormatoAlerta(), QString::fromLatin1(FormatoAlertaPadrao));
    EXPECT_EQ(c.GeralConf().FormaEmissaoCodigo(), 1);
    auto &k = c.CertificadosConf();
    k.SetNumeroSerie(" 0a 1b  2c ");
    EXPECT_EQ(k.NumeroSerie(), "0A1B2C");
    k.SetSenha("minha senha");
    EXPECT_EQ(k.Senha(), "minha senha");
    // The first SetSenha may already have been forwarded, so the test compares counts instead of
    // looking for the name.
    const int antes = encaminhados.count("Senha");
    k.SetSenha("minha senha"); // the same value: nothing changes, nothing forwarded
    EXPECT_EQ(encaminhados.count("Senha"), antes);
    w.SetTimeOut(1000);
    EXPECT_TRUE(encaminhados.contains("TimeOut"));
    EXPECT_TRUE(encaminhados.contains("NumeroSerie"));
    auto &a = c.ArquivosConf();
    // The two flags are tied: day folders need month folders, so turning day on turns month on,
    // and turning month off turns day off.
    a.SetSepararPorDia(true);
    EXPECT_TRUE(a.SepararPorMes());
    a.SetSepararPorMes(false);
    EXPECT_FALSE(a.SepararPorDia());
    EXPECT_EQ(a.PathSalvar(), QDir(pasta.path()).filePath("Docs") + "/");
    EXPECT_EQ(a.PathSchemas(), QDir(pasta.path()).filePath("Schemas") + "/");
    a.SetPathSalvar("  /x/y  ");
    EXPECT_EQ(a.PathSalvar(), "/x/y/");
    EXPECT_EQ(NomeExibicaoOrdenacao(TTagOrdenacaoPath::opNenhum), "(nenhum)");
}

TEST_F(Configuracoes, SalvaCarregaECopia)
{
    const QString arquivo = pasta.filePath("conf.ini");
    TConfiguracoesNFe original;
    // The object that loads must hold the same key as the one that saved, or the passwords would
    // not come back.
    original.ChaveCriptografiaIni = "chave";
    Preenche(original);
    {
        TMemIniFile ini(arquivo);
        original.SalvarNoIni(ini);
        // Entries stay in memory until this call writes them, and the checks below read the file
        // from disk.
        ini.UpdateFile();
    }
    // Owner-only: nobody else may read the secrets.
    const auto permissoes = QFile::permissions(arquivo);
    EXPECT_TRUE(permissoes & QFile::ReadOwner);
    EXPECT_FALSE(permissoes &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    QFile texto(arquivo);
    ASSERT_TRUE(texto.open(QIODevice::ReadOnly));
    const QByteArray conteudo = texto.readAll();
    EXPECT_FALSE(conteudo.contains("senha do certificado"));
    // Just the ASCII start is searched, so the check does not depend on how the file encodes the
    // accented letter.
    EXPECT_FALSE(conteudo.contains("s3cr3t"));

    // Starts from the defaults, so values equal to the original's must have come from the file.
    TConfiguracoesNFe lido;
    lido.ChaveCriptografiaIni = "chave";
    TMemIniFile ini(arquivo);
    lido.CarregarDoIni(ini);
    EXPECT_EQ(Valores(lido), Valores(original));

    TConfiguracoesNFe copia;
    copia.CopiarConfiguracao(lido);
    EXPECT_EQ(Valores(copia), Valores(original));
}

TEST_F(Configuracoes, SemSecaoSoDFeEProxy)
{
    TConfiguracoes c;
    Preenche(c);
    TMemIniFile ini;
    c.SalvarNoIni(ini);
    EXPECT_EQ(ini.ReadSections(), QStringList({"DFe", "Proxy"}));
    EXPECT_EQ(ini.ReadString("DFe", "UF"), "RS");
    // Without a key the proxy password is scrambled with the proxy host.
    TConfiguracoes outra;
    outra.CarregarDoIni(ini);
    EXPECT_EQ(outra.WebServicesConf().ProxyPass(), "s3cr3t&é");
}

// An unknown stored environment, here 7, is handled according to the second argument of
// CarregarDoIni: false falls back to taHomologacao, true raises an exception that names the value
// and the type.
TEST_F(Configuracoes, AmbienteEstrito)
{
    TMemIniFile ini;
    ini.WriteInteger("NFe", "Ambiente", 7);
    TConfiguracoesNFe c;
    EXPECT_NO_THROW(c.WebServicesConf().CarregarDoIni(ini, false));
    EXPECT_EQ(c.WebServicesConf().Ambiente(), TFisTipoAmbiente::taHomologacao);
    try {
        c.WebServicesConf().CarregarDoIni(ini, true);
        FAIL();
    } catch (const EFisConversaoEnumeradoException &e) {
        EXPECT_EQ(e.Message(), "7 não é valor válido para TFisTipoAmbiente");
    }
}

// ObterPath fills OrdenacaoPath from the flags when it is empty and then keeps it. That is why the
// test calls Clear before changing flags: without it, the new flags would not alter the levels.
TEST_F(Configuracoes, CaminhosPorOrdenacao)
{
    TConfiguracoes c;
    auto &a = c.ArquivosConf();
    const QString base = pasta.filePath("docs");
    const QDateTime data(QDate(2024, 5, 6), QTime(0, 0));
    a.SetSepararPorMes(true);
    EXPECT_EQ(a.ObterPath(base, "", "", "", data), base + "/202405/");
    a.OrdenacaoPath.Clear();
    // With a year level the month is no longer joined to it: 202405 becomes 2024/05.
    a.SepararPorAno = true;
    EXPECT_EQ(a.ObterPath(base, "", "", "", data), base + "/2024/05/");
    a.OrdenacaoPath.Clear();
    a.SepararPorCNPJ = true;
    a.SepararPorIE = true;
    a.AdicionarLiteral = true;
    // Used because the CNPJ argument below is empty. Punctuation is dropped from it and from the
    // IE, since the slash would otherwise add a level.
    c.CNPJCertificado = [] { return QStringLiteral("12.345.678/0001-95"); };
    EXPECT_EQ(a.ObterPath(base, "NFe", "", "11.004.249-0114", data),
              base + "/12345678000195/110042490114/2024/05/NFe/");
    EXPECT_TRUE(QDir(base + "/12345678000195/110042490114/2024/05/NFe").exists());
    // The order is kept once filled: the flags no longer change the levels.
    a.SepararPorCNPJ = false;
    // The CNPJ level is still there although its flag is off, and the argument 99 takes precedence
    // over the callback. The empty IE adds no level.
    EXPECT_EQ(a.ObterPath(base, "NFe", "99", "", data), base + "/99/2024/05/NFe/");
    // The order given as a collection of levels, as the component's users fill it.
    a.OrdenacaoPath.Clear();
    a.OrdenacaoPath.Add(TTagOrdenacaoPath::opModelo);
    a.OrdenacaoPath.Add().Item = TTagOrdenacaoPath::opLiteral;
    ASSERT_EQ(a.OrdenacaoPath.Count(), 2);
    EXPECT_EQ(a.OrdenacaoPath.Items(0).DisplayName(), "Modelo");
    EXPECT_EQ(a.OrdenacaoPath.Items(1).DisplayName(), "Literal");
    TOrdenacaoPath copia;
    copia.Add(TTagOrdenacaoPath::opCNPJ);
    // Assign replaces the contents: the opCNPJ added before is gone, so the count is 2, not 3.
    copia.Assign(a.OrdenacaoPath);
    ASSERT_EQ(copia.Count(), 2);
    EXPECT_EQ(copia.Items(0).Item, TTagOrdenacaoPath::opModelo);
    c.NomeModelo = [] { return QStringLiteral("NFCe"); };
    EXPECT_EQ(a.ObterPath(base + "/NFe", "NFe", "", "", data), base + "/NFe/NFCe/NFe/");
    // Model and literal are both NFe here and give a single folder. In the call above, NFCe stands
    // between the two NFe folders, so both stay.
    EXPECT_EQ(a.ObterPath(base, "NFe", "", "", data, "NFe"), base + "/NFe/");

    a.OrdenacaoPath.Clear();
    a.OrdenacaoPath.Add(TTagOrdenacaoPath::opLiteral);
    a.DownloadDFe.PathDownload = base;
    EXPECT_EQ(a.ObterPathDownload("Fornecedor S/A", "", "", data), base + "/Down/");
    // The supplier's name now becomes a level, without its space and slash, which would otherwise
    // split the folder in two.
    a.DownloadDFe.SepararPorNome = true;
    EXPECT_EQ(a.ObterPathDownloadEvento(TTipoEventoDFe::tevCCe, "Fornecedor S/A", "", "", data),
              base + "/FornecedorSA/Evento/CCe/");
}

TEST_F(Configuracoes, TabelaDeServicosDoArquivo)
{
    TConfiguracoes c;
    const QString arquivo = pasta.filePath("servicos.ini");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[SP-H]\r\nNfeStatusServico=https://x\r\n");
    f.close();
    c.ArquivosConf().SetIniServicos(arquivo);
    c.WebServicesConf().CarregarParams();
    EXPECT_EQ(c.WebServicesConf().Params, QStringList({"[SP-H]", "NfeStatusServico=https://x"}));
    c.ArquivosConf().SetIniServicos(pasta.filePath("nao-existe.ini"));
    c.WebServicesConf().CarregarParams(); // the built-in table: its layout, as comments
    // value(0) returns an empty string for an empty list, so a table that failed to load fails
    // this check instead of crashing the test.
    EXPECT_TRUE(c.WebServicesConf().Params.value(0).startsWith(u';'));
    // IniServicos still points to a file that does not exist, so loading reaches the resource
    // name, and an unknown one raises.
    c.WebServicesConf().NomeRecursoServicos = QStringLiteral("RecursoInexistente");
    EXPECT_THROW(c.WebServicesConf().CarregarParams(), EInOutError);
}

} // namespace
