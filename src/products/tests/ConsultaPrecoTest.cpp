// The price consultations on the sales fixture: the base prices of "f_preco_base", the price
// list by product, the price checker and the price table report request.
#include "core/listings/FormListagem.h"
#include "core/printing/RelatorioJasper.h"
#include "platform/db/TField.h"
#include "platform/ui/Button.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/Edit.h"
#include "platform/ui/RadioGroup.h"
#include "products/FormConsultaPrecoProduto.h"
#include "products/FormListaPrecoProduto.h"
#include "products/FormTabPreco.h"
#include "products/RegistroProdutos.h"
#include "products/RegistroTelasProdutos.h"
#include "registrations/tests/TabelaSimplesTestSupport.h"
#include "testsupport/FixtureVendas.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <functional>

namespace {

using F = TFixtureVendas;

// Holds the ground shared by the price tests: SetUp opens a transaction, loads the sales fixture
// and adds rows of its own, and TearDown undoes them all. A test changes rows with Executa, opens
// one screen with Abre, types or clicks, and compares what the screen's query holds with a table
// of cases.
class ConsultaPrecoTest : public TabelaSimplesTest
{
protected:
    // The static of the same name in the base class is hidden by this one, so it is called by
    // name, and first. googletest runs this once for the suite, before the first SetUp.
    static void SetUpTestSuite()
    {
        TabelaSimplesTest::SetUpTestSuite();
        RegistrarParesColunasProdutos();
    }

    // The sales fixture in a transaction undone after the test; company 1's default book is the
    // fixture's book and it shows the barcode and IPI columns; company 2 has a book of its own
    // with product 130, priced only there.
    void SetUp() override
    {
        TabelaSimplesTest::SetUp();
        RegistrarTelasProdutos();
        // The transaction opens before Monta, so the fixture's own rows are inside it too and the
        // rollback takes them back with the rest.
        dbvux().StartTransaction();
        F(dbvux()).Monta();
        DefineEmpresaSessao(F::Empresa);
        // The fixture's products get their short description here, cut at 30 characters as Produto
        // does for the ones it adds. Product 130 comes later and writes its own.
        Executa(QStringLiteral("update pro set prodesreduzida = left(prodes, 30)"));
        // Book 2 is inserted before the conf row that names it as company 2's default and before
        // the price of product 130.
        Executa(QStringLiteral("insert into lp (lpcod, lpdes, lpuf, lpempparcod) values "
                               "(2, 'LIVRO EMPRESA DOIS', 'SP', 2)"));
        Executa(QStringLiteral("insert into conf (confempparcod, conflpcod, "
                               "conf_exibe_ean_tabela_preco, conf_exibe_ipi_tabela_preco) "
                               "values (1, 1, 'S', 'S'), (2, 2, 'S', 'S')"));
        // Gives packaging 1301, barcode BC130, stock 5 in company 1 and price 10 in book 2.
        // Because the stock is there, a search made by company 1 that misses the product misses it
        // for its price book and not for lack of stock.
        Produto(130, QStringLiteral("PRODUTO DO LIVRO DOIS"), QStringLiteral("LD2"), 10, 5, 2);
    }

    void TearDown() override
    {
        // The screen goes before the rollback, so that no open query of it outlives the rows it
        // was reading. A screen that has already been destroyed has left the pointer null and is
        // skipped.
        if (tela_)
            delete tela_.data();
        // Rolling back is tried only while the transaction is still open, and before the base
        // class takes down its own part.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        TabelaSimplesTest::TearDown();
    }

    // The values fill the parameters :0, :1 and so on by their position in the array; a statement
    // without parameters leaves the second argument out.
    static void Executa(const QString &sql, const Variant &valores = Variant())
    {
        ExecutaSQL(sql, valores);
    }

    // A product with its unit packaging (code product × 10 + 1, barcode "BC" + code), stock in
    // company 1 and a price in the book.
    static void Produto(int codigo, const QString &descricao, const QString &referencia,
                        double preco, double estoque, int livro = F::Livro)
    {
        // The product row comes first, since the packaging, stock and price rows below refer to
        // its code.
        Executa(QStringLiteral("insert into pro (procod, prodes, prodesreduzida, proref) values "
                               "(:0, :1, :2, :3)"),
                VarArrayOf({codigo, descricao, descricao.left(30), referencia}));
        // Product 12, for example, gets packaging 121 with barcode BC12. Multiple 1 and difference
        // 0 % make the packaging's price the same as the book's price, so a case can expect the
        // very number passed in.
        Executa(
            QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                           "uvemult, uvedivunit, uvepercdifpreco, uvecodbar, uvedispven) "
                           "values (:0, :1, 'P', 'UNIDADE', 'UN', 1, 1, 0, :2, 'S')"),
            VarArrayOf({codigo * 10 + 1, codigo, QStringLiteral("BC") + QString::number(codigo)}));
        // The four quantities that are subtracted from the stock are zero, so the whole of estoque
        // is available. The row is always for F::Empresa, whatever book the price goes to.
        Executa(QStringLiteral("insert into est (estempparcod, estprocod, estqtde, estqtderes, "
                               "estqtdebloq, estqtdepend, estqtdediverg, estaliqipi) values (:0, "
                               ":1, :2, 0, 0, 0, 0, 0)"),
                VarArrayOf({F::Empresa, codigo, estoque}));
        // This is the one row that depends on livro: with book 2 the product exists and has stock,
        // but has no price in company 1's book.
        Executa(QStringLiteral("insert into preco (precolpcod, precoprocod, precovlvendaatual) "
                               "values (:0, :1, :2)"),
                VarArrayOf({livro, codigo, preco}));
    }

