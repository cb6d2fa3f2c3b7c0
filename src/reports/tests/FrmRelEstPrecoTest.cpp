// The stock valued against a price book as a user runs it: opened by its classic menu item,
// filters typed, "&Selecionar" clicked on either result page, rows and the totals line read as
// shown.
#include "reports/FrmRelEstPreco.h"
#include "core/data/Conexao.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ToolBar.h"
#include "reports/tests/GradeTestSupport.h"
#include "reports/tests/RelatoriosTestSupport.h"

#include <QRegularExpression>

#include <algorithm>

namespace {

// The statements in SetUpTestSuite spell this code out as 7300 inside their text, so the constant
// and the statements have to change together. The supplier, price book, department and product
// codes (73xx and 80xx) are fixed in the same way and reappear in the expected rows.
constexpr int EmpresaPreco = 7300;

// Opens the price stock screen anew for each test over one small set of rows shared by the suite.
// The expected sums and row orders below are worked out from those rows, so changing a quantity,
// cost, price or date there changes several tests.
class FrmRelEstPrecoTest : public RelatoriosTest
{
protected:
    static void SetUpTestSuite()
    {
        // The base suite setup runs first because the probe after it already queries the database.
        // Finding product 8001 means an earlier run left the rows in place, and inserting them
        // again would duplicate their codes.
        RelatoriosTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from pro where procod = 8001")))
            return;
        // Rows that others refer to come first: the tax regime before its code, the parties before
        // the company and suppliers that use their codes, the products before packaging, stock,
        // prices and supplier links. Dates are relative to current_date, so Alfa stays 40 days old
        // and Beta 10 whatever day the suite runs.
        const char *const linhas[] = {
            "insert into regtrib (regtribcod, regtribdes) values (7391, 'REGIME PRECO')",
            "insert into cstpiscofins (cstpiscofinscod, cstpiscofins_regtribcod) values ('01', "
            "7391)",
            "insert into par (parcod, pardes, parmuncod) select 7300, 'EMPRESA PRECO', min(muncod) "
            "from mun",
            "insert into par (parcod, pardes) values (7351, 'FORNECEDOR P1'), (7352, "
            "'FORNECEDOR P2')",
            "insert into emp (empparcod, empregtribcod) values (7300, 7391)",
            "insert into forn (forparcod) values (7351), (7352)",
            "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (7371, 'LIVRO PRECO', 'SP', "
            "7300)",
            "insert into depp (deppcod, deppdes) values (7381, 'DEPTO PRECO')",
            // Gama has no price in the book; Açúcar has no supplier and never had an entry.
            "insert into pro (procod, prodes, proref, prodeppcod, proembmaster) values (8001, "
            "'ALFA', 'A1', 7381, 5), (8002, 'BETA', 'B1', 7381, 0), (8003, 'GAMA', 'G1', 7381, "
            "null), (8004, 'ACUCAR', 'C1', 7381, 1)",
            "insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult) values "
            "(8001, 8001, 'P', 'UN', 'UN', 1), (8002, 8002, 'P', 'UN', 'UN', 1), (8003, 8003, "
            "'P', 'UN', 'UN', 1), (8004, 8004, 'P', 'UN', 'UN', 1)",
            "insert into est (estempparcod, estprocod, estqtde, estcustoreal, estcustocompra, "
            "estdispven, estcstpiscofinscod, estdtultentr) values (7300, 8001, 5, 4, 5, 'S', "
            "'01', current_date - 40), (7300, 8002, 2, 6, 7, 'S', '01', current_date - 10), "
            "(7300, 8003, 9, 1, 1, 'S', '01', null), (7300, 8004, 1, 1, 1, 'S', '01', null)",
            "insert into preco (precolpcod, precoprocod, precovlvendaatual) values (7371, 8001, "
            "10), (7371, 8002, 13), (7371, 8004, 12)",
            // Beta has two principal suppliers.
            "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo) values (7300, 7351, "
            "8001, 'P'), (7300, 7351, 8002, 'P'), (7300, 7352, 8002, 'P')",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromUtf8(l));
    }
    void SetUp() override
    {
        RelatoriosTest::SetUp();
        // The session company is set before the menu action creates the screen, since the stock
        // rows and supplier links belong to company 7300 alone. The screen registry is emptied and
        // refilled for each test, so the menu item resolves to a fresh registration.
        DefineEmpresaSessao(EmpresaPreco);
        LimpaRegistroTelas();
        RegistrarTelasRelatorios();
        AcaoItemMenuClassico(QStringLiteral("relEst"))();
        tela = FrmRelEstPreco;
        // A fatal failure here skips the test body, while TearDown still runs; deleting the null
        // pointer there does nothing.
        ASSERT_TRUE(tela);
        // Every selection needs a price book, so it is filled in here and a test types only the
        // filters it is about.
        tela->EditLP->SetText(QStringLiteral("7371"));
    }
    void TearDown() override
    {
        delete tela.data();
        RelatoriosTest::TearDown();
    }

    // The result page chosen as the user chooses its tab.
    void Pagina(TTabSheet *pagina)
    {
        // The page is made active before the handler is called by hand, so that the handler
        // already finds the new page in place.
        tela->PageControl1->SetActivePage(pagina);
        tela->PageControl1->OnChange(tela->PageControl1);
    }

    // Reduces each row to product and supplier, which is enough to tell Beta's two rows apart. A
    // product without a supplier ends in a bare bar, as in "8004|".
    QStringList Produtos() const
    {
        return LinhasDaConsulta(tela->QRelEstPro, {"estprocod", "fpeforparcod"});
    }

    QPointer<TFrmRelEstPreco> tela;
};

} // namespace

