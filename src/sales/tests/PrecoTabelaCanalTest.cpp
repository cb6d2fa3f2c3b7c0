// The order price rules on the channel price tables, on the sales fixture: the generated views
// against "f_preco", the item price with and without promotions, the price column and extension
// of a plan, the discount limits and the repricing of an order's lines.
#include "PrecoTabelaCanalTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/rules/RegrasNegocio.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TMemTable.h"
#include "platform/rtl/Exceptions.h"
#include "products/PrecoTabelaCanal.h"
#include "sales/RecalculoPrecosPV.h"
#include "testsupport/FixtureVendas.h"

#include <gtest/gtest.h>

namespace {

using F = TFixtureVendas;

// Each view is compared, plan by plan, with f_preco, with its _ncontr twin and with
// f_tp_precos_coluna. The queries count the rows that disagree, so 0 means agreement; the view and
// plan are printed because the count does not tell where it failed.
TEST_F(PrecoTabelaCanalTest, ChannelTablesMatchTheOrderPriceOfEveryColumn)
{
    // Plans of more columns: column 5 with factor 1.1, column 7 with two principal plans (the
    // first by code counts) and a derived one, column 2 with a principal plan of factor 0 (1).
    Executa(QStringLiteral(
        "insert into plpg (plpgcod, plpgdes, plpgcol, plpgtipo, plpgpercfin, plpgdisp) values "
        "(5, 'COL 5', 5, 'P', 1.1, 'S'), (7, 'COL 7 A', 7, 'P', 1.2, 'S'), "
        "(8, 'COL 7 B', 7, 'P', 1.5, 'S'), (9, 'COL 7 D', 7, 'D', 1.9, 'S'), "
        "(10, 'COL 2', 2, 'P', 0, 'S')"));
    // A percentage with four decimals gives prices that run past four decimals, so a view that
    // rounds at another step than f_preco shows a difference.
    Executa(QStringLiteral("update uve_base set uvepercdifpreco = 3.3333 where uvecod = 1021"));
    // Tied to the factor 1.125 in the twin's query below: 1 + 12.5 / 100.
    Executa(QStringLiteral("update preco set precopercncontr = 12.5"));
    // Plans 7, 8 and 9 share column 7, so f_preco must give the same figure for the three, with
    // factor 1.2, though plans 8 and 9 carry 1.5 and 1.9.
    const int planos[] = {F::PlanoColuna1, F::PlanoColuna3, 5, 7, 8, 9, 10};
    for (const QString &tabela : {QStringLiteral("tp_tl"), QStringLiteral("tp_bl"),
                                  QStringLiteral("tp_fv"), QStringLiteral("tp_av")}) {
        for (int plano : planos) {
            const int coluna =
                RetornaValorSQL(QStringLiteral("select plpgcol from plpg where plpgcod = :0"),
                                plano)
                    .AsInteger();
            const QString col = QStringLiteral("tp_cl_") + QString::number(coluna);
            // The full join keeps a row found on one side only, so a packaging missing from the
            // view or from f_preco counts as a difference. The book filter sits inside the
            // subselect because in the outer where it would drop the rows that only f_preco has.
            const QString base =
                QStringLiteral(" from f_preco(1, 10, 20, :0, 1, null, null) f full join (select * "
                               "from ") +
                tabela +
                QStringLiteral(" where tp_cl_lpcod = 1) t on t.tp_cl_procod = f.fprprocod and "
                               "t.tp_cl_ssegcod = f.fprembcod ");
            // A null against a number counts as a difference with "is distinct from"; with <> the
            // comparison would be null and the row would go unnoticed.
            EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*)") + base +
                                          QStringLiteral("where t.") + col +
                                          QStringLiteral(" is distinct from f.fprvltab"),
                                      plano)
                          .AsInteger(),
                      0)
                << tabela.toStdString() << " plan " << plano;
            // The twin for non-contributors: the same figure plus the book's 12.5 %.
            EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from ") + tabela +
                                      QStringLiteral(" t join ") + tabela +
                                      QStringLiteral("_ncontr n using (tp_cl_lpcod, tp_cl_procod, "
                                                     "tp_cl_ssegcod) where n.") +
                                      col + QStringLiteral(" <> round(t.") + col +
                                      QStringLiteral(" * 1.125, 4)"))
                          .AsInteger(),
                      0)
                << tabela.toStdString() << " plan " << plano;
            // The same figures with the column as a value, row for row.
            EXPECT_EQ(
                RetornaValorSQL(QStringLiteral("select count(*) from (select * from ") + tabela +
                                    QStringLiteral(" where tp_cl_lpcod = 1) t join ") + tabela +
                                    QStringLiteral("_ncontr n using (tp_cl_lpcod, "
                                                   "tp_cl_procod, tp_cl_ssegcod) full join "
                                                   "f_tp_precos_coluna(1, :0) c using "
                                                   "(tp_cl_procod, tp_cl_ssegcod) where "
                                                   "c.tp_cl_preco is distinct from t.") +
                                    col +
                                    QStringLiteral(" or c.tp_cl_preco_ncontr is distinct "
                                                   "from n.") +
                                    col,
                                coluna)
                    .AsInteger(),
                0)
                << tabela.toStdString() << " plan " << plano;
        }
    }
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from f_tp_precos_coluna(1, 42)"))
                  .AsInteger(),
              0)
        << "a column without clp has no figures";
    // Five sold packagings priced in the book, one row each; the unsold one has none.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from tp_tl where tp_cl_lpcod = 1"))
                  .AsInteger(),
              5);
    // The cast to text pins the four decimals as well as the value. The 117.6 is 20 × 6 less 2 %;
    // plan 8's factor would give 176.4000 and plan 9's 223.4400.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select tp_cl_7::text from tp_tl where "
                                             "tp_cl_procod = 100 and tp_cl_ssegcod = 1002"))
                  .AsString(),
              QStringLiteral("141.1200")); // 117.6 × 1.2
}