    // Every row of a statement, its columns joined by a blank.
    static QStringList Linhas(const QString &sql, const Variant &valores = Variant())
    {
        // The query runs on the test's own connection, which is why it sees rows that are not
        // committed.
        TQuery q(&dbvux());
        q.SQL().SetText(sql);
        // Parameters are set only when values were given; the default Variant is empty.
        if (!valores.IsEmpty())
            q.Params().SetValues(valores);
        q.Open();
        QStringList linhas;
        // A row such as (1001, 20.4000) becomes the text "1001 20.4000", which lets a whole result
        // be compared with a plain list of strings. No rows give an empty list.
        for (; !q.Eof(); q.Next()) {
            QStringList colunas;
            for (int i = 0; i < q.FieldCount(); ++i)
                colunas << q.Fields(i).AsString();
            linhas << colunas.join(u' ');
        }
        return linhas;
    }

    // Walks the dataset in its present order and with its present narrowing, so the list also
    // checks sorting and filtering. The cursor is moved by the call.
    static QStringList Coluna(TDataSet &dados, const QString &campo)
    {
        QStringList valores;
        for (dados.First(); !dados.Eof(); dados.Next())
            valores << dados.FieldByName(campo).AsString();
        // Back to the first row, so that the caller can go on reading fields after the walk has
        // run past the end.
        dados.First();
        return valores;
    }

    // Opens the screen and notes it in tela_ for TearDown to destroy. There is room for one
    // screen: a test that opens a second one must delete the first before, as the configuration
    // test does in its loop.
    template <class T> T &Abre(const QString &chave, QPointer<T> &variavel)
    {
        T &tela = AbreTelaAtiva(chave, variavel);
        tela_ = variavel.data();
        return tela;
    }

    // The picture is put beside the test executable, whatever the working directory is; a later
    // picture of the same name replaces it.
    static void Salva(QWidget &tela, const QString &nome)
    {
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(nome));
    }

    // The edit's text typed as a user (or a scanner) would, then Enter.
    static void DigitaEnter(TEdit *edit, const QString &texto)
    {
        // Focus and selection come before the typing, so the new text replaces what the edit held
        // instead of being added to it.
        edit->SetFocus();
        edit->SelectAll();
        // With an empty text nothing is typed and the old content stays in the edit: Enter then
        // searches for whatever is there. Callers that want an empty search must find the edit
        // already empty.
        if (!texto.isEmpty())
            TypeText(edit, texto);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // A QPointer becomes null by itself when its object is destroyed, so a screen closed by the
    // test, with Esc for instance, is not deleted a second time in TearDown.
    QPointer<TForm> tela_;
};

// --- f_preco_base ------------------------------------------------------------------------------

// Price column 1 at factor 1.02: each sold packaging's price is the simulation's "Preço 1" and
// f_preco's list price for a plan of column 1; no price row or an unsold packaging, no row.
TEST_F(ConsultaPrecoTest, PrecoBaseEhOPreco1DaColuna1)
{
    Executa(QStringLiteral("update plpg set plpgpercfin = 1.02 where plpgcod = :0"),
            F::PlanoColuna1);
    // Product 140 has a packaging that is sold and no price row, so the missing price is the only
    // reason for it to give no line.
    Executa(QStringLiteral("insert into pro (procod, prodes) values (140, 'SEM PRECO')"));
    Executa(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uvemult, "
                           "uvedispven) values (1401, 140, 'P', 'UN', 1, 'S')"));
    // The value is cast to text in the database, so the comparison is exact to the fourth decimal
    // and free of floating point rounding.
    const QString base =
        QStringLiteral("select fprbaseembcod, fprbasevl1::text from f_preco_base() where "
                       "fprbaselpcod = :0 and fprbaseprocod = :1 order by fprbaseembcod");
    struct Caso
    {
        int Produto;
        // Code of the packaging, a blank and the price, in the order of the codes. Product 101 has
        // 8.50 × 1.02 = 8.6700.
        QStringList Esperado;
    } casos[] = {
        // 20 × 1 × 1.02; 20 × 6 × 0.98 × 1.02; 20 × 12 × 0.95 × 1.02
        {F::ProdutoST, {"1001 20.4000", "1002 119.9520", "1003 232.5600"}},
        {F::ProdutoSemGrupo, {"1011 8.6700"}}, // the box of 10 is not sold
        {140, {}},                             // no price row
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Produto);
        EXPECT_EQ(Linhas(base, VarArrayOf({F::Livro, c.Produto})), c.Esperado);
        // The second function is held to the same expected list, for the same book and the plan of
        // column 1. If one of the two formulas changes alone, one of these comparisons fails.
        EXPECT_EQ(
            Linhas(QStringLiteral("select fprembcod, fprvltab::text from f_preco(:0, null, null, "
                                  ":1, null, null, null) where fprprocod = :2 order by "
                                  "fprembcod"),
                   VarArrayOf({F::Livro, F::PlanoColuna1, c.Produto})),
            c.Esperado);
    }
    // Without a principal plan of column 1 the factor is 1.
    Executa(QStringLiteral("update plpg set plpgtipo = 'D' where plpgcol = 1"));
    // The same three packagings without the factor: 20 × 1, 20 × 6 × 0.98 = 117.60 and 20 × 12 ×
    // 0.95 = 228.00. The rows must still come, since the missing plan changes the factor and not
    // the list.
    EXPECT_EQ(Linhas(base, VarArrayOf({F::Livro, F::ProdutoST})),
              (QStringList{"1001 20.0000", "1002 117.6000", "1003 228.0000"}));
}

