/*
 * Checks the NF-e settings through a component: defaults and setters, saving to and loading from
 * an ini file, copying between components, and the folders where documents are stored. Each test
 * gets a fresh component, so whatever it does not set is still at its default. The references
 * taken from Configuracoes() refer to the component's own settings, so a change through one is
 * seen by later calls. The copy covers only the settings of the common core, while the ini file
 * also carries those specific to NF-e.
 */
#include "documents/nfe/component/FisNFe.h"
#include "platform/system/IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The temporary folder serves both as the component's home and as the place for the ini files and
// document folders, and is deleted after each test.
class ConfiguracoesNFe : public ::testing::Test
{
protected:
    // The component is already constructed when this runs, so the defaults checked below were set
    // before the variable changed.
    void SetUp() override { qputenv("ORVALEK_HOME", pasta.path().toUtf8()); }

    QTemporaryDir pasta;
    TFisNFe nfe;
};

TEST_F(ConfiguracoesNFe, DefaultsAndSetters)
{
    TConfiguracoesNFe &conf = nfe.Configuracoes();
    EXPECT_EQ(conf.SecaoIni, QStringLiteral("NFe"));
    EXPECT_EQ(conf.WebServices().NomeRecursoServicos, QStringLiteral("FisNFeServicos"));
    TGeralConfNFe &g = conf.Geral();
    EXPECT_EQ(g.ModeloDF(), TfisModeloDF::moNFe);
    EXPECT_EQ(g.ModeloDFCodigo(), 55);
    EXPECT_EQ(g.VersaoDF(), TfisVersaoDF::ve400);
    EXPECT_EQ(g.VersaoQRCode, TfisVersaoQrCode::veqr200);
    EXPECT_TRUE(g.CamposFatObrigatorios);
    // An id that was never set stays empty. It is the setter that makes the six digits, so
    // "000000" and empty are different states.
    EXPECT_EQ(g.IdCSC(), QString());

    // The numeric code follows the model. It is switched to NFC-e and back so that a code that
    // changed only once would be noticed.
    g.SetModeloDF(TfisModeloDF::moNFCe);
    EXPECT_EQ(g.ModeloDFCodigo(), 65);
    g.SetModeloDF(TfisModeloDF::moNFe);
    EXPECT_EQ(g.ModeloDFCodigo(), 55);

    // The id is read as a number and written with six digits: " 42 " loses its spaces and becomes
    // "000042", and "abc", which is no number, becomes "000000" instead of an error.
    const struct
    {
        const char *valor;
        const char *guardado;
    } ids[] = {{"1", "000001"}, {"abc", "000000"}, {" 42 ", "000042"}, {"000123", "000123"}};
    for (const auto &c : ids) {
        g.SetIdCSC(QString::fromLatin1(c.valor));
        EXPECT_EQ(g.IdCSC(), QString::fromLatin1(c.guardado)) << c.valor;
    }
    // Outer spaces are removed, since the code goes into the hash of the QR code and one space
    // more would change it.
    g.SetCSC(QStringLiteral("  ABC123  "));
    EXPECT_EQ(g.CSC(), QStringLiteral("ABC123"));

    TArquivosConfNFe &a = conf.Arquivos();
    EXPECT_FALSE(a.EmissaoPathNFe || a.SalvarEvento || a.SalvarApenasNFeProcessadas ||
                 a.NormatizarMunicipios);
    EXPECT_TRUE(a.PathNFe.isEmpty() && a.PathInu.isEmpty() && a.PathEvento.isEmpty());
}

