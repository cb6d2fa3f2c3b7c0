// The sales order's product search on the sales fixture: the first list, the exact filter, the
// typed searches, the check boxes, the title click, the colours, picking and leaving.
#include "VendasTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/CheckBox.h"
#include "platform/ui/DBGridColumns.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/Timer.h"
#include "products/RegistroProdutos.h"
#include "sales/DMPVBuscaPro.h"
#include "sales/FormPVBuscaPro.h"
#include "sales/RegistroVendas.h"
#include "shell/Inicializacao.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using F = TFixtureVendas;

// Each test works on freshly built rows inside its own transaction, and form_ owns the form under
// test. The query, the remembered column and the sort direction live outside the form, in the
// shared data module and in a global, so they outlast it. SetUp therefore resets all three, and a
// test that wants a second form to start from nothing has to close the query itself.
class FormPVBuscaProTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        Sessao.CodigoEmpresa = F::Empresa;
    }

    void SetUp() override
    {
        // Opened before the fixture writes, so that the rollback in TearDown takes away the
        // fixture's rows together with those a test adds.
        dbvux().StartTransaction();
        F fixture(dbvux());
        // The reference X_Y and the bar code 78%9 hold the two LIKE wildcards as ordinary
        // characters.
        fixture.Monta();
        // Codes beginning with 12 and one without stock, with awkward references and bar codes.
        fixture.Produto({120,
                         QStringLiteral("MACARRAO ESPAGUETE"),
                         QStringLiteral("X_Y"),
                         QStringLiteral("19021900"),
                         4.5,
                         0,
                         0,
                         50,
                         0,
                         {{1201, QStringLiteral("UNIDADE"), 1, 0, QStringLiteral("78%9")}}});
        // The counterpart of product 120: XAY and 7819 are what X_Y and 78%9 would also match if
        // their wildcards were not escaped, so packaging 12051 turning up beside 1201 gives such a
        // mistake away.
        fixture.Produto({1205,
                         QStringLiteral("MACARRAO PARAFUSO"),
                         QStringLiteral("XAY"),
                         QStringLiteral("19021900"),
                         4.8,
                         0,
                         0,
                         40,
                         0,
                         {{12051, QStringLiteral("UNIDADE"), 1, 0, QStringLiteral("7819")}}});
        // The quote would end a string literal if the value were pasted into the statement instead
        // of bound. Code 312 also contains 12 without beginning with it, which the search by code
        // depends on.
        fixture.Produto({312,
                         QStringLiteral("SAL REFINADO 1KG"),
                         QStringLiteral("AB'C;D"),
                         QStringLiteral("25010020"),
                         2.1,
                         0,
                         0,
                         30,
                         0,
                         {{3121, QStringLiteral("UNIDADE"), 1, 0,
                           QStringLiteral("789'; delete from pro; --")}}});
        // Zero stands here where the three products above have 50, 40 and 30, so packaging 4001
        // stays out of the normal list and appears only under the check box for products without
        // stock.
        fixture.Produto(
            {400,
             QStringLiteral("ACUCAR CRISTAL 5KG"),
             QStringLiteral("ACC5"),
             QStringLiteral("17019900"),
             15.0,
             0,
             0,
             0,
             0,
             {{4001, QStringLiteral("UNIDADE"), 1, 0, QStringLiteral("7894000400017")}}});
        // A query left open is taken over by the next form with its result and its row, as
        // PickingAndLeaving shows. Without this a test would begin on the list of the one before
        // it.
        DMPVBuscaProCompartilhado().QueryPro->Close();
        DMPVBuscaProCompartilhado().UltimaColuna = 0;
        OrdemDecrescenteBusca = false;
    }

    void TearDown() override
    {
        // The form goes first, while the query its grid shows is still open, and the transaction
        // ends last, once nothing is reading from it.
        form_.reset();
        DMPVBuscaProCompartilhado().QueryPro->Close();
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    // Replaces the form in form_, so a reference from an earlier call dangles after the next one.
    // The exact filter, the company and the order's data are set before Show, because the list is
    // already there when Show returns. An empty value means no exact filter.
    TFormPVBuscaPro &Abre(const QString &valor = QString(),
                          const QString &campo = QStringLiteral("procod"))
    {
        form_ = std::make_unique<TFormPVBuscaPro>();
        form_->ValorFiltro = valor;
        form_->CampoFiltro = campo;
        form_->CodEmpresa = F::Empresa;
        form_->Pedido = {F::Cliente, F::Vendedor, F::PlanoColuna1, F::TipoCobranca, 0};
        form_->Show();
        return *form_;
    }

    // The same query object whichever form is open, which is why the tests can read the list
    // without going through the form.
    static TQuery &Q() { return *DMPVBuscaProCompartilhado().QueryPro; }

    // The listed packagings, in the list's order.
    static QStringList Embalagens()
    {
        // Walks the whole list, so a row found earlier with Locate is no longer the current one
        // afterwards.
        QStringList lista;
        Q().First();
        for (; !Q().Eof(); Q().Next())
            lista << Q().FieldByName(QStringLiteral("uvecod")).AsString();
        // Leaves the first row current instead of the end of the list; the colour check on
        // packaging 4001 reads its stock from that row.
        Q().First();
        return lista;
    }

    // Calls the key handler once for each character, so every intermediate text is searched or
    // refused as it would be for a user: "ARR" passes through "A" and "AR" first.
    static void Digita(TFormPVBuscaPro &f, const QString &texto)
    {
        for (QChar c : texto) {
            QChar k = c;
            f.DBGridBKeyPress(f.DBGridB, k);
        }
    }

    // The status update takes the selected column, so the index has to be set before it.
    static void Coluna(TFormPVBuscaPro &f, int indice)
    {
        f.DBGridB->SetSelectedIndex(indice);
        f.AtualizaStatusColuna(f.ColunaSelecionada());
    }

    std::unique_ptr<TFormPVBuscaPro> form_;
};