// The price checker's statement for one scanned barcode reads the products, packagings and
// prices through their indexes (3,000 products, statistics taken).
TEST_F(ConsultaPrecoTest, ConsultaPorCodigoDeBarrasUsaOsIndices)
{
    Executa(QStringLiteral("insert into pro (procod, prodes, proref) select g, 'PRODUTO ' || g, "
                           "'R' || g from generate_series(1000, 3999) g"));
    // The barcode is '789' and the product code, so each one is unique: product 2500 has 7892500,
    // the value looked up below. Packaging codes start at 10000, clear of the fixture's.
    Executa(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uvemult, "
                           "uvecodbar, uvedispven) select g * 10, g, 'P', 'UN', 1, '789' || g, "
                           "'S' from generate_series(1000, 3999) g"));
    Executa(QStringLiteral("insert into preco (precolpcod, precoprocod, precovlvendaatual) "
                           "select 1, g, g / 100.0 from generate_series(1000, 3999) g"));
    // The planner chooses by the statistics. Without fresh ones it could take the tables for small
    // and read them through, and the test would fail for a reason outside the statement.
    for (const char *tabela : {"pro", "uve_base", "preco", "conf"})
        Executa(QStringLiteral("analyze ") + QString::fromLatin1(tabela));
    TQuery plano(&dbvux());
    // A plain "explain" plans the statement without running it. The text is the one the screen
    // itself supplies, so a change to it is covered here with no copy to update.
    plano.SQL().SetText(QStringLiteral("explain ") + TFormConsultaPrecoProduto::SQLExato());
    plano.ParamByName(QStringLiteral("empresa")).SetAsInteger(F::Empresa);
    plano.ParamByName(QStringLiteral("texto")).SetAsString(QStringLiteral("7892500"));
    // No product code goes in: besides the company, the scanned text is the one value the plan is
    // made for.
    plano.ParamByName(QStringLiteral("codigo")).SetValue(Variant::Null());
    plano.Open();
    // The plan comes back as one column with a line for each row. The column is asked for by the
    // name the query reports, and the lines are joined so that a phrase can be searched in the
    // whole plan.
    const QString texto = Coluna(plano, plano.Fields(0).FieldName()).join(u'\n');
    EXPECT_TRUE(texto.contains(QStringLiteral("uve_base_uvecodbar_idx"))) << texto.toStdString();
    // The blank after "pro" keeps a table whose name merely begins with those letters from
    // matching. The table conf is left out of the list: reading it through is accepted.
    for (const char *tabela : {"Seq Scan on pro ", "Seq Scan on uve_base", "Seq Scan on preco"})
        EXPECT_FALSE(texto.contains(QString::fromLatin1(tabela))) << texto.toStdString();
}

// --- price list by product ---------------------------------------------------------------------