TEST_F(ConfiguracoesNFe, IniFileRoundTrip)
{
    const QString arquivo = pasta.filePath(QStringLiteral("nfe.ini"));
    {
        // A component of its own that ends with this block, so the file is the only way for the
        // values to reach the second one.
        TFisNFe origem;
        TConfiguracoesNFe &c = origem.Configuracoes();
        TGeralConfNFe &g = c.Geral();
        g.SetIdCSC(QStringLiteral("7"));
        g.SetCSC(QStringLiteral("CODIGO-CSC"));
        g.SetModeloDF(TfisModeloDF::moNFCe);
        g.SetVersaoDF(TfisVersaoDF::ve310);
        g.AtualizarXMLCancelado = true;
        g.VersaoQRCode = TfisVersaoQrCode::veqr300;
        // The default is true, so false is the value that proves it was loaded. The other settings
        // here are likewise moved away from their defaults.
        g.CamposFatObrigatorios = false;
        g.ForcarGerarTagRejeicao938 = TForcarGeracaoTag::fgtSomenteHomologacao;
        g.ForcarGerarTagRejeicao906 = TForcarGeracaoTag::fgtSempre;
        g.SetFormaEmissao(TFisTipoEmissao::teSVCAN);
        TArquivosConfNFe &a = c.Arquivos();
        a.SalvarEvento = true;
        a.SalvarApenasNFeProcessadas = true;
        a.EmissaoPathNFe = true;
        a.NormatizarMunicipios = true;
        a.PathNFe = QStringLiteral("/dados/nfe");
        a.PathInu = QStringLiteral("/dados/inu");
        a.PathEvento = QStringLiteral("/dados/evento");
        a.PathArquivoMunicipios = QStringLiteral("/dados/mun");
        TMemIniFile ini(arquivo);
        c.SalvarNoIni(ini);
        // TMemIniFile keeps the changes in memory. Without this call the file read below would not
        // have them.
        ini.UpdateFile();
    }
    {
        // The key in the file is not the name of the field. Renaming either must leave the key as
        // it is, or files already saved would lose this setting.
        TMemIniFile ini(arquivo);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("NFe"), QStringLiteral("TagNT2018005")),
                  int(TForcarGeracaoTag::fgtSomenteHomologacao));
        EXPECT_FALSE(
            ini.ValueExists(QStringLiteral("NFe"), QStringLiteral("ForcarGerarTagRejeicao938")));
    }
    TMemIniFile ini(arquivo);
    TConfiguracoesNFe &c = nfe.Configuracoes();
    c.CarregarDoIni(ini);
    TGeralConfNFe &g = c.Geral();
    // Saved from "7", which the setter had already turned into six digits.
    EXPECT_EQ(g.IdCSC(), QStringLiteral("000007"));
    EXPECT_EQ(g.CSC(), QStringLiteral("CODIGO-CSC"));
    EXPECT_EQ(g.ModeloDF(), TfisModeloDF::moNFCe);
    // The numeric code must follow the loaded model, so loading may not simply overwrite the model
    // and leave the code at 55.
    EXPECT_EQ(g.ModeloDFCodigo(), 65);
    EXPECT_EQ(g.VersaoDF(), TfisVersaoDF::ve310);
    EXPECT_TRUE(g.AtualizarXMLCancelado);
    EXPECT_EQ(g.VersaoQRCode, TfisVersaoQrCode::veqr300);
    EXPECT_FALSE(g.CamposFatObrigatorios);
    EXPECT_EQ(g.ForcarGerarTagRejeicao938, TForcarGeracaoTag::fgtSomenteHomologacao);
    EXPECT_EQ(g.ForcarGerarTagRejeicao906, TForcarGeracaoTag::fgtSempre);
    EXPECT_EQ(g.FormaEmissao(), TFisTipoEmissao::teSVCAN);
    TArquivosConfNFe &a = c.Arquivos();
    EXPECT_TRUE(a.SalvarEvento && a.SalvarApenasNFeProcessadas && a.EmissaoPathNFe &&
                a.NormatizarMunicipios);
    EXPECT_EQ(a.PathNFe, QStringLiteral("/dados/nfe"));
    EXPECT_EQ(a.PathInu, QStringLiteral("/dados/inu"));
    EXPECT_EQ(a.PathEvento, QStringLiteral("/dados/evento"));
    EXPECT_EQ(a.PathArquivoMunicipios, QStringLiteral("/dados/mun"));

    // A missing key keeps the current value.
    TMemIniFile vazio(pasta.filePath(QStringLiteral("vazio.ini")));
    // The file does not exist, so no key is found. g and a still refer to the same settings, which
    // must come through the load unchanged.
    c.CarregarDoIni(vazio);
    EXPECT_EQ(g.CSC(), QStringLiteral("CODIGO-CSC"));
    EXPECT_EQ(a.PathNFe, QStringLiteral("/dados/nfe"));
}