TEST_F(FormPVBuscaProTest, FirstListShowsSellablePackagingsWithFreeStock)
{
    TFormPVBuscaPro &f = Abre();
    EXPECT_EQ(f.Caption(), QStringLiteral("Busca Produto - [v17.06.21.01]"));
    // By description, then packaging multiple; the unsold packaging and the product without
    // stock are left out.
    EXPECT_EQ(Embalagens(),
              QStringList({"1001", "1002", "1003", "1011", "1201", "12051", "1021", "3121"}));
    // UltimaColuna was reset to 0, yet the form opens on column 1, the reference.
    EXPECT_EQ(f.DBGridB->SelectedIndex(), 1);
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por REFERÊNCIA:"));
    ASSERT_TRUE(Q().Locate(QStringLiteral("uvecod"), 1002));
    EXPECT_EQ(Q().FieldByName(QStringLiteral("estdisp")).AsFloat(), 83);
    EXPECT_GT(Q().FieldByName(QStringLiteral("vlven")).AsFloat(), 0);
    // Stays without a value until a column is really searched, which lets TypedSearches tell
    // "nothing searched" from a search that finds everything.
    EXPECT_FALSE(f.ColunaFiltro.has_value());
}

TEST_F(FormPVBuscaProTest, ExactValueHoldsForTheFirstRewriteOnly)
{
    TFormPVBuscaPro &f = Abre(QStringLiteral("7891000100024"), QStringLiteral("uvecodbar"));
    EXPECT_EQ(Embalagens(), QStringList({"1002"}));
    // Typing in "Referência": the statement is rewritten once, the exact value still holds.
    Digita(f, QStringLiteral("A"));
    EXPECT_EQ(Q().Params().ParamByName(QStringLiteral("1")).AsString(), QStringLiteral("%A%"));
    EXPECT_EQ(Embalagens(), QStringList({"1002"}));
    // The form has already dropped the exact value here; what still holds the list to 1002 is the
    // condition written into the current statement.
    EXPECT_TRUE(f.ValorFiltro.isEmpty());
    Digita(f, QStringLiteral("\b"));
    EXPECT_EQ(Embalagens(), QStringList({"1002"}));
    // Another column: the next rewrite has no exact condition.
    f.DBGridBTitleClick(f.DBGridB->Columns()[0]);
    // All eight sellable packagings are back, the same number as in the first list.
    EXPECT_EQ(Embalagens().size(), 8);
    EXPECT_EQ(f.ColunaFiltro.value_or(-1), 0);
}