// The search as a table of cases: the stock choice, the text, the warning when nothing is listed;
// whatever is typed, the statement stays the program's.
TEST_F(ConsultaPrecoTest, ListaPrecoPesquisaPorEstoqueETexto)
{
    // The stocks are changed before the screen opens: 101 has zero, 102 goes below zero, and
    // product 100 keeps the fixture's stock.
    Executa(QStringLiteral("update est set estqtde = 0 where estprocod = :0"), F::ProdutoSemGrupo);
    Executa(QStringLiteral("update est set estqtde = -3 where estprocod = :0"), F::ProdutoIPI);
    TFormListaPrecoProduto &f =
        Abre(QStringLiteral("formlistaprecoproduto"), FormListaPrecoProduto);
    EXPECT_EQ(f.Caption(), QStringLiteral("Lista de Preço por Produto"));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("LISTA DE PREÇO POR PRODUTO [v21.07.27.1]"));
    struct Caso
    {
        // Item of the stock choice: 0 lists everything, 1 what has stock, 2 what has none. The
        // negative stock of 102 counts as none, so choice 2 gives 102 and 101.
        int Estoque;
        QString Texto;
        // Product 100 appears three times because each of its three sold packagings is a row.
        // Product 130 is in none of the lists, as its price is in company 2's book.
        QStringList Produtos; // procod of each row, in order
        bool Aviso;
    } casos[] = {
        {0, QString(), {"102", "101", "100", "100", "100"}, false},
        {1, QString(), {"100", "100", "100"}, false},
        {2, QString(), {"102", "101"}, false},
        {0, QStringLiteral("ARROZ"), {"100", "100", "100"}, false},
        {0, QStringLiteral("7891000101014"), {"101"}, false},
        {2, QStringLiteral("ARROZ"), {}, true},
        {0, QStringLiteral("NADA DISSO"), {}, true},
        {0, QStringLiteral("X\" OR 1=1 --"), {}, true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Texto.toStdString() + " / " + std::to_string(c.Estoque));
        // The two ways of searching are both covered. Going from choice 0 to 1 starts the search
        // by itself, so the text is only set; when the choice stays the same there is no change to
        // react to, and Enter has to start it.
        if (f.rgEstoque->ItemIndex() != c.Estoque) {
            // A click on the stock choice searches again with the edit's text.
            f.EditParametro->SetText(c.Texto);
            // The answer is queued before the action, because the message opens inside the call
            // that makes the search.
            if (c.Aviso)
                Responde(QStringLiteral(
                             "Não existem produtos com estes parâmetros, tente outros filtros."),
                         mrOk);
            f.rgEstoque->SetItemIndex(c.Estoque);
        } else {
            if (c.Aviso)
                Responde(QStringLiteral(
                             "Não existem produtos com estes parâmetros, tente outros filtros."),
                         mrOk);
            DigitaEnter(f.EditParametro, c.Texto);
        }
        EXPECT_EQ(Coluna(*f.QueryListaPreco, QStringLiteral("procod")), c.Produtos);
        // The expected statement is built from the stock choice alone. Equality therefore shows
        // that the typed text, quotation marks included, did not enter the SQL. White space at the
        // ends does not count.
        EXPECT_EQ(f.QueryListaPreco->SQL().Text().trimmed(),
                  TFormListaPrecoProduto::MontaSQL(c.Estoque).trimmed());
    }
    // The row's values: price, unit price, IPI and price with IPI (product 102 with 10 % IPI).
    f.rgEstoque->SetItemIndex(0);
    DigitaEnter(f.EditParametro, QStringLiteral("OLEO"));
    // An assertion that stops the test, since the fields read next need the row to exist.
    ASSERT_EQ(f.QueryListaPreco->RecordCount(), 1);
    EXPECT_EQ(f.QueryListaPreco->FieldByName(QStringLiteral("vlbase")).DisplayText(),
              QStringLiteral("7,90"));
    EXPECT_EQ(f.QueryListaPreco->FieldByName(QStringLiteral("aliipi")).DisplayText(),
              QStringLiteral("10,00"));
    // 7.90 plus 10 % is 8.69.
    EXPECT_EQ(f.QueryListaPreco->FieldByName(QStringLiteral("vl")).DisplayText(),
              QStringLiteral("8,69"));
}

// 250 more products: the price function caps the list at 200 rows, shown highest codes first.
TEST_F(ConsultaPrecoTest, ListaPrecoLimitadaA200MaioresCodigosPrimeiro)
{
    // Codes 2000 to 2249, all with the word ITEM, which the search below uses to leave the
    // fixture's products out.
    Executa(QStringLiteral("insert into pro (procod, prodes, prodesreduzida) select g, 'ITEM ' || "
                           "g, 'ITEM ' || g from generate_series(2000, 2249) g"));
    Executa(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uvemult, "
                           "uvedispven) select g * 10, g, 'P', 'UN', 1, 'S' from "
                           "generate_series(2000, 2249) g"));
    Executa(QStringLiteral("insert into est (estempparcod, estprocod, estqtde) select 1, g, 1 "
                           "from generate_series(2000, 2249) g"));
    Executa(QStringLiteral("insert into preco (precolpcod, precoprocod, precovlvendaatual) "
                           "select 1, g, 1 from generate_series(2000, 2249) g"));
    TFormListaPrecoProduto &f =
        Abre(QStringLiteral("formlistaprecoproduto"), FormListaPrecoProduto);
    DigitaEnter(f.EditParametro, QStringLiteral("ITEM"));
    const QStringList codigos = Coluna(*f.QueryListaPreco, QStringLiteral("procod"));
    // Checked with a stop, because first and last on an empty list would not be valid.
    ASSERT_EQ(codigos.size(), 200);
    // The list begins at 2199 and not at 2249: the cut to 200 rows keeps the codes 2000 to 2199
    // and the descending order is applied to what was kept. Sorting before the cut would give 2249
    // to 2050 instead.
    EXPECT_EQ(codigos.first(), QStringLiteral("2199"));
    EXPECT_EQ(codigos.last(), QStringLiteral("2000"));
}

