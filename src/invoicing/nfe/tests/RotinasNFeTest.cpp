/*
 * Checks the NF-e helper routines in three groups: the access key (validation and prefix removal),
 * the recording of an authorisation protocol, and the DANFE printed or saved from an XML file. The
 * key tests are pure string work on digits built by two small local functions. The protocol tests
 * need the test database and a session company, and insert their own invoices. The DANFE tests
 * need neither: a replacement report form counts the print jobs in a global, and the files live in
 * a temporary folder that is also the program's home.
 */
#include "invoicing/nfe/RotinasNFe.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/validation/Documentos.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "documents/nfe/tests/NotasReferencia.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Variant.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A 44-digit key: the 43 digits given plus their check digit.
QString Chave(const QString &prefixo43)
{
    return prefixo43 + CalculaDigitoModulo11(prefixo43);
}

// The modulo-11 weighted sum's remainder of 43 digits (weights 2..9 from the right).
int Resto(const QString &digitos)
{
    // Worked case: kBase + "1" sums to 658, and 658 % 11 leaves 9. Written apart from
    // CalculaDigitoModulo11, so the test can pick prefixes by remainder without relying on the
    // routine that yields the digit.
    int soma = 0, peso = 2;
    for (qsizetype i = digitos.size() - 1; i >= 0; --i) {
        soma += digitos.at(i).digitValue() * peso;
        // The weights cycle 2, 3, ... 9, 2, so the rightmost digit weighs 2 and the ninth from the
        // right weighs 2 again.
        peso = peso == 9 ? 2 : peso + 1;
    }
    return soma % 11;
}

// 42 digits, one short of a prefix: the tests append one digit to vary the remainder, and the
// check digit completes the 44.
const QString kBase = QStringLiteral("352412123456780001955500100000012312345678");

TEST(ValidaChaveNFe, ChecksLengthDigitsAndCheckDigit)
{
    // A prefix whose remainder is 0 or 1 must end in "0".
    QString restoBaixo;
    // The appended digit weighs 2, so each step moves the sum by 2 and the ten digits give ten
    // different remainders out of eleven; at least one of 0 and 1 must turn up. Here kBase adds
    // 656, so d = 2 gives 660, remainder 0.
    for (int d = 0; d <= 9 && restoBaixo.isEmpty(); ++d) {
        const QString p = kBase + QString::number(d);
        // For these remainders 11 minus the remainder would be 11 or 10, which is not a single
        // digit; the key then ends in 0.
        if (Resto(p) <= 1)
            restoBaixo = p;
    }
    ASSERT_FALSE(restoBaixo.isEmpty());
    const QString valida = Chave(kBase + QStringLiteral("1"));
    QString digitoErrado = valida;
    // Next digit up, with 9 wrapping to 0, so the character stays a digit and only the check can
    // fail.
    digitoErrado[43] = QChar(u'0' + (valida.at(43).digitValue() + 1) % 10);
    QString comLetra = valida;
    comLetra[10] = u'A';

    // Each refused key breaks one rule: 43 or 45 characters, a wrong last digit, a letter inside.
    // The one starting with "NFe" is 44 characters long, so its length alone cannot refuse it.
    const struct
    {
        QString chave;
        bool valida;
    } casos[] = {
        {valida, true},
        {valida.left(43), false},
        {valida + QStringLiteral("0"), false},
        {digitoErrado, false},
        {restoBaixo + QStringLiteral("0"), true},
        {restoBaixo + QStringLiteral("1"), false},
        {comLetra, false}, // never the digit routine's conversion error
        {QString(), false},
        {QStringLiteral("NFe") + valida.left(41), false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(ValidaChaveNFe(c.chave), c.valida) << c.chave.toStdString();
}

// The prefix is cut by position; text of three characters or fewer gives an empty string instead
// of an error.
TEST(RetiraPrefixoChave, DropsTheFirstThreeCharacters)
{
    const QString chave = Chave(kBase + QStringLiteral("7"));
    EXPECT_EQ(RetiraPrefixoChave(QStringLiteral("NFe") + chave), chave);
    EXPECT_EQ(RetiraPrefixoChave(QStringLiteral("NFe")), QString());
    EXPECT_EQ(RetiraPrefixoChave(QStringLiteral("NF")), QString());
    EXPECT_EQ(RetiraPrefixoChave(QString()), QString());
}

// Gives the protocol test a company, a client and invoices with an NF-e row, in the real tables of
// the test database.
class ProtocoloNFeTest : public ::testing::Test
{
protected:
    static constexpr int Empresa = 8601;
    static constexpr int Cliente = 8602;

    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        // The company's row stands for both records: when it is already in the database, neither
        // insert runs again.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = :0"), Empresa)) {
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (:0, 'EMPRESA'), "
                                      "(:1, 'CLIENTE')"),
                       VarArrayOf({Empresa, Cliente}));
            ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (:0)"), Empresa);
        }
        DefineEmpresaSessao(Empresa);
    }

    // Inserts an invoice and its NF-e row and returns the code the database generated. The row
    // starts with an id and a receipt, so a test can see whether a later update leaves them alone.
    static int NotaComNFe(int numero)
    {
        const int nfcod =
            RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfnum, "
                                           "nfserie, nfsta) values (:0, :1, :2, '1', 'FT') "
                                           "returning nfcod"),
                            VarArrayOf({Empresa, Cliente, numero}))
                .AsInteger();
        ExecutaSQL(QStringLiteral("insert into nfe (nfenfcod, nfe_infprot_id, nfe_infprot_recibo) "
                                  "values (:0, 'ID1', 'REC1')"),
                   nfcod);
        return nfcod;
    }
};