TEST_F(FormPVBuscaProTest, TypedSearches)
{
    struct Caso
    {
        const char *nome;
        int coluna;
        QString teclas;
        QString padrao; // empty: nothing searched
        QStringList embalagens;
    };
    const QStringList todas = {"1001", "1002", "1003", "1011", "1201", "12051", "1021", "3121"};
    // Descriptions match anywhere, so ARR finds ARROZ and also MACARRAO. Numbers match from the
    // start, so 12 leaves out 312, and 4.5% takes the price 4.5 but not 4.8. In "OLE\b" the text
    // falls back to two letters, no new search runs and the parameter stays %OLE%. X_ finds only
    // X_Y, because the escaped underscore no longer stands for the A of XAY.
    const Caso casos[] = {
        {"two letters of a description search nothing", 3, "AR", "", todas},
        {"the third runs a contains search",
         3,
         "ARR",
         "%ARR%",
         {"1001", "1002", "1003", "1201", "12051"}},
        {"a space becomes a wildcard", 3, "MA PARA", "%MA%PARA%", {"12051"}},
        {"a leading space is refused",
         3,
         " ARR",
         "%ARR%",
         {"1001", "1002", "1003", "1201", "12051"}},
        {"backspace under three characters keeps the list", 3, "OLE\b", "%OLE%", {"1021"}},
        {"codes beginning with the digits", 0, "12", "12%", {"1201", "12051"}},
        {"letters are swallowed on a number column", 0, "1A2", "12%", {"1201", "12051"}},
        {"a comma is a point", 8, "4,5", "4.5%", {"1201"}},
        {"an underscore is text, not a wildcard", 1, "X_", "%X\\_%", {"1201"}},
        {"lower case is upper-cased", 1, "arz", "%ARZ%", {"1001", "1002", "1003"}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nome);
        // Forces Abre to build the full list again; otherwise the form would take over the
        // filtered result of the previous case.
        Q().Close();
        TFormPVBuscaPro &f = Abre();
        Coluna(f, c.coluna);
        Digita(f, c.teclas);
        // With nothing searched there is no pattern to compare, so the missing filter column is
        // checked instead.
        if (c.padrao.isEmpty())
            EXPECT_FALSE(f.ColunaFiltro.has_value());
        else
            EXPECT_EQ(Q().Params().ParamByName(QStringLiteral("1")).AsString(), c.padrao);
        EXPECT_EQ(Embalagens(), c.embalagens);
    }
}

TEST_F(FormPVBuscaProTest, ValuesWithQuotesSemicolonsAndPercentAreText)
{
    struct Caso
    {
        const char *campo;
        const char *valor;
        QStringList embalagens;
    };
    // Equality, not a pattern: "%" finds nothing because no reference is exactly that, and 78%9
    // finds 1201 without 7819. The query is not closed between cases, since a new exact value
    // replaces the open result.
    const Caso casos[] = {
        {"uvecodbar", "78%9", {"1201"}}, {"uvecodbar", "789'; delete from pro; --", {"3121"}},
        {"proref", "AB'C;D", {"3121"}},  {"proref", "%", {}},
        {"procod", "120", {"1201"}},     {"procod", "1' or '1'='1", {}},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.valor);
        Abre(QString::fromUtf8(c.valor), QString::fromLatin1(c.campo));
        EXPECT_EQ(Embalagens(), c.embalagens);
    }
    // Four products from SetUp and three from the fixture: the delete inside the bar code was
    // compared as text and never ran.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from pro")).AsInteger(), 7);
    // Only the three exact-filter columns are taken.
    form_ = std::make_unique<TFormPVBuscaPro>();
    // A column name cannot be bound as a parameter the way a value can, so MontarSQL has to refuse
    // an unknown one. It is called directly, without showing the form.
    form_->ValorFiltro = QStringLiteral("1");
    form_->CampoFiltro = QStringLiteral("procod) = '1' or (1");
    EXPECT_THROW(form_->MontarSQL(), Exception);
}