// Typing in the grid narrows the list by the current column: two words of a text column in
// their order, digits at the start of a numeric one; Backspace takes the last character back.
TEST_F(ConsultaPrecoTest, ListaPrecoBuscaDigitadaNaGrade)
{
    // Both new descriptions hold ARROZ, one at the start and one at the end, and only that of 1000
    // has a 1 after it.
    Produto(1000, QStringLiteral("ARROZ INTEGRAL 1KG"), QStringLiteral("AI1"), 6, 10);
    Produto(1001, QStringLiteral("FEIJAO PRETO ARROZ"), QStringLiteral("FP1"), 6, 10);
    TFormListaPrecoProduto &f =
        Abre(QStringLiteral("formlistaprecoproduto"), FormListaPrecoProduto);
    DigitaEnter(f.EditParametro, QString());
    // Five rows of the fixture, three of them from product 100, and the two products added above.
    ASSERT_EQ(f.QueryListaPreco->RecordCount(), 7);

    // A title click: search and sort by the description, ascending.
    f.DBGridPreco->OnTitleClick(f.DBGridPreco->Columns()[2]);
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por PRODUTO:"));
    // The flag tells whether the current column is searched as text. It changes with the title
    // click and decides how the next keys are taken.
    EXPECT_TRUE(ColunaTextoListaPreco);
    // The keys must reach the grid, not the edit, for the list to be narrowed.
    f.DBGridPreco->SetFocus();
    TypeText(f.DBGridPreco, QStringLiteral("arroz 1"));
    // Typed in small letters, the text is kept in capitals. Product 100, ARROZ AGULHINHA 5KG, has
    // the first word but no 1 after it, so only 1000 is left.
    EXPECT_EQ(f.StatusBar1->Panels()[1].Text(), QStringLiteral("ARROZ 1"));
    EXPECT_EQ(Coluna(*f.QueryListaPreco, QStringLiteral("procod")), (QStringList{"1000"}));
    QTest::keyClick(f.DBGridPreco, Qt::Key_Backspace);
    // The first Backspace takes the 1 and the second the blank, leaving ARROZ; the rows that had
    // been narrowed away come back, sorted by description.
    QTest::keyClick(f.DBGridPreco, Qt::Key_Backspace);
    EXPECT_EQ(f.TextoBusca(), QStringLiteral("ARROZ"));
    EXPECT_EQ(Coluna(*f.QueryListaPreco, QStringLiteral("procod")),
              (QStringList{"100", "100", "100", "1000", "1001"}));

    // The code column: digits start the value; letters are not taken.
    f.DBGridPreco->OnTitleClick(f.DBGridPreco->Columns()[0]);
    EXPECT_FALSE(ColunaTextoListaPreco);
    f.DBGridPreco->SetFocus();
    TypeText(f.DBGridPreco, QStringLiteral("1x00"));
    // The x is dropped and the other three keys are kept. ARROZ from the search before is gone
    // too, so changing the column starts the text anew.
    EXPECT_EQ(f.TextoBusca(), QStringLiteral("100"));
    // The codes 100, 1000 and 1001 begin with 100; 101 and 102 do not.
    EXPECT_EQ(Coluna(*f.QueryListaPreco, QStringLiteral("procod")),
              (QStringList{"100", "100", "100", "1000", "1001"}));
    // Esc closes the screen.
    QTest::keyClick(f.DBGridPreco, Qt::Key_Escape);
    // Closing leaves the destruction to a deferred event, which is not delivered without an event
    // loop. It is sent here by hand, otherwise the screen's pointer would not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(FormListaPrecoProduto.isNull());
}

// The company's configuration hides the barcode and the IPI columns ('N'; a missing value shows
// them).
TEST_F(ConsultaPrecoTest, ListaPrecoColunasPelaConfiguracao)
{
    struct Caso
    {
        // A null pointer stands for SQL null in the two configuration columns, the case of a
        // missing value.
        const char *Ean;
        const char *Ipi;
        bool MostraEan;
        bool MostraIpi;
    } casos[] = {{"S", "S", true, true},
                 {"N", "S", false, true},
                 {"S", "N", true, false},
                 {nullptr, nullptr, true, true}};
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Ean ? c.Ean : "null");
        // The row is changed before the screen is opened, and each case opens a new screen, so the
        // columns are those of this configuration.
        Executa(QStringLiteral("update conf set conf_exibe_ean_tabela_preco = :0, "
                               "conf_exibe_ipi_tabela_preco = :1 where confempparcod = 1"),
                VarArrayOf({c.Ean ? Variant(QString::fromLatin1(c.Ean)) : Variant::Null(),
                            c.Ipi ? Variant(QString::fromLatin1(c.Ipi)) : Variant::Null()}));
        TFormListaPrecoProduto &f =
            Abre(QStringLiteral("formlistaprecoproduto"), FormListaPrecoProduto);
        TDBGridColumns &colunas = f.DBGridPreco->Columns();
        // The title is checked along with the visibility: if the columns are reordered, the
        // position is reported as wrong instead of another column's visibility being tested.
        EXPECT_EQ(colunas[3]->Title().Caption(), QStringLiteral("Cód.Barras"));
        EXPECT_EQ(colunas[3]->Visible(), c.MostraEan);
        EXPECT_EQ(colunas[10]->Title().Caption(), QStringLiteral("Aliq.IPI"));
        EXPECT_EQ(colunas[10]->Visible(), c.MostraIpi);
        if (c.MostraEan && c.MostraIpi) {
            DigitaEnter(f.EditParametro, QStringLiteral("ARROZ"));
            Salva(f, QStringLiteral("FormListaPrecoProduto.png"));
        }
        // Without this the next round would find the screen of the previous configuration still
        // there. TearDown then finds the pointer null.
        delete tela_.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// --- price checker -----------------------------------------------------------------------------