// A row inserted into clp or deleted from it must add or drop its tp_cl_N column in the price
// tables at once, inside the same transaction, and the tables themselves must refuse writes.
TEST_F(PrecoTabelaCanalTest, ColumnsFollowClpAndViewsAreReadOnly)
{
    EXPECT_TRUE(TemColuna(QStringLiteral("tp_bl_ncontr"), QStringLiteral("tp_cl_10")));
    EXPECT_FALSE(TemColuna(QStringLiteral("tp_bl_ncontr"), QStringLiteral("tp_cl_42")));
    Executa(QStringLiteral("insert into clp (clpcod, clpdes) values (42, 'NOVA')"));
    for (const char *t : {"tp_tl", "tp_bl", "tp_fv", "tp_av", "tp_tl_ncontr", "tp_fv_ncontr"})
        EXPECT_TRUE(TemColuna(QString::fromLatin1(t), QStringLiteral("tp_cl_42"))) << t;
    // This test gives column 42 no plan, so no factor applies and the price is the packaging's
    // own: 20 × 6 × 0.98 = 117.6.
    EXPECT_DOUBLE_EQ(RetornaPrecoColunaTabela(1, 100, 1002, QStringLiteral("tp_tl"), 42), 117.6);
    Executa(QStringLiteral("delete from clp where clpcod in (42, 10)"));
    EXPECT_FALSE(TemColuna(QStringLiteral("tp_tl"), QStringLiteral("tp_cl_42")));
    EXPECT_FALSE(TemColuna(QStringLiteral("tp_av_ncontr"), QStringLiteral("tp_cl_10")));
    // A price asked for a column that is gone comes back as 0, not as an exception.
    EXPECT_DOUBLE_EQ(RetornaPrecoColunaTabela(1, 100, 1002, QStringLiteral("tp_tl"), 42), 0);

    for (const char *sql : {"update tp_tl set tp_cl_1 = 0", "delete from tp_fv_ncontr",
                            "update tabelas_preco set tp_disp = 'N'"}) {
        // After an error PostgreSQL refuses further statements until a rollback. Going back to a
        // savepoint clears the error and keeps the fixture's rows, which live in the same
        // transaction and would be lost with a full rollback.
        Executa(QStringLiteral("savepoint vista"));
        EXPECT_THROW(Executa(QString::fromLatin1(sql)), Exception) << sql;
        Executa(QStringLiteral("rollback to savepoint vista"));
    }
    EXPECT_THROW(RetornaPrecoColunaTabela(1, 100, 1001, QStringLiteral("pro; drop table pro"), 1),
                 Exception);
}

