// The stock view sd.vw_est and the invoicing view's quantities against PostgreSQL, on the sales
// fixture's company 1: product 100 sold over the last 90 days (and outside them, excluded,
// bonus and older sales that do not count), suppliers 41 (main) and 42 (alternative) of product
// 100, 43 (alternative only) of product 102; product 101 with no supplier and no sale.
#include "platform/db/TQuery.h"
#include "sales/tests/GravacaoPVTestSupport.h"
#include "stock/SugestaoCompra.h"

#include <functional>
#include <set>

namespace {

// The data is loaded once for the whole suite and shared by its tests. SugestaoDeCompra later
// updates est rows of products 100 and 102, but leaves alone the columns whose figures
// GiroMinimoEDuracao checks, so the tests do not depend on their order.
class VisaoEstoqueTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Must come first: the statements below update est rows and refer to products that they do
        // not create themselves.
        PreparaBancoGravacaoPV();
        // Suppliers go into par, then forn, and only then into fpe, which ties them to products.
        // For product 100 the alternative row is entered before the main one, so a view that took
        // the first row entered would return 42 instead of 41.
        for (const char *sql : {
                 "insert into par (parcod, pardes) values (41, 'FORNECEDOR PRINCIPAL'), (42, "
                 "'FORNECEDOR ALTERNATIVO'), (43, 'FORNECEDOR SO ALTERNATIVO')",
                 "insert into forn (forparcod, forpze, formargsegest) values (41, 10, 2), (42, 3, "
                 "1), (43, 7, 0)",
                 "insert into fpe (fpeempparcod, fpeforparcod, fpeprocod, fpetipo, fpemult) values "
                 "(1, 42, 100, 'A', 12), (1, 41, 100, 'P', 12), (1, 43, 102, 'A', 1)",
                 "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit) "
                 "values (60, 'BONIFICACAO', 'S', 'BO', 'G', 'A')",
                 "update est set estqtde = 40, estqtderes = 20, estqtdecompra = 5, estqtdemin = 0 "
                 "where estempparcod = 1 and estprocod = 100",
                 "update est set estqtdemin = 8 where estempparcod = 1 and estprocod = 102",
             })
            ExecutaSQL(QString::fromLatin1(sql));
        struct Linha
        {
            int produto, embalagem;
            // The quantity counts packages and mult is the units in each, so {100, 1002, 10, 6}
            // stands for 60 base units.
            double qtde, mult;
        };
        // Writes an invoice header and its items and returns the new invoice code. The date is
        // counted back from the server's current_date, so the sales keep their distance from the
        // view's 90-day window whatever day the test runs. The header total is 100 regardless of
        // the items, which FaturamentoPorItem relies on.
        const auto nota = [](int operacao, const char *sta, int diasAtras,
                             std::initializer_list<Linha> linhas) {
            const int nf =
                RetornaValorSQL(QStringLiteral("insert into nf (nfempparcod, nfparcod, nfopnfcod, "
                                               "nfsta, nfdtemi, nfvl) values (1, 20, :0, :1, "
                                               "current_date - cast(:2 as integer), 100) returning "
                                               "nfcod"),
                                VarArrayOf({operacao, QString::fromLatin1(sta), diasAtras}))
                    .AsInteger();
            int seq = 0;
            for (const Linha &l : linhas)
                ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, "
                                          "nfiuvecod, nfiqtde, nfiuvemult) values (:0, :1, :2, "
                                          ":3, :4, :5)"),
                           VarArrayOf({nf, ++seq, l.produto, l.embalagem, l.qtde, l.mult}));
            return nf;
        };
        // 200 + 10 × 6 + 55 = 315 units of product 100 in 90 days: 3.5 a day.
        notaTres = nota(1, "FT", 10, {{100, 1001, 200, 1}, {100, 1002, 10, 6}, {102, 1021, 9, 1}});
        nota(1, "FT", 30, {{100, 1001, 55, 1}});
        // Too old for the 90-day turnover, yet still used by SugestaoDeCompra, whose monthly
        // columns reach further back. Each of the three sales that must not count has 1000 units,
        // so counting one by mistake would add about 11 a day to the turnover.
        nota(1, "FT", 100, {{100, 1001, 1000, 1}});
        nota(1, "EX", 5, {{100, 1001, 1000, 1}});
        nota(60, "FT", 5, {{100, 1001, 1000, 1}});
    }

    static double Numero(const char *coluna, int produto)
    {
        // A column name cannot be bound as a parameter, so it is joined into the text and must
        // come from a literal in the test; the product is bound as :0.
        return RetornaValorSQL(QStringLiteral("select ") + QString::fromLatin1(coluna) +
                                   QStringLiteral(" from sd.vw_est where est_emp_cod = 1 and "
                                                  "est_pro_cod = :0"),
                               produto)
            .AsFloat();
    }

    // Code of the three-item invoice, filled by SetUpTestSuite and read by FaturamentoPorItem. It
    // is static because the setup runs before any test object exists.
    static inline int notaTres = 0;
};