// The text as a table of cases: the barcode's packaging before products whose code, reference
// or description merely holds the digits; an exact code before longer codes; the company's
// default book only; the edit cleared after every search.
TEST_F(ConsultaPrecoTest, ConsultaPrecoMostraAMelhorCorrespondencia)
{
    // Product 50 holds the barcode of product 100's box in its reference, 12 and 112 share
    // digits, 12 has two packagings (the unit first).
    Produto(50, QStringLiteral("CONTEM 7891000100031"), QStringLiteral("R7891000100031"), 3, 1);
    // The digits of 112 hold 12 in both the code and the reference, which makes it a rival when 12
    // is searched.
    Produto(112, QStringLiteral("PRODUTO CENTO E DOZE"), QStringLiteral("112"), 4, 1);
    Produto(12, QStringLiteral("PRODUTO DOZE"), QStringLiteral("X12"), 5, 1);
    // Packaging 122 is a second one for product 12, a box of 6. The cases expect UNIDADE, so the
    // unit must win when the match is by product and not by the barcode of a packaging.
    Executa(QStringLiteral("insert into uve_base (uvecod, uveprocod, uvetipo, uvedes, uveun, "
                           "uvemult, uvepercdifpreco, uvedispven) values (122, 12, 'A', 'CAIXA "
                           "6', 'CX', 6, 0, 'S')"));
    TFormConsultaPrecoProduto &f =
        Abre(QStringLiteral("formconsultaprecoproduto"), FormConsultaPrecoProduto);
    EXPECT_EQ(f.Caption(), QStringLiteral("Consulta de Preço por Produto [v17.08.28.01]"));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("CONSULTAR PREÇO DE PRODUTO"));
    EXPECT_EQ(f.WindowState(), wsMaximized);
    struct Caso
    {
        // The order of the cases matters: the empty text comes right after DOZE and expects that
        // product to stay on the screen. LD2 and 130 are not found, as the product is priced only
        // in book 2. FEIJAO finds FEIJÃO, so accents do not count.
        QString Texto;
        // The price is that of one unit in the packaging found: the box of 12 shows 20 × 0.95 =
        // 19.00 and not the 228.00 of the whole box.
        QString Descricao, Embalagem, Preco; // empty: "Produto não cadastrado."
    } casos[] = {
        {QStringLiteral("7891000100031"), QStringLiteral("ARROZ AGULHINHA 5KG"),
         QStringLiteral("CAIXA 12"), QStringLiteral("R$ 19,00")},
        {QStringLiteral("12"), QStringLiteral("PRODUTO DOZE"), QStringLiteral("UNIDADE"),
         QStringLiteral("R$ 5,00")},
        {QStringLiteral("112"), QStringLiteral("PRODUTO CENTO E DOZE"), QStringLiteral("UNIDADE"),
         QStringLiteral("R$ 4,00")},
        {QStringLiteral("ARZ5"), QStringLiteral("ARROZ AGULHINHA 5KG"), QStringLiteral("UNIDADE"),
         QStringLiteral("R$ 20,00")},
        {QStringLiteral("FEIJAO"), QStringLiteral("FEIJÃO CARIOCA 1KG"), QStringLiteral("UNIDADE"),
         QStringLiteral("R$ 8,50")},
        {QStringLiteral("DOZE"), QStringLiteral("PRODUTO DOZE"), QStringLiteral("UNIDADE"),
         QStringLiteral("R$ 5,00")},
        {QString(), QStringLiteral("PRODUTO DOZE"), QStringLiteral("UNIDADE"),
         QStringLiteral("R$ 5,00")},
        {QStringLiteral("LD2"), QString(), QString(), QString()},
        {QStringLiteral("130"), QString(), QString(), QString()},
        {QStringLiteral("X\" OR 1=1"), QString(), QString(), QString()},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Texto.toStdString());
        // Queued before Enter, as the message opens during the search. After it the three fields
        // must be empty, so no earlier product stays in view.
        if (c.Descricao.isEmpty())
            Responde(QStringLiteral("Produto não cadastrado."), mrOk);
        DigitaEnter(f.EditParametro, c.Texto);
        EXPECT_EQ(f.DBEditProDes->Text(), c.Descricao);
        EXPECT_EQ(f.DBEditUveDes->Text(), c.Embalagem);
        EXPECT_EQ(f.DBEditPreco->Text(), c.Preco);
        // Holds for a hit, a miss and an empty search alike, and leaves the edit ready for the
        // next scan.
        EXPECT_EQ(f.EditParametro->Text(), QString());
    }
    // Scanned: the digits then Enter, one key at a time.
    f.EditParametro->SetFocus();
    // Nothing is selected first: the scan relies on the edit having been cleared by the last
    // search, and any text left there would spoil the code.
    QTest::keyClicks(f.EditParametro, QStringLiteral("7891000102011"));
    QTest::keyClick(f.EditParametro, Qt::Key_Return);
    EXPECT_EQ(f.DBEditProDes->Text(), QStringLiteral("OLEO DE SOJA 900ML"));
    EXPECT_EQ(f.DBEditPreco->Text(), QStringLiteral("R$ 7,90"));
    Salva(f, QStringLiteral("FormConsultaPrecoProduto.png"));

    // Another company: its own default book.
    DefineEmpresaSessao(F::Empresa2);
    // The same open screen now finds what it refused above, so the company is taken from the
    // session at each search and not kept from the opening.
    DigitaEnter(f.EditParametro, QStringLiteral("LD2"));
    EXPECT_EQ(f.DBEditProDes->Text(), QStringLiteral("PRODUTO DO LIVRO DOIS"));
}