TEST_F(PrecoTabelaCanalTest, TabelasPrecoExposesTheBookRow)
{
    Executa(QStringLiteral("update pro set properccredextra = 1.5 where procod = 100"));
    // The columns are joined into one text so that a single comparison covers the values and their
    // decimals. A null in one of them would make the whole text null, since || gives null for a
    // null operand.
    EXPECT_EQ(RetornaValorSQL(
                  QStringLiteral("select tp_disp || ' ' || tp_preco_venda || ' ' || "
                                 "tp_preco_venda_telem || ' ' || tp_preco_venda_balcao || ' ' || "
                                 "tp_preco_venda_forca || ' ' || tp_desconto_produto || ' ' || "
                                 "tp_acrescimo_produto || ' ' || tp_perc_cred_extra from "
                                 "tabelas_preco where tp_lp_codigo = 1 and tp_pro_codigo = 100"))
                  .AsString(),
              QStringLiteral("S 20.0000 20.0000 20.0000 20.0000 5 2 1.5000"));
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select tp_perc_cred_extra::text from tabelas_preco "
                                             "where tp_lp_codigo = 1 and tp_pro_codigo = 101"))
                  .AsString(),
              QStringLiteral("0"));
}

TEST_F(PrecoTabelaCanalTest, ItemPrice)
{
    // Packaging 1002 now has 5 % here beside the -2 % of its ordinary price, so the expected
    // figures tell which one was used: the percentage promotion takes the 5 %, the column price
    // the -2 %.
    Executa(QStringLiteral("update uve_base set uvepercdifvv = 5 where uvecod = 1002"));
    struct Caso
    {
        const char *nome;
        QString preparo; // statements separated by ";"
        const char *canal;
        int coluna;
        int produto;
        int embalagem;
        bool promocao;
        double esperado;
    };
    // The values follow the column order of InsercaoPromocao. Value kind P takes the 10 as a
    // percentage, and current_date at both ends keeps the promotion in force on whatever day the
    // test runs.
    const QString percentual =
        InsercaoPromocao + "(1, 'DEZ', 'A', current_date, current_date, 'G', 'P', 10, null)";
    // Value kind F takes its price from the promocaoi row, 15.5, and not from the promotion's own
    // value of 0. Packaging 0 in that row still lets it reach packaging 1003 below.
    const QString fixa =
        InsercaoPromocao +
        "(2, 'FIXA', 'A', current_date, current_date, 'P', 'F', 0, null); "
        "insert into promocaoi (promipromcod, promiprocod, promiuvecod, promivalor) "
        "values (2, 100, 0, 15.5)";
    // Column 3 has a factor of 1.035, so 20 × 6 × 0.98 × 1.035 = 121.716. The percentage promotion
    // leaves that factor out: 20 × 6 × 1.05 × 0.9 = 113.4, although column 3 is asked for. With
    // the flag off both promotion cases expect the bare 20, without the 6 units or the factor. A
    // missing column gives 0 even with a promotion in force.
    const Caso casos[] = {
        {"column 1", "", "TL", 1, 100, 1001, true, 20},
        {"column 3 of a packaging of 6 at -2 %", "", "FV", 3, 100, 1002, true, 121.716},
        {"percentage promotion", percentual, "TL", 3, 100, 1002, true, 20 * 6 * 1.05 * 0.9},
        {"percentage promotion, flag off: base price as stored", percentual, "BL", 3, 100, 1002,
         false, 20},
        {"fixed promotion", fixa, "BL", 1, 100, 1003, true, 15.5},
        {"fixed promotion, flag off", fixa, "FV", 3, 100, 1003, false, 20},
        {"non-contributor from the _ncontr twin",
         "update cli set clicontricms = 'N' where cliparcod = 20; "
         "update preco set precopercncontr = 10",
         "TL", 1, 100, 1001, true, 22},
        {"product outside the book", "delete from preco where precoprocod = 102", "TL", 1, 102,
         1021, true, 0},
        {"product not available in the book", "update preco set precodisp = 'N'", "TL", 1, 100,
         1001, true, 0},
        {"packaging not sold", "", "TL", 1, 101, 1012, true, 0},
        {"column without clp", "", "TL", 11, 100, 1001, true, 0},
        {"column without clp, with promotion", percentual, "TL", 0, 100, 1001, true, 0},
    };
    for (const Caso &c : casos) {
        // The cases change the same client, book and promotions, so each is undone before the
        // next; the 5 % set above stays because it precedes the savepoint.
        Executa(QStringLiteral("savepoint caso"));
        // The text is cut at each semicolon, so no literal inside a preparo may contain one.
        // Skipping empty parts means a case without preparation runs nothing.
        for (const QString &sql : c.preparo.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Executa(sql);
        // The plan stays that of column 1 in every case, so the cases for column 3 show that the
        // price follows the column passed and not the plan.
        EXPECT_NEAR(RetornaPrecoItemTabela(QString::fromLatin1(c.canal), F::Cliente, F::Livro,
                                           c.coluna, c.produto, c.embalagem, F::PlanoColuna1,
                                           F::Vendedor, c.promocao),
                    c.esperado, 1e-9)
            << c.nome;
        Executa(QStringLiteral("rollback to savepoint caso"));
    }

    // The list form prices many lines at once, in their order, with 0 for a line not priced.
    Executa(percentual);
    const std::vector<double> precos = RetornaPrecosItensTabela(
        QStringLiteral("TL"), F::Cliente, F::Livro, 3, F::PlanoColuna1, F::Vendedor, true,
        {{100, 1002}, {101, 1012}, {100, 1001}, {102, 1021}});
    ASSERT_EQ(precos.size(), 4u);
    EXPECT_NEAR(precos[0], 113.4, 1e-9);
    // The unsold packaging keeps its place with 0, so prices can be matched to lines by position.
    EXPECT_EQ(precos[1], 0);
    EXPECT_NEAR(precos[2], 18, 1e-9);
    EXPECT_GT(precos[3], 0);
}

TEST_F(PrecoTabelaCanalTest, ListingExpressionsAndTableNames)
{
    Executa(QStringLiteral("update cli set clicontricms = 'N' where cliparcod = 20"));
    // The last row is a channel that is none of the four. It gets the table and base column of FV,
    // so the text passed in does not become part of an SQL name.
    const struct
    {
        const char *canal;
        const char *tabela;
        const char *base;
    } canais[] = {{"TL", "tp_tl_ncontr", "tp_preco_venda_telem"},
                  {"BL", "tp_bl_ncontr", "tp_preco_venda_balcao"},
                  {"AV", "tp_av_ncontr", "tp_preco_venda_balcao"},
                  {"FV", "tp_fv_ncontr", "tp_preco_venda_balcao"},
                  {"'; drop table pro; --", "tp_fv_ncontr", "tp_preco_venda_balcao"}};
    for (const auto &c : canais) {
        EXPECT_EQ(TabelaPrecoCanal(QString::fromLatin1(c.canal), F::Cliente),
                  QString::fromLatin1(c.tabela));
        EXPECT_EQ(ColunaBasePrecoCanal(QString::fromLatin1(c.canal)), QString::fromLatin1(c.base));
    }
    EXPECT_EQ(TabelaPrecoCanal(QStringLiteral("TL"), 999), QStringLiteral("tp_tl"));

    // The listing expression on the rows of a book: a fixed promotion × the multiplier.
    Executa(InsercaoPromocao + "(2, 'FIXA', 'A', current_date, current_date, 'P', 'F', 0, null)");
    Executa(QStringLiteral("insert into promocaoi (promipromcod, promiprocod, promiuvecod, "
                           "promivalor) values (2, 100, 0, 15.5)"));
    // Puts a listing's statement together from its fragments and reads one price. The literals
    // leave no space around the expression or before the promotion join, so those fragments must
    // bring their own. The column goes in twice, as text for the expression and as a number for
    // the subselect, and both must name the same one.
    const auto valor = [](const QString &coluna, int produto, int embalagem) {
        return RetornaValorSQL(
                   QStringLiteral("select") +
                       MontaExprPrecoPromocao(QStringLiteral("tp_preco_venda_telem"), coluna) +
                       QStringLiteral("from (") +
                       MontaSQLColunaPreco(QStringLiteral("TL"), 20, 1, coluna.toInt()) +
                       QStringLiteral(") c join tabelas_preco on tp_lp_codigo = tp_cl_lpcod and "
                                      "tp_pro_codigo = tp_cl_procod join pro on procod = "
                                      "tp_cl_procod join uve on uvessegcod = tp_cl_ssegcod") +
                       MontaJoinPromocao(QStringLiteral("1"), QStringLiteral("20"),
                                         QStringLiteral("10")) +
                       QStringLiteral(" where tp_cl_procod = :0 and tp_cl_ssegcod = :1"),
                   VarArrayOf(
                       {Variant(QStringLiteral("TL")), Variant(produto), Variant(embalagem)}))
            .AsFloat();
    };
    // The fixed price is per unit, so the packaging of 6 costs 15.5 × 6 = 93.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("1"), 100, 1002), 15.5 * 6);
    // The promotion lists product 100 only, so product 102 keeps its column price, from the twin
    // because the client is a non-contributor.
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("3"), 102, 1021),
                     RetornaPrecoColunaTabela(1, 102, 1021, QStringLiteral("tp_tl_ncontr"), 3));
    EXPECT_DOUBLE_EQ(valor(QStringLiteral("77"), 102, 1021), 0);
}