TEST_F(ProtocoloNFeTest, WritesTheProtocolOfOneInvoiceOnly)
{
    // Two invoices, only the first updated: the second shows that the update is limited to the
    // code it is given.
    const int a = NotaComNFe(501);
    const int b = NotaComNFe(502);
    const QDateTime recebido(QDate(2024, 3, 3), QTime(14, 5, 6));
    AtualizaProtocoloNFe(a, QStringLiteral("2"), QStringLiteral("SP_NFE_1.0"), recebido,
                         QStringLiteral("abc="), QStringLiteral("100"),
                         QStringLiteral("135240000000001"),
                         QStringLiteral("Autorizado o uso da NF-e"));
    const auto q = AbreConsultaSQL(
        QStringLiteral("select nfenfcod, to_char(nfe_infprot_dhrecbto, 'YYYY-MM-DD HH24:MI:SS') "
                       "as dh, nfe_infprot_nprot, nfe_infprot_msg, nfe_infprot_tpamb, "
                       "nfe_infprot_veraplic, nfe_infprot_digval, nfe_infprot_cstat, "
                       "nfe_infprot_id, nfe_infprot_recibo from nfe where nfenfcod in (:0, :1) "
                       "order by nfenfcod"),
        VarArrayOf({a, b}));
    ASSERT_FALSE(q->Eof());
    QStringList valores;
    // Starts at 1 to skip nfenfcod, whose value is generated and differs between runs. The last
    // two values, ID1 and REC1, are the ones NotaComNFe wrote and must survive the update.
    for (int i = 1; i < q->FieldCount(); ++i)
        valores << q->Fields(i).AsString();
    EXPECT_EQ(valores,
              (QStringList{QStringLiteral("2024-03-03 14:05:06"), QStringLiteral("135240000000001"),
                           QStringLiteral("Autorizado o uso da NF-e"), QStringLiteral("2"),
                           QStringLiteral("SP_NFE_1.0"), QStringLiteral("abc="),
                           QStringLiteral("100"), QStringLiteral("ID1"), QStringLiteral("REC1")}));
    // The second row is invoice b; its protocol number and date must still be null.
    q->Next();
    EXPECT_TRUE(q->FieldByName(QStringLiteral("nfe_infprot_nprot")).IsNull());
    EXPECT_TRUE(q->FieldByName(QStringLiteral("dh")).IsNull());
    // The invoice header follows its NF-e row.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select nfs_ws_retorno_infprot_nprot from nf where "
                                             "nfcod = :0"),
                              a)
                  .AsString(),
              QStringLiteral("135240000000001"));
    NotaExcluida(501, QStringLiteral("1"), Cliente, Empresa); // reads, gives nothing back
}

// DANFE of a saved XML file -----------------------------------------------------------------

struct Impressao
{
    int trabalhos = 0;
    // Number of the note last printed, or -1 when the form had no note.
    int nNF = 0;
};
// Global because the form's callbacks write to it and the component creates the form itself; SetUp
// resets it for each test.
Impressao gImpressao;