TEST_F(FormPVBuscaProTest, CheckBoxesFilterAndColoursFollowTheRow)
{
    // The period is counted from the current date, so the promotion is running on whatever day the
    // test is executed. Its own value is 0; the price comes from the item inserted next.
    ExecutaSQL(QStringLiteral(
        "insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, promtipo, "
        "promtipovalor, promvalor, promplpgcod) values (2, 'FIXO', 'A', current_date - 5, "
        "current_date + 5, 'P', 'F', 0, null)"));
    ExecutaSQL(QStringLiteral("insert into promocaoi (promipromcod, promiprocod, promiuvecod, "
                              "promivalor) values (2, 100, 1001, 15.5)"));
    ExecutaSQL(QStringLiteral("insert into brinde (brindecod, brindedes, brindedtini, brindedtfim) "
                              "values (7, 'CAMPANHA', now() - interval '1 day', now() + interval "
                              "'1 day')"));
    ExecutaSQL(
        QStringLiteral("insert into brindei (brindeibrindecod, brindeiprocod) values (7, 102)"));
    TFormPVBuscaPro &f = Abre();
    ASSERT_TRUE(Q().Locate(QStringLiteral("uvecod"), 1001));
    EXPECT_EQ(Q().FieldByName(QStringLiteral("promocao")).AsInteger(), 2);
    // The item's 15.5 replaces the normal selling price of packaging 1001 in the list.
    EXPECT_DOUBLE_EQ(Q().FieldByName(QStringLiteral("vlven")).AsFloat(), 15.5);
    ASSERT_TRUE(Q().Locate(QStringLiteral("uvecod"), 1021));
    EXPECT_EQ(Q().FieldByName(QStringLiteral("campanha")).AsInteger(), 7);

    // Ticking a box reloads the list by itself. This one is cleared before the next is ticked, so
    // that each filter is seen alone.
    f.cbPromocao->SetChecked(true);
    EXPECT_EQ(Embalagens(), QStringList({"1001"}));
    f.cbPromocao->SetChecked(false);
    f.cbSemEstoque->SetChecked(true);
    // The box shows only what has no stock; it does not add it to the normal list.
    EXPECT_EQ(Embalagens(), QStringList({"4001"}));
    EXPECT_EQ(CorLinhaBuscaPro(Q().FieldByName(QStringLiteral("estdisp")).AsFloat(), 0, 0, 0, 0),
              clMaroon);

    struct Cor
    {
        double estdisp, promocao, campanha, brinde, percdesc;
        TColor cor;
    };
    // The rows fix the precedence: lack of stock wins over everything, then promotion, campaign,
    // gift and discount. {5, 2, 1, 0, 0} is blue although a campaign is set too, and {5, 0, 7, 1,
    // 0} is teal although there is a gift. Fractions count as nothing: a stock of 0.4 is maroon
    // like 0, and a discount of 0.4 keeps the plain black.
    const Cor cores[] = {
        {0, 1, 1, 1, 1, clMaroon},  {0.4, 0, 0, 0, 0, clMaroon}, {5, 2, 1, 0, 0, clBlue},
        {5, 0, 7, 1, 0, clTeal},    {5, 0, 0, 1, 0, clGreen},    {5, 0, 0, 0, 3, clWindowText},
        {5, 0, 0, 0, 0.4, clBlack}, {5, 0, 0, 0, 0, clBlack},
    };
    for (const Cor &c : cores)
        EXPECT_EQ(CorLinhaBuscaPro(c.estdisp, c.promocao, c.campanha, c.brinde, c.percdesc), c.cor)
            << c.estdisp << ' ' << c.promocao << ' ' << c.campanha << ' ' << c.percdesc;
}