TEST_F(VisaoEstoqueTest, GiroMinimoEDuracao)
{
    struct Caso
    {
        int produto;
        const char *coluna;
        double valor;
    };
    // For product 100 the registered minimum is 0, so the minimum becomes 10 days × 3.5 = 35, and
    // available is 40 − 20 reserved = 20. Product 102 sold 9 units, 9 / 90 = 0.1 a day; its
    // supplier's 7 days would give only 0.7, but the registered 8 is kept. Product 101 has no
    // turnover to divide by, and its duration must come out as 0.
    for (const Caso &c : {
             // Minimum 0, lead time 10, turnover 3.5, available 20, on order 5.
             Caso{100, "est_girodia", 3.5},
             Caso{100, "est_qt", 40},
             Caso{100, "est_qtdisp", 20},
             Caso{100, "est_qtmin", 35},
             Caso{100, "est_qtcompra", 5},
             Caso{100, "est_duracao", 40 / 3.5},
             Caso{100, "est_duracaodisp", 20 / 3.5},
             Caso{100, "est_forn_cod", 41},
             Caso{100, "est_uve_cod", 1001},
             // A registered minimum wins; the supplier of alternative rows only.
             Caso{102, "est_qtmin", 8},
             Caso{102, "est_girodia", 0.1},
             Caso{102, "est_forn_cod", 43},
             // No supplier, no sale: no turnover, no duration, no minimum.
             Caso{101, "est_girodia", 0},
             Caso{101, "est_duracao", 0},
             Caso{101, "est_qtmin", 0},
             Caso{101, "est_forn_cod", 0},
         }) {
        SCOPED_TRACE(std::to_string(c.produto) + " " + c.coluna);
        EXPECT_NEAR(Numero(c.coluna, c.produto), c.valor, 1e-9);
    }
    // Product 100 has two supplier rows in fpe, and joining both would list it twice; the count
    // proves one row per product.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from sd.vw_est where est_emp_cod = "
                                             "1 and est_pro_cod in (100, 101, 102)"))
                  .AsInteger(),
              3);
}

TEST_F(VisaoEstoqueTest, FaturamentoPorItem)
{
    // An invoice of three items: each item once in the base-unit quantities, its total once.
    const Variant v = RetornaValorSQL(
        QStringLiteral("select count(*), sum(fat_qtmult), sum(fat_vl), min(fat_opnftipo_cod), "
                       "bool_and(fat_opnftipo_cod = fat_opnf_tipo) from sd.vw_fat where "
                       "fat_nf_cod = :0"),
        notaTres);
    EXPECT_EQ(v[0].AsInteger(), 3);
    // 200 + 10 × 6 + 9 = 269 base units.
    EXPECT_DOUBLE_EQ(v[1].AsFloat(), 269);
    // The invoice total is 100 over three rows; repeating it on each row would sum to 300.
    EXPECT_DOUBLE_EQ(v[2].AsFloat(), 100);
    EXPECT_EQ(v[3].AsString(), QStringLiteral("VE"));
    EXPECT_TRUE(v[4].AsBoolean());
    // The invoice has two items of product 100, hence the limit to a single row.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select fat_forn_cod from sd.vw_fat where fat_nf_cod "
                                             "= :0 and fat_pro_cod = 100 limit 1"),
                              notaTres)
                  .AsInteger(),
              41);
}