// --- price table report ------------------------------------------------------------------------

class TabPrecoTest : public ConsultaPrecoTest
{
protected:
    // Adds the user and three suppliers. The base part runs first, since it opens the transaction
    // that will undo these rows.
    void SetUp() override
    {
        ConsultaPrecoTest::SetUp();
        Executa(QStringLiteral("insert into par (parcod, pardes, parfan) values (70, 'USUARIO', "
                               "'USU'), (50, 'FORN A', 'A'), (51, 'FORN B', 'B'), (52, 'FORN C', "
                               "'C')"));
        Executa(QStringLiteral("insert into forn (forparcod) values (50), (51), (52)"));
        // The parameter P_USU carries this user's parfan, which is why the expected texts hold
        // USU.
        Sessao.CodigoUsuario = 70;
    }

    // Opens the screen and fills in book 1 by typing it and leaving the edit, which is what looks
    // up the description. The check on the description shows that the book was accepted before a
    // test goes on.
    TFormTabPreco &AbreTabPreco()
    {
        TFormTabPreco &f = Abre(QStringLiteral("formtabpreco"), FormTabPreco);
        TypeAndLeave(f.EditLP, QStringLiteral("1"));
        EXPECT_EQ(f.EditLPDes->Text(), QStringLiteral("LIVRO EMPRESA UM"));
        return f;
    }

    // "&Gerar": the unavailable report said, the parameter text returned.
    QString Gera(TFormTabPreco &f)
    {
        // The message opens during the click, so its answer is queued first. The parameter text
        // stays on the screen object afterwards, and that is what the tests compare.
        Responde(QStringLiteral("Relatório ainda não disponível nesta versão: "
                                "kq_tabpreco_paisagem"),
                 mrOk);
        f.tbImprimir->Click();
        return f.ParametrosURL;
    }
};

// The condition travels percent-encoded, %20 for a blank and %3E for the greater sign, so it can
// sit in the parameter text. It asks for stock above zero after four quantities are taken off. The
// closing & is included because this is the last parameter.
const QString SemEstoque =
    QStringLiteral("P_PROD_SEM_ESTOQUE=%20and%20%28%28estqtde-estqtderes-estqtdebloq-estqtdepend-"
                   "estqtdediverg%29%3E0%29%20&");

// The parameter text as a table of cases: every filter empty, then each option on its own.
TEST_F(TabPrecoTest, ParametrosDoRelatorio)
{
    TFormTabPreco &f = AbreTabPreco();
    EXPECT_EQ(f.Caption(), QStringLiteral("Tabela de Preços"));
    EXPECT_EQ(f.PanelTitulo->Caption(), QStringLiteral("TABELA DE PREÇOS"));
    // The state in which the screen opens, checked before any case touches it: item 1 is pdf, and
    // products without stock are left out.
    EXPECT_EQ(f.RGFormato->ItemIndex(), 1);
    EXPECT_EQ(f.cbLayout->Text(), QStringLiteral("Padrão"));
    EXPECT_TRUE(f.checkContribuinte->Checked());
    EXPECT_FALSE(f.CheckSemEstoque->Checked());
    Salva(f, QStringLiteral("FormTabPreco.png"));
    // The start shared by the pdf cases. The html case writes its own, as the format is the first
    // parameter.
    const QString inicio = QStringLiteral("formato=pdf&P_USU=USU&P_EMPCOD=1&");
    struct Caso
    {
        const char *Nome;
        // Changes the screen from its defaults. The lambdas hold f by reference, so they are valid
        // only while the screen is open.
        std::function<void()> Ajusta;
        // The grouping goes out as its item plus one: item 0 gives P_GRUPO=1 and item 2 gives 3.
        // The channel items 0, 1 and 2 give TL, BL and AV.
        QString Esperado;
    } casos[] = {
        {"vazio", [] {}, inicio + QStringLiteral("P_GRUPO=1&P_LP_COD=1&P_CANAL=TL&") + SemEstoque},
        {"nao contribuinte", [&f] { f.checkContribuinte->SetChecked(false); },
         inicio + QStringLiteral("P_GRUPO=1&P_LP_COD=1&P_NCONTR=S&P_CANAL=TL&") + SemEstoque},
        {"balcao", [&f] { f.RgCanal->SetItemIndex(1); },
         inicio + QStringLiteral("P_GRUPO=1&P_LP_COD=1&P_CANAL=BL&") + SemEstoque},
        {"palm, sem estoque",
         [&f] {
             f.RgCanal->SetItemIndex(2);
             // Ticking this box takes the stock condition out of the text, so products without
             // stock are listed too. It is the one case without SemEstoque.
             f.CheckSemEstoque->SetChecked(true);
         },
         inicio + QStringLiteral("P_GRUPO=1&P_LP_COD=1&P_CANAL=AV&")},
        {"por fornecedor", [&f] { f.cbAgrupamento->SetItemIndex(1); },
         inicio + QStringLiteral("P_GRUPO=2&P_LP_COD=1&P_CANAL=TL&") + SemEstoque},
        {"por departamento, html",
         [&f] {
             f.cbAgrupamento->SetItemIndex(2);
             f.RGFormato->SetItemIndex(0);
         },
         QStringLiteral("formato=html&P_USU=USU&P_EMPCOD=1&P_GRUPO=3&P_LP_COD=1&P_CANAL=TL&") +
             SemEstoque},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.Nome);
        // One screen serves all the cases, so every option that a case may change goes back to its
        // default first. A new case that touches another control needs a line here.
        f.checkContribuinte->SetChecked(true);
        f.CheckSemEstoque->SetChecked(false);
        f.RgCanal->SetItemIndex(0);
        f.cbAgrupamento->SetItemIndex(0);
        f.RGFormato->SetItemIndex(1);
        // After the defaults, otherwise they would undo it.
        c.Ajusta();
        EXPECT_EQ(Gera(f), c.Esperado);
    }
}