// Runs the DANFE routines with a minimal form registered under the portrait form's name, so a test
// sees which note reached the report without using a printer.
class DANFeArquivoTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        gImpressao = Impressao();
        TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLRetrato"), [] {
            auto form = std::make_unique<TfrlDANFeRL>();
            // The callbacks keep this plain pointer because ownership leaves with the returned
            // form. They are stored in the form's own report, so they last no longer than the form
            // they point to.
            TFormularioRL *f = form.get();
            TRLReport &r = form->Relatorio;
            TRLBand *banda = r.AddBand(TRLBandType::Header);
            TRLLabel *titulo = banda->Add<TRLLabel>();
            titulo->Width = 400;
            titulo->Height = 20;
            // The caption is set when the band prints, since the note is not yet known while the
            // form is being built.
            banda->BeforePrint = [f, titulo](TRLBand &, bool &) {
                titulo->Caption =
                    QStringLiteral("NOTA ") + QString::number(f->NotaImpressa->ide.nNF);
            };
            // Replaces the sending to the printer: the job is only counted and its note number
            // kept.
            r.PrintDocument = [f](const TReportDocument &, QPrinter &) {
                ++gImpressao.trabalhos;
                gImpressao.nNF = f->NotaImpressa ? f->NotaImpressa->ide.nNF : -1;
            };
            return form;
        });
        danfe.MostraStatus = false;
        danfe.MostraPreview = false;
        danfe.SetPathPDF(pasta.filePath(QStringLiteral("pdf")) + u'/');
        componente.SetDANFE(&danfe);
    }
    void TearDown() override
    {
        // The registration is static and would outlive the test, so it is replaced by an empty
        // one.
        TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLRetrato"), {});
    }

    // An XML file holding the reference note numbered `numero`.
    QString Arquivo(int numero)
    {
        // A separate component builds the note, so the list of the component under test is not
        // touched. The number is set after the reference data and before GerarXML, so that it
        // reaches the XML. The file closes when the function returns, before a caller reads it.
        TFisNFe outro;
        NotaFiscal *nota = outro.NotasFiscais().Add();
        PrepararNFeRegimeNormal(nota->NFe(), 2);
        nota->NFe().ide.nNF = numero;
        nota->GerarXML();
        const QString nome = pasta.filePath(QStringLiteral("nota%1-nfe.xml").arg(numero));
        QFile f(nome);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(nota->XMLDocumento().toUtf8());
        return nome;
    }

    QTemporaryDir pasta;
    TFisNFe componente;
    TFisNFeDANFeRL danfe;
};

TEST_F(DANFeArquivoTest, PrintsAndSavesTheNoteOfTheFileLeavingTheListAlone)
{
    // Note 99 is already in the list and the file holds 321: printing must show 321, and at the
    // end the list must still hold just 99.
    componente.NotasFiscais().Add()->NFe().ide.nNF = 99;
    const QString arquivo = Arquivo(321);

    ImprimeDANFEArquivo(componente, arquivo);
    EXPECT_EQ(gImpressao.trabalhos, 1);
    EXPECT_EQ(gImpressao.nNF, 321);

    SalvaPDFArquivo(componente, arquivo);
    const QStringList pdfs =
        QDir(pasta.filePath(QStringLiteral("pdf"))).entryList({QStringLiteral("*.pdf")});
    ASSERT_EQ(pdfs.size(), 1);
    EXPECT_TRUE(pdfs.at(0).endsWith(QStringLiteral("-nfe.pdf")));

    ASSERT_EQ(componente.NotasFiscais().Count(), 1);
    EXPECT_EQ(componente.NotasFiscais().Items(0)->NFe().ide.nNF, 99);
}

TEST_F(DANFeArquivoTest, RefusesAMissingFileOrOneWithoutANote)
{
    // Returns the message of the exception, or a marker text when none is thrown, so a routine
    // that wrongly succeeds fails the comparison.
    const auto mensagem = [](auto f) {
        try {
            f();
        } catch (const Exception &e) {
            return e.Message();
        }
        return QStringLiteral("<sem erro>");
    };
    const QString ausente = pasta.filePath(QStringLiteral("ausente.xml"));
    EXPECT_EQ(mensagem([&] { ImprimeDANFEArquivo(componente, ausente); }),
              QStringLiteral("Arquivo XML da NF-e não encontrado: ") + ausente);
    const QString outro = pasta.filePath(QStringLiteral("outro.xml"));
    QFile f(outro);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Well-formed XML with another root element, so the refusal comes from the absent note and not
    // from a parsing error.
    f.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?><cteProc/>");
    // Closed here because f lives until the end of the test, and the content must be on disk
    // before the routine opens the file.
    f.close();
    EXPECT_EQ(mensagem([&] { SalvaPDFArquivo(componente, outro); }),
              QStringLiteral("O arquivo não contém uma NF-e: ") + outro);
    EXPECT_EQ(gImpressao.trabalhos, 0);
}

} // namespace