TEST_F(PrecoTabelaCanalTest, ColumnExtensionAndDiscountLimits)
{
    // Book 1 gets an extension of 7 for column 1 and none for column 3, which separates the first
    // two cases below.
    Executa(QStringLiteral("insert into lpclp (lpclplpcod, lpclpclpcod, lpclpprorrog) values "
                           "(1, 1, 7)"));
    struct CasoColuna
    {
        const char *nome;
        const char *preparo;
        int plano;
        int coluna;
        int prorrogacao;
    };
    // The client's own clipp row for a plan wins only where it holds a value: with column and
    // extension left out the result stays 1 and 7, with both filled it becomes 3 and 15. An
    // unknown plan gives 0 and 0, not an error.
    const CasoColuna colunas[] = {
        {"plan's column, book's extension", "", 1, 1, 7},
        {"plan's column, no extension in the book", "", 2, 3, 0},
        {"special plan without column or extension",
         "insert into clipp (clippcliparcod, clippppcod) values (20, 1)", 1, 1, 7},
        {"special plan with both",
         "insert into clipp (clippcliparcod, clippppcod, clippclpcod, clippprorrog) values "
         "(20, 1, 3, 15)",
         1, 3, 15},
        {"unknown plan", "", 99, 0, 0},
    };
    for (const CasoColuna &c : colunas) {
        Executa(QStringLiteral("savepoint caso"));
        if (*c.preparo)
            Executa(QString::fromLatin1(c.preparo));
        const TColunaProrrogacao r = RetornaColunaEProrrogacaoPlano(F::Cliente, c.plano, F::Livro);
        EXPECT_EQ(r.Coluna, c.coluna) << c.nome;
        EXPECT_EQ(r.Prorrogacao, c.prorrogacao) << c.nome;
        EXPECT_EQ(RetornaColunaPrecoPlano(F::Cliente, c.plano), c.coluna) << c.nome;
        Executa(QStringLiteral("rollback to savepoint caso"));
    }

    // Product 100's discount in the book is 5 %.
    struct CasoDesconto
    {
        const char *nome;
        bool planoEspecial;
        // The first is the discount asked for; the other four are limits that may allow it, from
        // the plan, the RCA, the user and the client.
        double desc, descPlano, descRCA, descUsuario, descCliente;
        bool usaDesconto;
        bool permitido;
    };
    // Outside a special plan one sufficient limit is enough: 7 passes on the user's 7 although the
    // book has 5 and the RCA 6. Limits are inclusive, so 5 passes and 5.01 does not. The client's
    // 9 lets 8 through only when it is used. A special plan replaces them all: 3 is refused
    // against its 2 although RCA, user and client each offer 10.
    const CasoDesconto descontos[] = {
        {"book's discount", false, 5, 0, 0, 0, 0, false, true},
        {"above the book's", false, 5.01, 0, 0, 0, 0, false, false},
        {"raised by the RCA's category", false, 6, 0, 6, 0, 0, false, true},
        {"raised by the user's category", false, 7, 0, 6, 7, 0, false, true},
        {"client's own, unused", false, 8, 0, 0, 0, 9, false, false},
        {"client's own, used", false, 8, 0, 0, 0, 9, true, true},
        {"special plan: its discount only", true, 3, 2, 10, 10, 10, true, false},
        {"special plan: within", true, 2, 2, 0, 0, 0, false, true},
    };
    for (const CasoDesconto &c : descontos) {
        Executa(QStringLiteral("savepoint caso"));
        // This row makes plan 1 special for client 20. Its discount of 2 repeats the descPlano of
        // the special cases, so the two have to change together.
        if (c.planoEspecial)
            Executa(QStringLiteral("insert into clipp (clippcliparcod, clippppcod, clippdesc) "
                                   "values (20, 1, 2)"));
        EXPECT_EQ(ValidaDescontoItemTabela(F::Cliente, F::PlanoColuna1, F::Livro, 100, c.desc,
                                           c.descPlano, c.descRCA, c.descUsuario, c.descCliente,
                                           c.usaDesconto),
                  c.permitido)
            << c.nome;
        Executa(QStringLiteral("rollback to savepoint caso"));
    }
    // With the first argument false the limit does not apply, so 99 passes against 1; with it
    // true, a discount equal to the limit still passes.
    EXPECT_TRUE(ValidaDescontoMaximoCliente(false, 99, 1));
    EXPECT_TRUE(ValidaDescontoMaximoCliente(true, 5, 5));
    EXPECT_FALSE(ValidaDescontoMaximoCliente(true, 5.5, 5));

    // The session is in company 1, but the mark must reach the rows of both companies.
    Executa(QStringLiteral("insert into conf (confempparcod) values (1), (2)"));
    MarcaPrecisaRefazerPrecos();
    // string_agg skips nulls, so a company whose mark stayed null would shorten the result to one
    // S.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select string_agg(conf_precisa_refazer, '' order "
                                             "by confempparcod) from conf"))
                  .AsString(),
              QStringLiteral("SS"));

    // One missing choice is named at a time, the earliest in the order of the form: all five at 0
    // ask for the RCA, the last three at 0 for the plan. An empty text means nothing is missing.
    EXPECT_EQ(FaltaDadoExplicacaoPreco(0, 0, 0, 0, 0), QStringLiteral("Selecione o RCA."));
    EXPECT_EQ(FaltaDadoExplicacaoPreco(1, 1, 0, 0, 0),
              QStringLiteral("Selecione o plano de pagamento."));
    EXPECT_EQ(FaltaDadoExplicacaoPreco(1, 1, 1, 1, 0), QStringLiteral("Selecione a Embalagem."));
    EXPECT_EQ(FaltaDadoExplicacaoPreco(1, 1, 1, 1, 1), QString());
}