TEST_F(FrmRelEstPrecoTest, FiltrosPorProduto)
{
    EXPECT_EQ(tela->Caption().left(29), QStringLiteral("Relatório de Estoque - Preços"));
    struct Caso
    {
        // Each case holds a label for the failure trace, the filters to type and the rows expected
        // in grid order. That order follows the descriptions, so Açúcar (8004) precedes Alfa
        // (8001).
        const char *Nome;
        std::function<void(TFrmRelEstPreco *)> Faz;
        QStringList Linhas;
    };
    // Gama has no price in the book; Beta is listed once per principal supplier.
    const QList<Caso> casos{
        {"livro", [](auto *) {}, {"8004|", "8001|7351", "8002|7351", "8002|7352"}},
        {"fornecedor", [](auto *t) { t->EditAV2->SetText(QStringLiteral("7352")); }, {"8002|7352"}},
        {"sem venda a 30 dias",
         [](auto *t) { t->EditSemVenda->SetText(QStringLiteral("30")); },
         {"8004|", "8001|7351"}},
        {"venda inferior a 12,5",
         [](auto *t) {
             // Prices 12 and 10 lie below 12,5 and stay; Beta's 13 drops out. The loop clears the
             // edits but not these two combos, so this case has to remain last or the reset has to
             // include them.
             t->ComboV->SetItemIndex(1);
             t->ComboFlagV->SetItemIndex(1);
             t->EditValor->SetText(QStringLiteral("12,5"));
         },
         {"8004|", "8001|7351"}},
    };
    // One screen serves all the cases, hence the clearing of the three edits first. With 30 days
    // typed, Alfa's entry of 40 days ago passes, Beta's of 10 days ago does not, and Açúcar passes
    // with no entry date at all.
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        tela->EditAV2->Clear();
        tela->EditSemVenda->Clear();
        tela->EditValor->Clear();
        c.Faz(tela);
        ASSERT_TRUE(tela->Selecionar());
        // Only positions from 2 onward are sorted, so the order of the first two rows is still
        // checked. The lower bound matters when a filter leaves one row: min(2, 1) gives an empty
        // range instead of an iterator past the end.
        QStringList linhas = Produtos();
        // Beta's two rows come in either order.
        std::sort(linhas.begin() + std::min<qsizetype>(2, linhas.size()), linhas.end());
        EXPECT_EQ(linhas, c.Linhas);
    }
    EXPECT_EQ(tela->PageControl2->ActivePage(), tela->TabResultado);
    SalvaImagem(*tela, QStringLiteral("FrmRelEstPreco.png"));
}

TEST_F(FrmRelEstPrecoTest, EntradasRecusadas)
{
    tela->EditLP->Clear();
    // The expected message is queued before the call that raises it, because the dialog is
    // answered while Selecionar is still running.
    EsperaMensagem(QStringLiteral("Selecione pelo menos o livro de preço."));
    EXPECT_FALSE(tela->Selecionar());
    // The book goes back in so that the second refusal can come only from the supplier code, which
    // must be a whole number.
    tela->EditLP->SetText(QStringLiteral("7371"));
    tela->EditAV2->SetText(QStringLiteral("1,5"));
    EsperaMensagem(QStringLiteral("Código inválido: 1,5"));
    EXPECT_FALSE(tela->Selecionar());
    EXPECT_FALSE(tela->QRelEstPro->Active());
}

// The supplier page sums its products; the totals line is that selection's, with no
// per-product selection before it; back on the product page rows come by code, and each page
// exports under its own name.
TEST_F(FrmRelEstPrecoTest, PorFornecedorTotaisEOrdem)
{
    Pagina(tela->TabFornecedor);
    ASSERT_TRUE(tela->Selecionar());
    EXPECT_FALSE(tela->QRelEstPro->Active());
    // Supplier 7351 has Alfa and Beta: costs 4 + 6 and 5 + 7, prices 10 + 13, and total 5 x 10 + 2
    // x 13 = 76. Costs and prices are added per product without the quantity; only the total is
    // multiplied by it.
    EXPECT_EQ(LinhasDaConsulta(tela->QRelEstForn, {"fpeforparcod", "estcustoreal", "estcustocompra",
                                                   "precovlvendaatual", "total"}),
              (QStringList{"7351|10,00|12,00|23,00|76,00", "7352|6,00|7,00|13,00|26,00",
                           "|1,00|1,00|12,00|12,00"}));
    // The totals do weigh by quantity and count Beta once per supplier, hence 4 products. Real
    // cost is 5 x 4 + 2 x (2 x 6) + 1 = 45, purchase cost 25 + 28 + 1 = 54, and sales value 50 +
    // 52 + 12 = 114.
    EXPECT_EQ(tela->Panel2->Caption(),
              QStringLiteral("Qtde de Produtos:4     Custo Real: 45,00    Custo Compra: 54,00"
                             "        Vlr Venda * Qtde: 114,00"));
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral("/RelatorioDeEstoqueFornecedor \\d\\d-\\d\\d-\\d{4} \\d{6}$"))
                    .match(tela->NomeExportacao())
                    .hasMatch())
        << tela->NomeExportacao().toStdString();

    Pagina(tela->TabProduto);
    ASSERT_TRUE(tela->Selecionar());
    QStringList linhas = Produtos();
    // Sorts just positions 1 and 2, Beta's pair. Alfa first and Açúcar last remain as the grid
    // gave them, which proves the order by code.
    std::sort(linhas.begin() + 1, linhas.begin() + 3);
    EXPECT_EQ(linhas, (QStringList{"8001|7351", "8002|7351", "8002|7352", "8004|"}));
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("/RelatorioDeEstoqueProduto\\d\\d-\\d\\d-\\d{4} \\d{6}$"))
            .match(tela->NomeExportacao())
            .hasMatch())
        << tela->NomeExportacao().toStdString();
}