// The purchase suggestion's statement: the figures of one product and the rows each filter keeps.
TEST_F(VisaoEstoqueTest, SugestaoDeCompra)
{
    // Leaves product 102 with 30 units available and none on order, so that with an ideal of 8 it
    // becomes the case with excess.
    ExecutaSQL(QStringLiteral("update est set estqtde = 30, estqtderes = 0, estqtdebloq = 0, "
                              "estqtdepend = 0, estqtdediverg = 0, estqtdecompra = 0, "
                              "estforalinha = 'N' where estempparcod = 1 and estprocod = 102"));
    ExecutaSQL(QStringLiteral("update est set estforalinha = 'N' where estempparcod = 1 and "
                              "estprocod = 100"));
    // The builder fills valores while it writes the statement, so it has to finish before the
    // values are packed; hence the separate variable for the text.
    const auto abre = [](const TFiltroSugestaoCompra &f) {
        QList<Variant> valores;
        const QString sql = MontaSQLSugestaoCompra(f, valores);
        return AbreConsultaSQL(sql, VarArrayOf(valores));
    };
    // Base filter for company 1. The order's product list starts with "0", which matches none of
    // the test's products, so a row is marked as present only when a test adds its code.
    const auto filtro = [](int fornecedor) {
        TFiltroSugestaoCompra f;
        f.Empresa = 1;
        f.Fornecedor = fornecedor;
        f.ProdutosDoPedido = {QStringLiteral("0")};
        return f;
    };

    // Product 100 for its main supplier: minimum 0, lead time 10, turnover 3.5, margin 2,
    // available 20, on order 5, twelve units a package.
    TFiltroSugestaoCompra f = filtro(41);
    f.ProdutosDoPedido << QStringLiteral("100");
    auto q = abre(f);
    // An assertion that stops the test, since the reads below need a current row.
    ASSERT_EQ(q->RecordCount(), 1);
    const auto n = [&q](const char *c) { return q->FieldByName(QString::fromLatin1(c)).AsFloat(); };
    // Ideal is 35 + 2 margin days × 3.5 = 42, and the suggestion is 42 − 20 available − 5 on order
    // = 17. The for_ columns are in packages of 12: 35 / 12, 42 / 12 and 17 / 12 are rounded up to
    // 3, 4 and 2, while the available 20 / 12 keeps its fraction.
    for (const auto &[coluna, valor] :
         std::initializer_list<std::pair<const char *, double>>{{"est_qtmin", 35},
                                                                {"qtideal", 42},
                                                                {"qtsug", 17},
                                                                {"qtexesso", 0},
                                                                {"for_est_qtmin", 3},
                                                                {"for_qtideal", 4},
                                                                {"for_qtsug", 2},
                                                                {"for_qtexesso", 0},
                                                                {"for_est_qtdisp", 20.0 / 12},
                                                                {"fpemult", 12},
                                                                {"forpze", 10},
                                                                {"formargsegest", 2}}) {
        SCOPED_TRACE(coluna);
        EXPECT_NEAR(n(coluna), valor, 1e-9);
    }
    EXPECT_EQ(q->FieldByName(QStringLiteral("presente")).AsString(), QStringLiteral("S"));
    // The package text is built from the supplier's multiple of 12 and the description of unit
    // 1001.
    EXPECT_EQ(q->FieldByName(QStringLiteral("est_uve_des")).AsString(),
              QStringLiteral("12 X ") +
                  RetornaValorSQL(QStringLiteral("select uvedes from uve_base where uvecod = "
                                                 "1001"))
                      .AsString());
    // Sales by calendar month: 260 units ten days ago, 55 thirty days ago, 1000 a hundred days
    // ago; the cancelled invoice and the bonus operation do not count.
    const QDate hoje = DataHoraServidor().date();
    // Indexed by calendar months back, 0 being the current one. The server's date is used because
    // the invoices were dated by the server, whose day may differ from the client's.
    double esperado[4] = {0, 0, 0, 0};
    for (const auto &[dias, qtde] :
         std::initializer_list<std::pair<int, double>>{{10, 260}, {30, 55}, {100, 1000}}) {
        const QDate d = hoje.addDays(-dias);
        // Counting months from year × 12 carries over the turn of the year: January 2025 gives
        // 24301 and December 2024 gives 24300, one month apart.
        const int meses = (hoje.year() * 12 + hoje.month()) - (d.year() * 12 + d.month());
        // A hundred days back can fall three or four calendar months ago: from 31 July it is
        // April, from 1 July it is March. The fourth month has no column and would overrun the
        // array.
        if (meses <= 3)
            esperado[meses] += qtde;
    }
    EXPECT_DOUBLE_EQ(n("qtatual"), esperado[0]);
    EXPECT_DOUBLE_EQ(n("qtant1"), esperado[1]);
    EXPECT_DOUBLE_EQ(n("qtant2"), esperado[2]);
    EXPECT_DOUBLE_EQ(n("qtant3"), esperado[3]);
    // Past sales in packages are divided without rounding, unlike the suggested quantity.
    EXPECT_DOUBLE_EQ(n("for_qtant1"), esperado[1] / 12);
    // The months named in Portuguese whatever the server's locale.
    const QStringList meses = {QStringLiteral("Jan"), QStringLiteral("Fev"), QStringLiteral("Mar"),
                               QStringLiteral("Abr"), QStringLiteral("Mai"), QStringLiteral("Jun"),
                               QStringLiteral("Jul"), QStringLiteral("Ago"), QStringLiteral("Set"),
                               QStringLiteral("Out"), QStringLiteral("Nov"), QStringLiteral("Dez")};
    // addMonths moves to the last valid day when the target month is shorter, so on 31 May three
    // months back is still February. The list starts at 0, hence the − 1.
    for (const auto &[coluna, atras] : std::initializer_list<std::pair<const char *, int>>{
             {"des_mes_atual", 0}, {"des_mes_ant1", 1}, {"des_mes_ant2", 2}, {"des_mes_ant3", 3}})
        EXPECT_EQ(q->FieldByName(QString::fromLatin1(coluna)).AsString(),
                  meses.at(hoje.addMonths(-atras).month() - 1))
            << coluna;

    // Zero when the product has no department; the department case then filters by 999999 and
    // expects no rows.
    const int departamento =
        RetornaValorSQL(QStringLiteral("select coalesce(prodeppcod, 0) from pro where procod = "
                                       "100"))
            .AsInteger();
    struct TCaso
    {
        const char *nome;
        int fornecedor;
        // std::function rather than a function pointer, because the department cases capture a
        // local variable.
        std::function<void(TFiltroSugestaoCompra &)> ajusta;
        std::set<int> produtos;
    };
    using F = TFiltroSugestaoCompra;
    // Each case changes the base filter of its supplier and names the products that must remain.
    // The search "10" finds code 100, while "1%" finds nothing because the percent sign is matched
    // literally; as a wildcard it would find 100. The minimum-stock case asks for 36, one above
    // the 35 of product 100.
    const TCaso casos[] = {
        {"todos", 41, [](F &) {}, {100}},
        {"principal", 41, [](F &x) { x.Tipo = F::Principal; }, {100}},
        {"so alternativo", 41, [](F &x) { x.Tipo = F::Alternativo; }, {}},
        {"alternativo", 42, [](F &x) { x.Tipo = F::Alternativo; }, {100}},
        {"alternativo como principal", 42, [](F &x) { x.Tipo = F::Principal; }, {}},
        {"outro fornecedor", 43, [](F &) {}, {102}},
        {"com sugestao", 41, [](F &x) { x.Situacao = F::ComSugestao; }, {100}},
        {"sem excesso", 41, [](F &x) { x.Situacao = F::ComExcesso; }, {}},
        {"com excesso", 43, [](F &x) { x.Situacao = F::ComExcesso; }, {102}},
        {"excesso sem sugestao", 43, [](F &x) { x.Situacao = F::ComSugestao; }, {}},
        {"busca no codigo", 41, [](F &x) { x.Busca = QStringLiteral("10"); }, {100}},
        {"curinga literal", 41, [](F &x) { x.Busca = QStringLiteral("1%"); }, {}},
        {"apostrofo", 41, [](F &x) { x.Busca = QStringLiteral("'"); }, {}},
        {"outro produto", 41, [](F &x) { x.Produto = 101; }, {}},
        {"departamento", 41,
         [&](F &x) { x.Departamento = departamento > 0 ? departamento : 999999; },
         departamento > 0 ? std::set<int>{100} : std::set<int>{}},
        {"outro departamento", 41, [&](F &x) { x.Departamento = departamento + 1; }, {}},
        {"estoque minimo",
         41,
         [](F &x) { x.FiltroEstoqueMinimo = QStringLiteral(" and est_qtmin >= 36"); },
         {}},
        {"sem ordem", 41, [](F &x) { x.Ordenacao = F::SemOrdem; }, {100}},
    };
    for (const TCaso &c : casos) {
        SCOPED_TRACE(c.nome);
        TFiltroSugestaoCompra x = filtro(c.fornecedor);
        c.ajusta(x);
        // A set compares which products were found, not their order, so the unordered case needs
        // no special treatment; repeated rows would not be noticed here.
        std::set<int> achados;
        auto r = abre(x);
        for (r->First(); !r->Eof(); r->Next())
            achados.insert(r->FieldByName(QStringLiteral("est_pro_cod")).AsInteger());
        EXPECT_EQ(achados, c.produtos);
    }
    // Excess of product 102: ideal 8 against 30 available, one unit a package.
    TFiltroSugestaoCompra x = filtro(43);
    auto r = abre(x);
    ASSERT_EQ(r->RecordCount(), 1);
    // 30 − 8 = 22, the same in units and in packages because the multiple is 1.
    EXPECT_DOUBLE_EQ(r->FieldByName(QStringLiteral("qtexesso")).AsFloat(), 22);
    EXPECT_DOUBLE_EQ(r->FieldByName(QStringLiteral("for_qtexesso")).AsFloat(), 22);
    // Product 102 is not in the order's list, and the column then holds one blank, not an empty
    // text.
    EXPECT_EQ(r->FieldByName(QStringLiteral("presente")).AsString(), QStringLiteral(" "));
}

} // namespace
