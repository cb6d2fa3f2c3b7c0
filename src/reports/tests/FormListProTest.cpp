// The product counting sheet printed as a user prints it: the printer dialog answered with a port
// mapped to a file, the port's bytes compared with golden files and read back by page.
#include "core/tests/ValidacaoTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/printing/FormImpressoras.h"
#include "platform/print/TRawPrinter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/ToolBar.h"
#include "reports/FormListPro.h"
#include "reports/RegistroRelatorios.h"
#include "shell/RegistroTelas.h"
#include "testsupport/SaidaTextoTeste.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int EmpresaListagem = 7700;    // addresses A01, A02, A03 (another supplier), B01, none
constexpr int EmpresaPaginaCheia = 7701; // 55 products of one supplier in one street

// Each test prints for real into a temporary file: the seed rows go in once per suite, SetUp maps
// LPT1 to the file, Imprime drives the screen and the printer dialog, and the tests read the bytes
// it returns. The screen, the port map and the registry of screens are shared by the whole
// process, so SetUp and TearDown put them back around each test.
class FormListProTest : public ValidacaoTest
{
protected:
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // Company 7700 stands for the whole seed. The inserts below have no conflict clause, so
        // they must not run again on a database that already has them.
        if (ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = 7700")))
            return;
        // Rows come before the rows that refer to them: par before emp and forn, marcas before
        // pro, pro before uve_base, est and fpe. The two updates of pro change no value and run
        // once the units of those products exist. For company 7701, n from 1 to 55 gives products
        // 7801 to 7855 at C01 to C55; the padding to two digits makes text order match numeric
        // order, C02 before C10.
        const char *const linhas[] = {
            "insert into par (parcod, pardes) values (7700, 'EMPRESA LISTAGEM'), (7701, "
            "'EMPRESA PAGINA CHEIA'), (7751, 'FORNECEDOR UM'), (7752, 'FORNECEDOR DOIS')",
            "insert into emp (empparcod) values (7700), (7701)",
            "insert into forn (forparcod) values (7751), (7752)",
            "insert into marcas (marcascod, marcasdes) values (7741, 'MARCA L')",
            "insert into pro (procod, prodes, promarcascod) values (7711, 'ARROZ', 7741), (7712, "
            "'FEIJAO', 7741), (7713, 'OLEO DE SOJA REFINADO TIPO UM EXTRA LONGO', 7741), (7714, "
            "'SAL', 7741), (123, 'ACUCAR', 7741)",
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
            "(7711, 7711, 'P', 'FARDO', 'FD', 1), (7712, 7712, 'P', 'PACOTE', 'PC', 1), (7713, "
            "7713, 'P', 'CAIXA', 'CX', 1), (7714, 7714, 'P', 'SACO', 'SC', 1), (7715, 123, 'P', "
            "'KG', 'KG', 1)",
            "update pro set procod = procod where procod in (7711, 7712, 7713, 7714, 123)",
            "insert into est (estempparcod, estprocod, estend) values (7700, 7711, 'A01'), (7700, "
            "7712, 'A02'), (7700, 7713, 'A03'), (7700, 7714, 'B01'), (7700, 123, null)",
            "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (7700, 7751, "
            "7711, 'P'), (7700, 7751, 7712, 'P'), (7700, 7752, 7713, 'P'), (7700, 7751, 7714, "
            "'P'), (7700, 7751, 123, 'P')",
            "insert into pro (procod, prodes, promarcascod) select 7800 + n, 'ITEM ' || "
            "lpad(n::text, 2, '0'), 7741 from generate_series(1, 55) n",
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) select "
            "7800 + n, 7800 + n, 'P', 'UN', 'UN', 1 from generate_series(1, 55) n",
            "update pro set procod = procod where procod between 7801 and 7855",
            "insert into est (estempparcod, estprocod, estend) select 7701, 7800 + n, 'C' || "
            "lpad(n::text, 2, '0') from generate_series(1, 55) n",
            "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) select 7701, 7751, "
            "7800 + n, 'P' from generate_series(1, 55) n",
            "insert into impressora (impr_nome, impr_porta) values ('Matricial Listagem', 'LPT1')",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
    }
    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // Stops the set-up here if the directory could not be created, before the port is mapped
        // to a path inside it.
        ASSERT_TRUE(portas_.isValid());
        TRawPrinter::SetPortMap({{QStringLiteral("LPT1"), Porta()}});
        LimpaRegistroTelas();
        RegistrarTelasRelatorios();
    }
    void TearDown() override
    {
        // Deleting is harmless when the test ended before the screen was opened, as the pointer is
        // then null.
        delete FormListPro.data();
        TRawPrinter::SetPortMap({});
        ValidacaoTest::TearDown();
    }

    QString Porta() const { return portas_.filePath(QStringLiteral("lpt1.prn")); }

    // The screen opened by its form key for `empresa`, "&Imprimir" on LPT1 with `copias`
    // copies; the port's bytes.
    QByteArray Imprime(int empresa, int copias)
    {
        DefineEmpresaSessao(empresa);
        AberturaTela(QStringLiteral("formlistpro"))();
        // An ASSERT would not compile in a function that returns a value, so the failure is
        // recorded here and the null pointer is left by hand below.
        EXPECT_TRUE(FormListPro);
        if (!FormListPro)
            return {};
        EXPECT_EQ(FormListPro->Caption(), QStringLiteral("Listagem de produtos"));
        SalvaImagem(*FormListPro, QStringLiteral("FormListPro.png"));
        // The answer must be queued before the click on tbGerar, which brings the dialog up.
        dialogs.AnswerForm(QStringLiteral("TFormImpressoras"), [copias](TForm &form) {
            auto &f = dynamic_cast<TFormImpressoras &>(form);
            const int indice = f.ListPorta.indexOf(QStringLiteral("LPT1"));
            f.ComboBox1->setCurrentIndex(indice);
            // Qt emits activated only for a user's choice, not for setCurrentIndex, so the signal
            // is sent by hand for the dialog to react as to a real selection.
            Q_EMIT f.ComboBox1->activated(indice);
            f.SpinEdit1->SetValue(copias);
            f.Button2->Click();
            return mrNone;
        });
        FormListPro->tbGerar->Click();
        QFile f(Porta());
        // A port file that cannot be opened gives the same empty bytes as a job that printed
        // nothing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir portas_;
    // Holds the server clock still, so that the output can match a stored golden file byte for
    // byte.
    TRelogioServidorFixo relogio_{QDateTime(QDate(2026, 3, 20), QTime(9, 15, 7))};
};

} // namespace

