// The note list: defaults of a new note, loading notes from texts and files, the file names,
// generating again after a key change, signing (with the NFC-e QR code), validating and the
// print checks.

#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/tests/EscritaNFeTeste.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "documents/nfe/tests/TabelaServicosTeste.h"
#include "platform/rtl/StrUtils.h"
#include "testsupport/CaminhosTeste.h"
#include "testsupport/TestPki.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kPastaSchemasNotas = PastaSchemasNFeTeste();
const QString kDeclaracao = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>");

// GoogleTest builds a new fixture for each test, so settings, notes and files left by one test do
// not reach the next.
class NotasFiscaisTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The variable belongs to the whole process and outlives the test; each SetUp points it at
        // its own new folder.
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        TConfiguracoesNFe &conf = nfe.Configuracoes();
        conf.Arquivos().SetPathSchemas(kPastaSchemasNotas);
        // Addresses only (the QR code's): nothing is sent.
        conf.WebServices().Params = TabelaServicosNFeTeste(QStringLiteral("https://127.0.0.1:9"));
        conf.Arquivos().PathNFe = pasta.path() + QStringLiteral("/notas");
        // An explicit save still writes with Salvar off: FileNames finds its files on disk.
        conf.Arquivos().Salvar = false;
        conf.Geral().SetSSLLib(TSSLLib::libOpenSSL);
        conf.Certificados().SetArquivoPFX(PkiTeste().Pfx);
        conf.Certificados().SetSenha(QString::fromLatin1(TTestPki::Senha));
    }

    // The written text of a reference note of n items.
    static QString Texto(void (*preparar)(TNFe &, int), int itens = 1)
    {
        // The text comes from a local note, so it shares no data with the list under test.
        TNFe n;
        preparar(n, itens);
        return Escrever(n).xml;
    }

    // Declared before nfe and so destroyed after it: the folder is still there while the component
    // is torn down.
    QTemporaryDir pasta;
    TFisNFe nfe;
};

TEST_F(NotasFiscaisTest, NewNoteTakesTheConfigurationDefaults)
{
    // The settings come first, because the note must have them as soon as Add() returns. moNFCe
    // has to show up as mod 65 and ve310 as 3.1; the checks from tpNF down expect values that no
    // setting here chose.
    TConfiguracoesNFe &conf = nfe.Configuracoes();
    conf.Geral().SetModeloDF(TfisModeloDF::moNFCe);
    conf.Geral().SetVersaoDF(TfisVersaoDF::ve310);
    conf.WebServices().SetAmbiente(TFisTipoAmbiente::taProducao);
    conf.Geral().SetFormaEmissao(TFisTipoEmissao::teOffLine);
    const TNFe &n = nfe.NotasFiscais().Add()->NFe();
    EXPECT_EQ(n.ide.mod, 65);
    EXPECT_EQ(n.infNFe.versao, 3.1);
    EXPECT_EQ(n.ide.tpAmb, TFisTipoAmbiente::taProducao);
    EXPECT_EQ(n.ide.tpEmis, TFisTipoEmissao::teOffLine);
    EXPECT_EQ(n.ide.tpNF, TtpNF::tpNFSaida);
    EXPECT_EQ(n.ide.indPag, TfisIndicadorPagamento::indPag0);
    EXPECT_EQ(n.ide.verProc, QStringLiteral("FisNFe"));
    EXPECT_EQ(n.emit.enderEmit.nro, QStringLiteral("SEM NUMERO"));
    EXPECT_EQ(n.dest.enderDest.cPais, 1058);
    EXPECT_EQ(n.dest.enderDest.xPais, QStringLiteral("BRASIL"));
}

