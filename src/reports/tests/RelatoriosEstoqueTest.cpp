// The stock listings on the small stock fixture, each against a statement written by hand over
// the stock rows, the daily closings, the lots, the movements, the orders and the invoices.
#include "reports/tests/EstoqueTestSupport.h"

#include "core/printing/ListagemRelatorio.h"
#include "platform/rtl/Exceptions.h"
#include "reports/RelatoriosEstoque.h"

namespace {

// Runs the stock listings on the fixture's data and compares their rows, as lists of text, with a
// hand-written SQL statement, with literal values, or with both. A test passes a listing, its
// report name, "P_NAME=value" parameters and the wanted fields to Linhas, and reads the expected
// rows through TabelaSQL with the same fields, so the order of rows and of columns both count.
// Company 7100, department 7501 and products 7501 to 7503 recur in the tests, so changing one
// stock row shifts the expected figures of several of them. The class itself adds only a date
// formatter to the shared fixture.
class RelatoriosEstoqueTest : public EstoqueTest
{
protected:
    // ISO form, used both in the report parameters and inside the date literals of the expected
    // SQL, so both sides mean the same day.
    static QString Dia(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }
};

// The position of a past day reads the latest closing on or before it (a Sunday without one,
// Saturday's; never Monday's after it); today's reads the stock rows. Filters of line,
// situation and packaging as chosen.
TEST_F(RelatoriosEstoqueTest, PosicaoDoDia)
{
    const auto l = ListagemPosicaoEstoque(TFormaPosicaoEstoque::Produto);
    // The same list names the report fields and the SQL aliases; renaming an alias in either
    // statement below without changing it here breaks the comparison.
    const QStringList campos = {"procod", "uvedes", "qtde", "custo", "valor"};
    // %1 is the day asked for. The subquery takes the latest closing before the following day, so
    // one made on the day itself still counts, at whatever hour. With no closing that early it
    // yields null, the equality matches nothing and the result is empty. The uvetipo 'P' condition
    // picks the packaging shown when none is chosen.
    const QString porFechamento = QStringLiteral(
        "select i.estfechiprocod as procod, u.uvedes, i.estfechiqtde as qtde, "
        "i.estfechicustocompra as custo, round(cast(i.estfechiqtde * i.estfechicustocompra as "
        "numeric), 2) as valor from estfechi i join uve_base u on u.uveprocod = i.estfechiprocod "
        "and u.uvetipo = 'P' where i.estfechiestfechcod = (select estfechcod from estfech where "
        "estfechempparcod = 7100 and estfechdt < date '%1' + 1 order by estfechdt desc limit 1) "
        "and i.estfechiprocod between 7501 and 7503 order by 1");
    // Here %1 is not a date but an extra condition starting with "and", or an empty string for the
    // unfiltered list.
    const QString vivo = QStringLiteral(
        "select e.estprocod as procod, u.uvedes, e.estqtde as qtde, e.estcustocompra as custo, "
        "round(cast(e.estqtde * e.estcustocompra as numeric), 2) as valor from est e join "
        "uve_base u on u.uveprocod = e.estprocod and u.uvetipo = 'P' where e.estempparcod = "
        "7100 and e.estprocod between 7501 and 7503 %1 order by 1");
    // The fixture's closing for yesterday holds 25.00 of product 7501 and the stock row 30.00, so
    // a past day answered from the stock rows would show up at once.
    const QDate ontem = Hoje().addDays(-1);
    const struct
    {
        QString Dia;
        // Further parameters joined by '&', appended after the common ones.
        QString Extra;
        QString Esperado; // by hand
        // Left empty where the SQL comparison is enough; the literal check is then skipped. Where
        // given, it also catches a fixture change that report and statement would both follow.
        QList<QStringList> Literal;
    } casos[] = {
        {Dia(ontem),
         {},
         porFechamento.arg(Dia(ontem)),
         {{"7501.00", "FARDO E", "25.00", "2.00", "50.00"},
          {"7503.00", "LATA E", "12.00", "4.00", "48.00"}}},
        {"2025-03-09",
         {},
         porFechamento.arg("2025-03-09"),
         {{"7501.00", "FARDO E", "11.00", "1.90", "20.90"},
          {"7503.00", "LATA E", "3.00", "4.00", "12.00"}}},
        {"2025-03-08", {}, porFechamento.arg("2025-03-08"), {}},
        {Dia(Hoje()),
         {},
         vivo.arg(QString()),
         {{"7501.00", "FARDO E", "30.00", "2.00", "60.00"},
          {"7502.00", "PACOTE E", "12.00", "3.00", "36.00"},
          {"7503.00", "LATA E", "12.00", "4.00", "48.00"}}},
        {Dia(Hoje()), "P_FORADELINHA=2", vivo.arg("and e.estforalinha <> 'S'"), {}},
        {Dia(Hoje()), "P_FORADELINHA=1", vivo.arg("and e.estforalinha = 'S'"), {}},
        {Dia(Hoje()), "P_SITEST=1", vivo.arg("and e.estqtde > 0"), {}},
        {Dia(Hoje()), "P_FORN=7550", vivo.arg("and e.estprocod = 7501"), {}},
        {Dia(Hoje()), "P_TIPOFORN=0&P_FORN=7550", vivo.arg("and e.estprocod in (7501, 7502)"), {}},
        {Dia(Hoje()), "P_TIPOFORN=2&P_FORN=7550", vivo.arg("and e.estprocod = 7502"), {}},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE((c.Dia + QLatin1Char(' ') + c.Extra).toStdString());
        // P_DEPP=7501 is a department, although product 7501 has the same number. The cases that
        // send P_TIPOFORN again rely on the later value replacing this 1: for supplier 7550, 1
        // gives product 7501, 2 gives 7502 and 0 gives both.
        QStringList pecas = {"P_DTDE=" + c.Dia, "P_EMP=7100", "P_DEPP=7501", "P_TIPOFORN=1",
                             "P_ORDEM=2"};
        // Splitting an empty string yields one empty piece, not none, so without this test the
        // plain cases would send an empty parameter.
        if (!c.Extra.isEmpty())
            pecas += c.Extra.split(QLatin1Char('&'));
        const auto linhas = Linhas(*l, "ov_posicao_estoque", pecas, campos);
        EXPECT_EQ(linhas, TabelaSQL(c.Esperado, campos));
        if (!c.Literal.isEmpty()) {
            EXPECT_EQ(linhas, c.Literal);
        }
    }
    // The alternative packaging: the rice in boxes of 6.
    const auto caixas = Linhas(*l, "ov_posicao_estoque",
                               {"P_EMP=7100", "P_PRO=7501", "P_UVE=2", "P_DTDE=" + Dia(Hoje())},
                               {"uvedes", "qtde", "valor"});
    // 30 units in boxes of 6 make 5.00, while the value stays at the 60.00 of the unit listing:
    // packaging changes the quantity and not the worth. The outer parentheses keep the commas
    // inside the braces from splitting the macro's arguments.
    EXPECT_EQ(caixas, (QList<QStringList>{{"CAIXA 6 E", "5.00", "60.00"}}));
}

// Per lot the rows add up to the product's quantity; the accounting form adds its cost and
// value, its grouping counted from 1; the broker form goes by principal supplier with the
// supplier's code.
TEST_F(RelatoriosEstoqueTest, LoteContabilEBroker)
{
    // Holds the whole parameter in this test; in the later ones hoje is the bare date.
    const QString hoje = "P_DTDE=" + Dia(Hoje());
    const auto lote =
        Linhas(*ListagemPosicaoEstoque(TFormaPosicaoEstoque::Lote), "ov_posicao_estoque_lote",
               {hoje, "P_EMP=7100", "P_PRO=7501"}, {"lotedes", "lotedtvenc", "qtde"});
    // The descending lot order is part of the check, since the lists are compared row by row.
    EXPECT_EQ(lote, TabelaSQL("select lotedes, lotedtvenc, estloteqtde as qtde from estlote join "
                              "lote on lotecod = estlotelotecod where estloteempparcod = 7100 and "
                              "estloteprocod = 7501 order by lotedes desc",
                              {"lotedes", "lotedtvenc", "qtde"}));
    double soma = 0;
    // Index 2 is qtde, the third field requested above; reordering those fields means changing
    // this index.
    for (const QStringList &r : lote)
        soma += r.at(2).toDouble();
    EXPECT_DOUBLE_EQ(soma, RetornaValorSQL("select estqtde from est where estempparcod = 7100 and "
                                           "estprocod = 7501")
                               .AsFloat());

    const auto cont = ListagemPosicaoEstoque(TFormaPosicaoEstoque::Contabil);
    // Two valuations side by side: the physical quantity at purchase cost, and the accounting
    // quantity at estcustoreal. Each product is rounded to two places before it is compared.
    EXPECT_EQ(Linhas(*cont, "ov_posicao_estoque_cont", {hoje, "P_EMP=7100", "P_PRO=7501"},
                     {"qtde", "valor", "qtdecont", "custocont", "valorcont"}),
              TabelaSQL("select estqtde as qtde, round(cast(estqtde * estcustocompra as "
                        "numeric), 2) as valor, estqtdecont as qtdecont, estcustoreal as "
                        "custocont, round(cast(estqtdecont * estcustoreal as numeric), 2) as "
                        "valorcont from est where estempparcod = 7100 and estprocod = 7501",
                        {"qtde", "valor", "qtdecont", "custocont", "valorcont"}));
    // The grouping is resolved from the parameters alone, without running the report: 1 gives
    // "Geral" and 2 "Fornecedor".
    const TParametrosRelatorio geral("ov_posicao_estoque_cont", {"P_AGRUP=1"});
    const TParametrosRelatorio fornecedor("ov_posicao_estoque_cont", {"P_AGRUP=2"});
    EXPECT_EQ(cont->Agrupamento(geral)->Titulo, QStringLiteral("Geral"));
    EXPECT_EQ(cont->Agrupamento(fornecedor)->Titulo, QStringLiteral("Fornecedor"));

    const auto broker =
        Linhas(*ListagemPosicaoEstoque(TFormaPosicaoEstoque::Broker), "ov_posicao_estoque_broker",
               {hoje, "P_EMP=7100", "P_DEPP=7501", "P_AGRUP=0"},
               {"forn_des", "forn_codpro", "procod", "qtde"});
    // Product 7503 belongs to the same department, as PosicaoDoDia shows, but is expected to have
    // no row in this form.
    EXPECT_EQ(broker, (QList<QStringList>{{"FORNECEDOR E", "ARZ-01", "7501.00", "30.00"},
                                          {"FORNECEDOR E", "FJN-01", "7502.00", "12.00"}}));
}

// 30 units of rice, 9 sold a day over the last 90 days: 3.33 days of cover; the supplier's 7
// days make a minimum of 63 and a suggestion of 33.
TEST_F(RelatoriosEstoqueTest, GiroComSugestaoDeCompra)
{
    const auto l = ListagemGiroEstoque();
    const QStringList campos = {"procod", "qtde",     "girodia", "dias",
                                "qtmin",  "sugestao", "excesso"};
    const auto linhas =
        Linhas(*l, "ov_giro_estoque", {"P_EMP=7100", "P_PRO=7501", "P_ORDEM=0"}, campos);
    // The subquery s is an aggregate and so gives exactly one row; the cross join therefore leaves
    // the single stock row unmultiplied. Dividing by 90.0 rather than 90 keeps the fraction even
    // if the sum is an integer. Invoices count by issue date, from 90 days ago onwards.
    EXPECT_EQ(linhas, TabelaSQL("select 7501 as procod, e.estqtde as qtde, s.v / 90.0 as girodia, "
                                "e.estqtde / (s.v / 90.0) as dias, 7 * s.v / 90.0 as qtmin, 7 * "
                                "s.v / 90.0 - e.estqtde as sugestao, 0 as excesso from est e, "
                                "(select sum(nfiqtde) as v from nfi join nf on nfcod = nfinfcod "
                                "where nfiprocod = 7501 and nfempparcod = 7100 and nfdtemi >= "
                                "current_date - 90) s where e.estempparcod = 7100 and "
                                "e.estprocod = 7501",
                                campos));
    // The 810 units sold over 90 days give 9.00 a day; 30 / 9 is 3.33 days, 7 * 9 is 63.00, and 63
    // - 30 is 33.00. The unrounded SQL figures match because the rows carry numbers as text with
    // two decimals.
    EXPECT_EQ(linhas,
              (QList<QStringList>{{"7501.00", "30.00", "9.00", "3.33", "63.00", "33.00", "0.00"}}));
    // Runs the listing for the whole department under one condition and keeps just the product
    // codes, in report order.
    const auto produtos = [&](const char *condicao) {
        QStringList r;
        for (const QStringList &x :
             Linhas(*l, "ov_giro_estoque", {"P_EMP=7100", "P_DEPP=7501", condicao, "P_ORDEM=1"},
                    {"procod"}))
            r << x.first();
        return r;
    };
    // Product 7501 is the one whose 30.00 in stock lies under its minimum of 63.00; the other
    // condition must return the remaining two.
    EXPECT_EQ(produtos("P_CONDICAO=1"), QStringList{"7501.00"});
    EXPECT_EQ(produtos("P_CONDICAO=2"), (QStringList{"7502.00", "7503.00"}));
}

// The beans moved in 10 and 6, out 4 today (5 in the books only left out): balance 12 at the
// stock row's cost; the running balance of the movement ends at the stock quantity.
TEST_F(RelatoriosEstoqueTest, SaldoEMovimentacao)
{
    const QString hoje = Dia(Hoje());
    const QStringList campos = {"procod", "qtent", "vlent", "qtsai", "vlsai", "qtsaldo", "vlsaldo"};
    // The factor 3 is the purchase cost of product 7502 written out, so a new cost in the fixture
    // must be changed here too. The estmvesp <> 'C' condition drops the movement of 5; with it,
    // the balance would no longer be 12.
    const QString esperado = QStringLiteral(
        "select estmvprocod as procod, sum(estmvqtde) filter (where estmvnatcod = 'E') as qtent, "
        "sum(estmvqtde) filter (where estmvnatcod = 'E') * 3 as vlent, sum(estmvqtde) filter "
        "(where estmvnatcod = 'S') as qtsai, sum(estmvqtde) filter (where estmvnatcod = 'S') * 3 "
        "as vlsai, sum(case estmvnatcod when 'E' then estmvqtde else -estmvqtde end) as qtsaldo, "
        "sum(case estmvnatcod when 'E' then estmvqtde else -estmvqtde end) * 3 as vlsaldo from "
        "estmv where estmvempparcod = 7100 and estmvprocod = 7502 and estmvesp <> 'C' group by 1");
    const auto saldo = ListagemSaldoProdArmaz();
    // Both date kinds must give the same row, which needs the fixture's movements to fall on today
    // under either.
    for (const char *tipo : {"P_TPDT=1", "P_TPDT=2"}) {
        SCOPED_TRACE(tipo);
        const auto linhas = Linhas(*saldo, "ov_saldo_prod_armaz",
                                   {tipo, "P_DTDE=" + hoje, "P_DTATE=" + hoje, "P_EMP=7100",
                                    "P_DEPP=7501", "P_AGRUP=0", "P_ORDEM=1", "P_SALDOPOSITIVO=S"},
                                   campos);
        EXPECT_EQ(linhas, TabelaSQL(esperado, campos));
        // In: 10 + 6 = 16, worth 48.00. Out: 4, worth 12.00. Balance: 16 - 4 = 12, worth 36.00.
        EXPECT_EQ(linhas, (QList<QStringList>{
                              {"7502.00", "16.00", "48.00", "4.00", "12.00", "12.00", "36.00"}}));
    }
    // Yesterday nothing moved.
    EXPECT_TRUE(Linhas(*saldo, "ov_saldo_prod_armaz",
                       {"P_TPDT=1", "P_DTDE=" + Dia(Hoje().addDays(-1)),
                        "P_DTATE=" + Dia(Hoje().addDays(-1)), "P_EMP=7100", "P_DEPP=7501"},
                       campos)
                    .isEmpty());

    const auto mov = Linhas(*ListagemMovProduto(), "ov_mov_produto",
                            {"P_DTDE=" + hoje, "P_DTATE=" + hoje, "P_EMP=7100", "P_MOVPROCOD=7502"},
                            {"doc", "qtent", "qtsai", "saldo"});
    // The balance is carried from row to row: 10, then 10 - 4 = 6, then 6 + 6 = 12. A different
    // document order would change the middle figures though not the last.
    EXPECT_EQ(mov, (QList<QStringList>{{"1.00", "10.00", "0.00", "10.00"},
                                       {"2.00", "0.00", "4.00", "6.00"},
                                       {"3.00", "6.00", "0.00", "12.00"}}));
    // The report cell is text, so the stock quantity is written with two fixed decimals ("12.00")
    // before comparing.
    EXPECT_EQ(mov.last().last(),
              QString::number(RetornaValorSQL("select estqtde from est where estempparcod = 7100 "
                                              "and estprocod = 7502")
                                  .AsFloat(),
                              'f', 2));
}

// Stock held longer than the days typed since its entry invoice; days and invoice are values,
// a text that is not a number refuses the report.
TEST_F(RelatoriosEstoqueTest, ControleDeArmazenagem)
{
    const auto l = ListagemControleArmazenagem();
    const QStringList campos = {"procod", "nf", "dias", "qtde"};
    // Adds the parameters under test to a fixed company, department and grouping, and lets an
    // exception from the report pass through to the caller.
    const auto linhas = [&](const QStringList &extra) {
        return Linhas(*l, "ov_controle_armazenagem",
                      QStringList{"P_EMP=7100", "P_DEPP=7501", "P_AGRUP=0"} + extra, campos);
    };
    // The limit is strict: goods that came in exactly 30 days ago are not listed. The invoice
    // number is cast to text so that it compares as "9001" and not "9001.00".
    EXPECT_EQ(
        linhas({"P_QTDIAS=30"}),
        TabelaSQL("select estprocod as procod, cast(estnfultentr as text) as nf, current_date - "
                  "estdtultentr as dias, estqtde as qtde from est where estempparcod = "
                  "7100 and estprocod between 7501 and 7503 and estqtde > 0 and "
                  "estdtultentr < current_date - 30",
                  campos));
    EXPECT_EQ(linhas({"P_QTDIAS=30"}), (QList<QStringList>{{"7501.00", "9001", "40.00", "30.00"}}));
    // With the invoice given and no number of days, goods only 10 days old are listed too.
    EXPECT_EQ(linhas({"P_NF=9003"}), (QList<QStringList>{{"7503.00", "9003", "10.00", "12.00"}}));
    // The value must be numeric as a whole: a leading number, as in "3x", is not enough.
    for (const char *mau : {"P_QTDIAS=30 or 1=1", "P_NF=9003'--", "P_QTDIAS=3x"}) {
        SCOPED_TRACE(mau);
        try {
            linhas({mau});
            // Reached only if the report accepts the value; without it, a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "aceitou";
        } catch (const Exception &e) {
            // The message repeats the parameter exactly as sent, name and value, followed by a
            // full stop.
            EXPECT_EQ(e.Message(), QStringLiteral("Parâmetro inválido no relatório "
                                                  "ov_controle_armazenagem: ") +
                                       QString::fromUtf8(mau) + QLatin1Char('.'));
        }
    }
}

// A line ordered 10, attended 6 at 2.50 (list 3.00): 4 cut, 12.00 missing, 10.00 cut; a line
// attended in full and a cancelled order are not there.
TEST_F(RelatoriosEstoqueTest, CorteDeProduto)
{
    const QString hoje = Dia(Hoje());
    const QStringList campos = {"procod", "qtped", "qtate", "qtcorte", "vlfalta", "vlcorte"};
    const auto linhas = Linhas(
        *ListagemCorteProduto(), "ov_corte_produto",
        {"P_DTDE=" + hoje, "P_DTATE=" + hoje, "P_EMP=7100", "P_DEPP=7501", "P_ORDEM=3"}, campos);
    // The cut of 4 is priced twice: at the list price pvivltab, 4 * 3.00 = 12.00, and at the
    // selling price pvivlven, 4 * 2.50 = 10.00. The last two conditions remove the cancelled order
    // and the line attended in full.
    EXPECT_EQ(linhas, TabelaSQL("select pviprocod as procod, pviqtde as qtped, pviqtdeate as "
                                "qtate, pviqtde - pviqtdeate as qtcorte, (pviqtde - pviqtdeate) "
                                "* pvivltab as vlfalta, (pviqtde - pviqtdeate) * pvivlven as "
                                "vlcorte from pvi join pv on pvempparcod = pvipvempparcod and "
                                "pvcod = pvipvcod where pvcod between 75001 and 75002 and pvsta "
                                "<> 'EX' and pviqtde > pviqtdeate",
                                campos));
    EXPECT_EQ(linhas, (QList<QStringList>{{"7501.00", "10.00", "6.00", "4.00", "12.00", "10.00"}}));
}

// The stock value closing the period by department, and its share; the conversions of the
// period or of one order whatever its date.
TEST_F(RelatoriosEstoqueTest, ValorEConversao)
{
    const QString hoje = Dia(Hoje());
    const QStringList campos = {"chave", "descricao", "qtde", "valor", "perc"};
    // One department is selected, so its share is 100. Values are rounded per product before being
    // summed, 60.00 + 36.00 + 48.00 = 144.00; rounding the total instead could differ by cents.
    // The key is quoted to compare as text, without decimals.
    EXPECT_EQ(Linhas(*ListagemValorEstoque(), "ov_valor_estoque",
                     {"P_DTDE=" + hoje, "P_DTATE=" + hoje, "P_EMP=7100", "P_DEPP=7501", "P_AGRUP=2",
                      "P_ORDEM=4"},
                     campos),
              TabelaSQL("select '7501' as chave, 'MERCEARIA E' as descricao, sum(estqtde) as "
                        "qtde, sum(round(cast(estqtde * estcustocompra as numeric), 2)) as "
                        "valor, 100 as perc from est join pro on procod = estprocod where "
                        "estempparcod = 7100 and prodeppcod = 7501",
                        campos));
    const auto conv = ListagemConversaoEstoque();
    const QStringList c2 = {"opcod", "produzido", "qtprod", "consumido", "qtcons"};
    // Order 7581 turns 8.00 of product 7502 into 4.00 of product 7503; the same row is expected by
    // period and by order.
    const QList<QStringList> esperado = {
        {"7581.00", "7503 - OLEO E", "4.00", "7502 - FEIJAO E", "8.00"}};
    EXPECT_EQ(Linhas(*conv, "ov_conversao_estoque",
                     {"P_DTDE=" + hoje, "P_DTATE=" + hoje, "P_QDT=N", "P_EMP=7100"}, c2),
              esperado);
    EXPECT_TRUE(Linhas(*conv, "ov_conversao_estoque",
                       {"P_DTDE=2025-01-01", "P_DTATE=2025-01-31", "P_QDT=N", "P_EMP=7100"}, c2)
                    .isEmpty());
    // The January period that just gave no rows is sent again, now with P_QDT=S and the order
    // number: the order must be found although its date lies outside.
    EXPECT_EQ(Linhas(*conv, "ov_conversao_estoque",
                     {"P_DTDE=2025-01-01", "P_DTATE=2025-01-31", "P_QDT=S", "P_OPCOD=7581"}, c2),
              esperado);
}

} // namespace