TEST_F(ConfiguracoesNFe, CopyTakesOnlyTheCoreSettings)
{
    TFisNFe origem;
    TConfiguracoesNFe &o = origem.Configuracoes();
    // Core settings and NF-e settings are both changed in the source, so the expectations can tell
    // the copied ones from those left alone.
    o.Geral().SetFormaEmissao(TFisTipoEmissao::teContingencia);
    o.Geral().SetModeloDF(TfisModeloDF::moNFCe);
    o.Geral().SetCSC(QStringLiteral("OUTRO"));
    o.Geral().SetVersaoDF(TfisVersaoDF::ve310);
    o.Arquivos().AdicionarLiteral = true;
    o.Arquivos().PathNFe = QStringLiteral("/outro");
    o.Arquivos().SalvarEvento = true;

    TConfiguracoesNFe &c = nfe.Configuracoes();
    // A value of its own in the target shows that the CSC is really kept, and not just replaced by
    // something empty.
    c.Geral().SetCSC(QStringLiteral("MEU"));
    c.CopiarConfiguracao(o);
    // Only the emission type and AdicionarLiteral come across. The model, CSC, layout version,
    // note folder and event flag stay those of the target.
    EXPECT_EQ(c.Geral().FormaEmissao(), TFisTipoEmissao::teContingencia);
    EXPECT_TRUE(c.Arquivos().AdicionarLiteral);
    EXPECT_EQ(c.Geral().ModeloDF(), TfisModeloDF::moNFe);
    EXPECT_EQ(c.Geral().CSC(), QStringLiteral("MEU"));
    EXPECT_EQ(c.Geral().VersaoDF(), TfisVersaoDF::ve400);
    EXPECT_EQ(c.Arquivos().PathNFe, QString());
    EXPECT_FALSE(c.Arquivos().SalvarEvento);
}

TEST_F(ConfiguracoesNFe, FoldersOfNotesVoidingsAndEvents)
{
    TArquivosConfNFe &a = nfe.Configuracoes().Arquivos();
    const QString raiz = pasta.filePath(QStringLiteral("docs"));
    a.PathNFe = raiz + QStringLiteral("/notas");
    a.PathInu = raiz + QStringLiteral("/inu");
    a.PathEvento = raiz + QStringLiteral("/eventos");
    // Adds folders named after the kind of document, such as NFCe, Inu or CCe. SepararPorCNPJ adds
    // one for the company, in digits only: the slash in the punctuated CNPJ would otherwise split
    // the folder name.
    a.AdicionarLiteral = true;
    a.SepararPorCNPJ = true;
    // The date is passed in but appears in none of the expected paths.
    const QDateTime data(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
    const QString cnpj = QStringLiteral("12.345.678/0001-95");

    // Model 0 means the configured one, which is still NF-e here. A model without a name, such as
    // 99, gets no folder of its own.
    const struct
    {
        int modelo;
        const char *fim;
    } notas[] = {{65, "/notas/12345678000195/NFCe/"},
                 {55, "/notas/12345678000195/NFe/"},
                 {0, "/notas/12345678000195/NFe/"},
                 {99, "/notas/12345678000195/"}};
    for (const auto &c : notas) {
        const QString p = a.GetPathNFe(data, cnpj, QString(), c.modelo);
        EXPECT_EQ(p, raiz + QString::fromLatin1(c.fim)) << c.modelo;
        // Asking for the path also creates the folder, so callers can write to it at once.
        EXPECT_TRUE(QDir(p).exists());
    }
    // The same call with model 0 now ends in NFCe, because the configuration is read on each call.
    nfe.Configuracoes().Geral().SetModeloDF(TfisModeloDF::moNFCe);
    EXPECT_TRUE(a.GetPathNFe(data, cnpj, QString(), 0).endsWith(QStringLiteral("/NFCe/")));

    EXPECT_EQ(a.GetPathInu(cnpj), raiz + QStringLiteral("/inu/12345678000195/Inu/"));
    // Events get two named folders, a general one and one for the type of event.
    const QString evento = a.GetPathEvento(TTipoEventoDFe::tevCCe, cnpj, QString(), data);
    EXPECT_EQ(evento, raiz + QStringLiteral("/eventos/12345678000195/Evento/CCe/"));
    EXPECT_TRUE(QDir(evento).exists());
    // With the names switched off and the ordering list emptied, only the company's folder is left
    // under the events folder.
    a.AdicionarLiteral = false;
    a.OrdenacaoPath.Clear();
    EXPECT_EQ(a.GetPathEvento(TTipoEventoDFe::tevCCe, cnpj, QString(), data),
              raiz + QStringLiteral("/eventos/12345678000195/"));
}

} // namespace