// Three suppliers chosen in the list go as one value; a department typed by code as its code.
TEST_F(TabPrecoTest, VariosFornecedoresNumSoParametro)
{
    Executa(QStringLiteral("insert into depp (deppcod, deppdes) values (7, 'MERCEARIA')"));
    TFormTabPreco &f = AbreTabPreco();
    // The handler is set before the button is clicked, because the list is modal and the click
    // returns only when it has closed.
    dialogs.AnswerForm("TFormLAvanc", [](TForm &form) -> TModalResult {
        auto &d = dynamic_cast<TFormListagem &>(form);
        // Keys sent to the grid depend on focus, and focus needs the list to be the active window.
        QApplication::setActiveWindow(&d);
        d.DBGridB->SetFocus();
        for (int codigo : {50, 51, 52}) {
            // Puts the cursor on the supplier's row, and the Space that follows marks that row.
            // The marks add up over the three rounds.
            d.Consulta()->Locate(QStringLiteral("parcod"), Variant(codigo));
            QTest::keyClick(d.DBGridB, Qt::Key_Space);
        }
        QTest::keyClick(d.DBGridB, Qt::Key_Return);
        // The Enter key above is what confirms the choice; the handler adds no result of its own.
        return mrNone;
    });
    f.bbForn->Click();
    // The screen becomes active again so that typing a code and leaving the edit work below.
    QApplication::setActiveWindow(&f);
    EXPECT_EQ(f.EditForn->Text(), QStringLiteral("VÁRIOS"));
    TypeAndLeave(f.EditDeppCod, QStringLiteral("7"));
    EXPECT_EQ(f.EditDeppDes->Text(), QStringLiteral("MERCEARIA"));
    const QString parametros = Gera(f);
    const QRegularExpression forn(QStringLiteral("P_FORNCOD=([0-9,]+)&"));
    const QRegularExpressionMatch m = forn.match(parametros);
    ASSERT_TRUE(m.hasMatch()) << parametros.toStdString();
    // The codes are sorted before comparing, so the test does not depend on the order in which the
    // list returns them.
    QStringList codigos = m.captured(1).split(u',');
    codigos.sort();
    EXPECT_EQ(codigos, (QStringList{"50", "51", "52"}));
    // Suppliers come right after the user and the department just before the company, so filled
    // filters sit between those two.
    EXPECT_TRUE(parametros.startsWith(QStringLiteral("formato=pdf&P_USU=USU&P_FORNCOD=")));
    EXPECT_TRUE(parametros.contains(QStringLiteral("&P_DEPPCOD=7&P_EMPCOD=1&")));
}

// No book: the warning, and nothing is requested.
TEST_F(TabPrecoTest, SemLivroNadaEhPedido)
{
    // Opened with Abre and not with AbreTabPreco, which would fill in the book.
    TFormTabPreco &f = Abre(QStringLiteral("formtabpreco"), FormTabPreco);
    Responde(QStringLiteral("Selecione o livro de preço"), mrOk);
    f.tbImprimir->Click();
    // Still empty, so the click stopped before any parameter text was built.
    EXPECT_EQ(f.ParametrosURL, QString());
    // The classic menu item brings the same screen to the front.
    const TAcaoItemMenu acao = AcaoItemMenuClassico(QStringLiteral("VenLpTabPreco"));
    ASSERT_TRUE(bool(acao));
    acao();
    // The same address shows that no second screen was created.
    EXPECT_EQ(FormTabPreco.data(), &f);
}

} // namespace