// Reprices lines held in memory, first against known figures and then, case by case, against the
// routines that find table, column and book separately.
TEST_F(PrecoTabelaCanalTest, RepricingAnOrderWritesEveryLine)
{
    TMemTable itens;
    itens.AddField(QStringLiteral("pviprocod"), ftInteger);
    itens.AddField(QStringLiteral("pviuvessegcod"), ftInteger);
    itens.AddField(QStringLiteral("pvivv"), ftFloat);
    itens.Open();
    // The unsold packaging stands between two sold ones, so a line without a price must not stop
    // the repricing of those after it.
    for (const auto &[produto, embalagem] :
         {std::pair{100, 1002}, std::pair{101, 1012}, std::pair{100, 1003}}) {
        itens.Append();
        itens.FieldByName(QStringLiteral("pviprocod")).SetAsInteger(produto);
        itens.FieldByName(QStringLiteral("pviuvessegcod")).SetAsInteger(embalagem);
        // A starting price of 1 matches none of the expected results, so a line that was skipped
        // would show.
        itens.FieldByName(QStringLiteral("pvivv")).SetAsFloat(1);
        itens.Post();
    }
    TDataSource ds;
    ds.SetDataSet(&itens);
    // A promotion is never applied here; the client's plan 2 prices column 3.
    Executa(InsercaoPromocao + "(1, 'DEZ', 'A', current_date, current_date, 'G', 'P', 10, null)");
    RecalculaPrecosItensPV(&ds, F::Cliente, F::PlanoColuna3, QStringLiteral("BL"));
    std::vector<double> vv;
    for (itens.First(); !itens.Eof(); itens.Next())
        vv.push_back(itens.FieldByName(QStringLiteral("pvivv")).AsFloat());
    ASSERT_EQ(vv.size(), 3u);
    // 20 × 6 × 0.98 × 1.035, with the 10 % of the promotion in force left out.
    EXPECT_NEAR(vv[0], 121.716, 1e-9);
    EXPECT_EQ(vv[1], 0);
    EXPECT_NEAR(vv[2],
                RetornaValorSQL(QStringLiteral("select tp_cl_3 from tp_bl where "
                                               "tp_cl_procod = 100 and tp_cl_ssegcod = 1003"))
                    .AsFloat(),
                1e-9);
    // The comparison above would also hold with 0 on both sides, so a real price is required.
    EXPECT_GT(vv[2], 0);

    // The client's channel table, plan column and book are read in one statement: the same prices
    // as the routines that read each of them.
    struct Caso
    {
        const char *nome;
        const char *preparo;
        int plano;
        bool comPreco; // the first line has a price
    };
    // The codes 20 and 2 written in the statements have to match F::Cliente and F::PlanoColuna3,
    // or the special rows would not touch the order being repriced.
    const Caso casos[] = {
        {"plan's column", "", F::PlanoColuna3, true},
        // The channel tables are made again with the new column (and once more by the rollback)
        // after the statement of column 3 was prepared on them; the later cases run it again.
        {"special column added since",
         "insert into clp (clpcod, clpdes) values (11, 'ONZE'); insert into clipp "
         "(clippcliparcod, clippppcod, clippclpcod) values (20, 2, 11)",
         F::PlanoColuna3, true},
        {"non-contributor",
         "update cli set clicontricms = 'N'; update preco set precopercncontr = 10",
         F::PlanoColuna3, true},
        {"client's special column for the plan",
         "insert into clipp (clippcliparcod, clippppcod, clippclpcod) values (20, 2, 1)",
         F::PlanoColuna3, true},
        {"special plan without a column",
         "insert into clipp (clippcliparcod, clippppcod) values (20, 2)", F::PlanoColuna3, true},
        {"book of the locality", "update cli set clilpcod = null", F::PlanoColuna1, true},
        {"a book without the products",
         "insert into lp (lpcod, lpdes, lpuf, lpempparcod) values (2, 'OUTRO', 'SP', 1); "
         "update cli set clilpcod = 2",
         F::PlanoColuna1, false},
        {"unknown plan", "", 99, false},
    };
    for (const Caso &c : casos) {
        // The savepoint restores the database but not the lines, which are in memory: each case
        // starts with the prices the one before it wrote. Lines without a price must therefore be
        // set to 0, not left alone.
        Executa(QStringLiteral("savepoint caso"));
        for (const QString &sql :
             QString::fromLatin1(c.preparo).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            Executa(sql);
        // Table, column and book are looked up after the preparation because the cases change just
        // these: clicontricms moves the table, clipp the column and clilpcod the book.
        const QString tabela = TabelaPrecoCanal(QStringLiteral("BL"), F::Cliente);
        const int coluna = RetornaColunaPrecoPlano(F::Cliente, c.plano);
        const int livro =
            RetornaValorSQL(QStringLiteral("select f_livro_do_cliente(:0)"), F::Cliente)
                .AsInteger();
        RecalculaPrecosItensPV(&ds, F::Cliente, c.plano, QStringLiteral("BL"));
        int linha = 0;
        for (itens.First(); !itens.Eof(); itens.Next(), ++linha) {
            const double preco = itens.FieldByName(QStringLiteral("pvivv")).AsFloat();
            EXPECT_NEAR(preco,
                        RetornaPrecoColunaTabela(
                            livro, itens.FieldByName(QStringLiteral("pviprocod")).AsInteger(),
                            itens.FieldByName(QStringLiteral("pviuvessegcod")).AsInteger(), tabela,
                            coluna),
                        1e-9)
                << c.nome << " line " << linha;
            // Two zeros would compare equal, so the first line must also have a price, or lack
            // one, as the case says.
            if (linha == 0) {
                EXPECT_EQ(preco > 0, c.comPreco) << c.nome;
            }
        }
        Executa(QStringLiteral("rollback to savepoint caso"));
    }
}

} // namespace