TEST_F(FormPVBuscaProTest, TitleClickOrdersByTheColumn)
{
    // Reads the prices in list order, so the sort checks below test the query's order and not one
    // made here.
    auto precos = [] {
        QList<double> lista;
        for (Q().First(); !Q().Eof(); Q().Next())
            lista << Q().FieldByName(QStringLiteral("vlven")).AsFloat();
        return lista;
    };
    TFormPVBuscaPro &f = Abre();
    f.DBGridBTitleClick(f.DBGridB->Columns()[8]);
    EXPECT_EQ(f.DBGridB->SelectedIndex(), 8);
    EXPECT_EQ(f.StatusBar1->Panels()[0].Text(), QStringLiteral("Busca por PR.VENDA:"));
    QList<double> crescente = precos();
    ASSERT_EQ(crescente.size(), 8);
    EXPECT_TRUE(std::is_sorted(crescente.begin(), crescente.end()));
    // Typing then filters the price's text.
    Digita(f, QStringLiteral("4"));
    EXPECT_EQ(Embalagens(), QStringList({"1201", "12051"}));

    // The second half needs a new form on a closed query, with the direction set before it opens.
    form_.reset();
    Q().Close();
    OrdemDecrescenteBusca = true;
    TFormPVBuscaPro &g = Abre();
    g.DBGridBTitleClick(g.DBGridB->Columns()[8]);
    QList<double> decrescente = precos();
    // Sorted when read backwards, which means descending.
    EXPECT_TRUE(std::is_sorted(decrescente.rbegin(), decrescente.rend()));
    g.Close();
    // Closing the form puts the direction back, so a descending search does not carry over to the
    // next one.
    EXPECT_FALSE(OrdemDecrescenteBusca);
}

TEST_F(FormPVBuscaProTest, PickingAndLeaving)
{
    TFormPVBuscaPro &f = Abre();
    EXPECT_TRUE(f.Timer1->Enabled());
    EXPECT_EQ(f.Timer1->Interval(), 300);
    Coluna(f, 3);
    ASSERT_TRUE(Q().Locate(QStringLiteral("uvecod"), 1021));
    // Goes through the widget's own key event, unlike Digita, so the wiring from grid to handler
    // is tested as well.
    QTest::keyClick(f.DBGridB, Qt::Key_Return);
    EXPECT_TRUE(f.Selecionado);
    // The form is only hidden; form_ still owns it, so its result can be read after it closes.
    EXPECT_FALSE(f.isVisible());
    EXPECT_FALSE(f.Timer1->Enabled());
    EXPECT_EQ(DMPVBuscaProCompartilhado().UltimaColuna, 3);

    // The next search shows the same result on the same column.
    const QString sql = Q().SQL().Text();
    // The query was not closed this time, so the new form finds it open, still on row 1021 and
    // with the same statement.
    TFormPVBuscaPro &g = Abre();
    EXPECT_EQ(g.DBGridB->SelectedIndex(), 3);
    EXPECT_EQ(Q().FieldByName(QStringLiteral("uvecod")).AsInteger(), 1021);
    EXPECT_EQ(Q().SQL().Text(), sql);
    QTest::keyClick(g.DBGridB, Qt::Key_Escape);
    EXPECT_FALSE(g.Selecionado);
    EXPECT_FALSE(g.isVisible());

    // An empty list: Enter picks nothing.
    TFormPVBuscaPro &h = Abre(QStringLiteral("999999"), QStringLiteral("procod"));
    EXPECT_TRUE(Q().IsEmpty());
    // Character 13 is Enter as the key handler receives it. With no current row the form neither
    // selects nor closes.
    QChar enter(13);
    h.DBGridBKeyPress(h.DBGridB, enter);
    EXPECT_FALSE(h.Selecionado);
    EXPECT_TRUE(h.isVisible());
}

TEST_F(FormPVBuscaProTest, CreatedAtStartUpAndDrawn)
{
    RegistrarDataModulesVendas();
    EXPECT_TRUE(DataModulesIniciais().contains(QStringLiteral("TDMPVBuscaPro")));
    TFormPVBuscaPro &f = Abre();
    f.resize(1000, 420);
    Coluna(f, 3);
    Digita(f, QStringLiteral("MAC"));
    EXPECT_EQ(Embalagens(), QStringList({"1201", "12051"}));
    // Prices as the grid draws them.
    EXPECT_EQ(Q().FieldByName(QStringLiteral("vlven")).EditFormat(), QStringLiteral("#,##0.00"));
    // In the format the comma groups thousands and the point marks decimals; the text drawn
    // follows the Brazilian separators, so 4.5 becomes "4,50".
    EXPECT_EQ(Q().FieldByName(QStringLiteral("vlven")).DisplayText(), QStringLiteral("4,50"));
    // Lets pending layout and paint events run before the form is drawn to the image, which is
    // saved beside the test program.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.grab().save(QDir(QCoreApplication::applicationDirPath())
                                  .filePath(QStringLiteral("FormPVBuscaPro.png"))));
}

} // namespace