TEST_F(NotasFiscaisTest, LoadsEveryNoteOfATextOrFile)
{
    const QString normal = Texto(&PrepararNFeRegimeNormal, 2);
    TNFe proc;
    PrepararNFCe(proc, 1);
    // A protocol number and a status are what make the written text an nfeProc instead of a bare
    // NFe.
    proc.procNFe.nProt = QStringLiteral("135240000000001");
    proc.procNFe.cStat = 100;
    const QString nfeProc = Escrever(proc).xml;
    // Escrever gives no XML declaration, which is why the comparisons with XMLDocumento() and
    // GerarXML() put kDeclaracao in front.
    const QString semDeclaracao = normal;
    // Each row lists the models expected, in text order. The same list gives the count and the
    // result: {55, 65} means true and two notes, {} means false and none.
    struct
    {
        const char *caso;
        QString texto;
        QList<int> modelos;
    } casos[] = {
        {"duas NFe", normal + QStringLiteral("\n") + normal, {55, 55}},
        {"uma nfeProc", nfeProc, {65}},
        {"NFe antes de nfeProc", semDeclaracao + nfeProc, {55, 65}},
        {"BOM sem declaração", QChar(0xFEFF) + semDeclaracao, {55}},
        {"nada", QStringLiteral("<outro/>"), {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        TNotasFiscais &l = nfe.NotasFiscais();
        // Loading appends to the list, so without this the notes of the previous row would be
        // counted too.
        l.Clear();
        EXPECT_EQ(l.LoadFromString(c.texto, false), !c.modelos.isEmpty());
        // A wrong count has to stop the test here, because the loop below could index modelos past
        // its end.
        ASSERT_EQ(l.Count(), c.modelos.size());
        for (int i = 0; i < l.Count(); ++i)
            EXPECT_EQ(l.Items(i)->NFe().ide.mod, c.modelos[i]);
    }
    // A processed note keeps its protocol; its text is the nfeProc.
    nfe.NotasFiscais().Clear();
    nfe.NotasFiscais().LoadFromString(nfeProc, false);
    EXPECT_EQ(nfe.NotasFiscais().Items(0)->StatusProtocolo(), 100);
    EXPECT_TRUE(nfe.NotasFiscais().Items(0)->XMLDocumento().contains(QStringLiteral("<nfeProc")));

    // From a file: every note added carries the file's name.
    const QString arquivo = pasta.path() + QStringLiteral("/duas.xml");
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file opens with a UTF-8 byte order mark, has no declaration and puts two notes end to
    // end, so splitting them cannot depend on a line break between them.
    f.write("\xEF\xBB\xBF" + (semDeclaracao + semDeclaracao).toUtf8());
    f.close();
    TNotasFiscais &l = nfe.NotasFiscais();
    l.Clear();
    // A note already in the list shows that loading appends: 1 + 2 gives 3, and the first note
    // keeps its empty name.
    l.Add();
    ASSERT_TRUE(l.LoadFromFile(arquivo, true));
    ASSERT_EQ(l.Count(), 3);
    EXPECT_TRUE(l.Items(0)->NomeArq.isEmpty());
    EXPECT_EQ(l.Items(1)->NomeArq, arquivo);
    EXPECT_EQ(l.Items(2)->NomeArq, arquivo);
    EXPECT_EQ(l.Items(2)->NFe().det.Count(), 2);
    // The second note gets back just its own text, with the declaration the file did not have.
    EXPECT_EQ(l.Items(2)->XMLDocumento(), kDeclaracao + normal);

    // A file that declares Windows-1252 is read in it.
    const QString legado = pasta.path() + QStringLiteral("/legado.xml");
    QFile g(legado);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // In Windows-1252 the letters Ç and Ú are the single bytes C7 and DA, which are not valid
    // UTF-8 in that order, so ignoring the declaration would spoil the name. The replacement runs
    // on a copy because replace() changes the string in place.
    g.write("<?xml version=\"1.0\" encoding=\"windows-1252\"?>" +
            ToWindows1252(QString(normal).replace(QStringLiteral("<xNome>"),
                                                  QStringLiteral("<xNome>AÇÚCAR "))));
    g.close();
    l.Clear();
    ASSERT_TRUE(l.LoadFromFile(legado, false));
    EXPECT_TRUE(l.Items(0)->NFe().emit.xNome.startsWith(QStringLiteral("AÇÚCAR ")))
        << l.Items(0)->NFe().emit.xNome.toStdString();
}

// Three items read twice must stay three, not six. Comparing the whole generated text also catches
// doubling in the other lists, such as the payments.
TEST_F(NotasFiscaisTest, ReadingAgainNeverDoublesTheLists)
{
    NotaFiscal &nota = *nfe.NotasFiscais().Add();
    const QString texto = Texto(&PrepararNFeRegimeNormal, 3);
    nota.LerXML(texto);
    nota.LerXML(texto);
    EXPECT_EQ(nota.NFe().det.Count(), 3);
    EXPECT_EQ(nota.GerarXML(), kDeclaracao + texto);
}

TEST_F(NotasFiscaisTest, FileNames)
{
    NotaFiscal &nota = *nfe.NotasFiscais().Add();
    try {
        // A blank note has no access key yet, and the default file name is built from the key.
        nota.CalcularNomeArquivo();
        ADD_FAILURE();
    } catch (const EFisNFeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ID Inválido. Impossível Salvar XML"));
    }
    PrepararNFeRegimeNormal(nota.NFe(), 1);
    // With no arguments the file goes somewhere under PathNFe, named after the key. The checks
    // test only the start and end of the path, so subfolders between them are allowed.
    ASSERT_TRUE(nota.GravarXML());
    const QString chave = nota.ChaveAcesso();
    ASSERT_EQ(chave.size(), 44);
    EXPECT_TRUE(nota.NomeArq.startsWith(pasta.path() + QStringLiteral("/notas/")));
    EXPECT_TRUE(nota.NomeArq.endsWith(u'/' + chave + QStringLiteral("-nfe.xml")));
    EXPECT_TRUE(QFile::exists(nota.NomeArq));

    const QString outra = pasta.path() + QStringLiteral("/outra/nota.xml");
    // A name that already has a folder wins over the second argument, and the folder "outra" has
    // to be created on the way. A bare name, as in the next call, is joined to the folder given.
    ASSERT_TRUE(nota.GravarXML(outra, QStringLiteral("/ignorada")));
    EXPECT_EQ(nota.NomeArq, outra);
    EXPECT_TRUE(QFile::exists(outra));
    ASSERT_TRUE(nota.GravarXML(QStringLiteral("x.xml"), pasta.path()));
    EXPECT_EQ(nota.NomeArq, pasta.path() + QStringLiteral("/x.xml"));

    // A new key moves the name to the new default one, in the same folder.
    nota.NFe().ide.nNF = 99;
    // The number is part of the access key, so generating again changes the key. The name given by
    // hand, x.xml, is replaced too, and the folder stays that of the last save, not PathNFe.
    nota.GerarXML();
    EXPECT_NE(nota.ChaveAcesso(), chave);
    EXPECT_EQ(nota.NomeArq, pasta.path() + u'/' + nota.ChaveAcesso() + QStringLiteral("-nfe.xml"));
}

TEST_F(NotasFiscaisTest, SignValidateAndTheQrCode)
{
    // The NF-e goes first, while no CSC is set; the CSC set for the NFC-e stays in the
    // configuration afterwards.
    for (const bool nfce : {false, true}) {
        SCOPED_TRACE(nfce ? "NFC-e" : "NF-e");
        TNotasFiscais &l = nfe.NotasFiscais();
        l.Clear();
        NotaFiscal &nota = *l.Add();
        (nfce ? PrepararNFCe : PrepararNFeRegimeNormal)(nota.NFe(), 2);
        // The issuer takes the CNPJ of the test PKI that also supplies the certificate. This must
        // come before signing, since the CNPJ is part of the key and of the signed content.
        nota.NFe().emit.CNPJCPF = QString::fromLatin1(TTestPki::Cnpj);
        if (nfce) {
            nfe.Configuracoes().Geral().SetIdCSC(QStringLiteral("000001"));
            nfe.Configuracoes().Geral().SetCSC(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
        }
        l.Assinar();
        EXPECT_FALSE(nota.NFe().Signature.DigestValue.isEmpty());
        EXPECT_TRUE(nota.XMLAssinado().contains(QStringLiteral("<Signature")));
        // One comparison covers both models: the QR code must be empty for the NF-e and filled for
        // the NFC-e.
        EXPECT_EQ(nota.NFe().infNFeSupl.qrCode.isEmpty(), !nfce);
        EXPECT_EQ(nota.XMLAssinado().contains(QStringLiteral("<infNFeSupl>")), nfce);
        QString saida;
        EXPECT_TRUE(XmlSecVerifica(nota.XMLAssinado(), QStringLiteral("infNFe"), &saida))
            << saida.toStdString();
        EXPECT_NO_THROW(l.Validar());

        // The NFe of an nfeProc is what is validated.
        QString assinado = nota.XMLAssinado();
        // The signed text was copied out first; after Clear() the reference nota must not be used.
        l.Clear();
        // A minimal protocol is put right after the closing tag of the note. The count of 1 shows
        // that the pair is read as a single note.
        l.LoadFromString(
            assinado.replace(QStringLiteral("</NFe>"),
                             QStringLiteral("</NFe><protNFe versao=\"4.00\"><infProt><cStat>100"
                                            "</cStat></infProt></protNFe>")),
            false);
        ASSERT_EQ(l.Count(), 1);
        EXPECT_NO_THROW(l.Validar());
    }
}

TEST_F(NotasFiscaisTest, ValidationFailureAndPrintChecks)
{
    NotaFiscal &nota = *nfe.NotasFiscais().Add();
    PrepararNFeRegimeNormal(nota.NFe(), 1);
    nota.NFe().emit.xNome.clear();
    nota.NFe().ide.nNF = 77;
    // Validation works on the generated text, so the text is made again after the name is cleared
    // and the number changed. The 77 then shows up in the message.
    nota.GerarXML();
    try {
        nota.Validar();
        ADD_FAILURE();
    } catch (const EFisNFeException &e) {
        EXPECT_TRUE(
            e.Message().startsWith(QStringLiteral("Falha na validação dos dados da nota: 77\n")));
        EXPECT_EQ(e.Message(), nota.ErroValidacaoCompleto);
        EXPECT_TRUE(nota.ErroValidacao.contains(QStringLiteral("xNome")));
    }
    // The note's data are untouched here; only its text is replaced. The failure shows that
    // Validar() looks for the NFe in the text.
    nota.SetXMLDocumento(QStringLiteral("<outro/>"));
    EXPECT_THROW(nota.Validar(), EFisNFeException);
    EXPECT_TRUE(nota.ErroValidacaoCompleto.endsWith(QStringLiteral("NFe não encontrada no XML")));

    // The fixture attaches no DANFE component, so both print calls must throw. The two messages
    // differ in spelling, DANFe for the note and DANFE for the list, and each is compared in full.
    try {
        nota.Imprimir();
        ADD_FAILURE();
    } catch (const EFisNFeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Componente DANFe não associado."));
    }
    try {
        nfe.NotasFiscais().ImprimirPDF();
        ADD_FAILURE();
    } catch (const EFisNFeException &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Componente DANFE não associado."));
    }
}

} // namespace