// A page per street letter and supplier: A01 and A02 of one supplier together, A03 of another
// supplier on a page of its own, B01 on a new page, a product without address in street "",
// product 123 as 000000123.
TEST_F(FormListProTest, PaginasPorRuaEFornecedor)
{
    const QByteArray uma = Imprime(EmpresaListagem, 1);
    EXPECT_EQ(ComparaComGoldenTexto(uma, ArquivoGoldenTexto(QStringLiteral("src/reports/tests"),
                                                            QStringLiteral("listagem-produtos"),
                                                            QStringLiteral("ruas"))),
              QString());
    // The length is explicit because the third byte is zero, where a plain C string would end
    // after two bytes. The literal is split before the 2 because the compiler would otherwise read
    // it as one more digit of the hex escape.
    EXPECT_TRUE(uma.startsWith(QByteArray("\x1bx\x00\x1bP\x1b\x12\x1b"
                                          "2\x1bP",
                                          11)));
    const TLeitorSaidaTexto leitor(uma);
    ASSERT_EQ(leitor.Paginas(), 4);
    const QStringList ruas{"Rua : A", "Rua : A", "Rua : B", "Rua : "};
    const QStringList fornecedores{
        "Fornecedor : 7751 FORNECEDOR UM", "Fornecedor : 7752 FORNECEDOR DOIS",
        "Fornecedor : 7751 FORNECEDOR UM", "Fornecedor : 7751 FORNECEDOR UM"};
    for (int p = 1; p <= 4; ++p) {
        SCOPED_TRACE(p);
        // The arguments are page, line, first column and width: three blanks, "Pagina: " and four
        // digits make 15. The number runs on across streets and suppliers.
        EXPECT_EQ(leitor.Texto(p, 1, 46, 15), QStringLiteral("   Pagina: 000%1").arg(p));
        EXPECT_EQ(leitor.Linha(p, 6), ruas[p - 1]);
        EXPECT_EQ(leitor.Linha(p, 9), fornecedores[p - 1]);
    }
    // Twelve heading lines plus A01 and A02 make 14; the closing rule is not on this page but
    // after the last product of the report, on page 4.
    EXPECT_EQ(leitor.Linhas(1).size(), 14);
    EXPECT_TRUE(leitor.Linha(1, 13).startsWith(QStringLiteral("A01       ARROZ MARCA L FARDO")));
    EXPECT_EQ(leitor.Texto(4, 13, 1, 10), QString(10, QLatin1Char(' ')));
    // Nine digits, a blank, KG, a blank and seven underscores fill the 20 columns from 61.
    EXPECT_EQ(leitor.Texto(4, 13, 61, 20), QStringLiteral("000000123 KG _______"));
    EXPECT_EQ(leitor.Linha(4, 14), QString(143, QLatin1Char('=')));
}

// Three copies go to the one output in turn, each from page 1; a full page holds the 4 page
// lines, the 3 street lines, the 5 supplier lines and 54 products, the 55th on the next page.
TEST_F(FormListProTest, CopiasEPaginaCheia)
{
    const QByteArray uma = Imprime(EmpresaListagem, 1);
    const QByteArray tres = Imprime(EmpresaListagem, 3);
    // Also shows that each print replaces the port file: had the second job been appended to the
    // first, four copies would be read.
    EXPECT_EQ(tres, uma + uma + uma);
    EXPECT_EQ(tres.count("Pagina: 0001"), 3);

    const TLeitorSaidaTexto cheia(Imprime(EmpresaPaginaCheia, 1));
    ASSERT_EQ(cheia.Paginas(), 2);
    EXPECT_EQ(cheia.Linhas(1).size(), 66);
    EXPECT_TRUE(cheia.Linha(1, 66).startsWith(QStringLiteral("C54")));
    EXPECT_TRUE(cheia.Linha(2, 13).startsWith(QStringLiteral("C55")));
    EXPECT_EQ(cheia.Texto(2, 1, 46, 15), QStringLiteral("   Pagina: 0002"));
}
