/*
 * Runs the basket queries against the test database and checks the rows they return: orders that
 * reserve a raw material, sales totals under twelve groupings, and a client's invoice history.
 * Set-up empties the order and invoice tables, then each test writes its own rows through Ordem or
 * Venda. SQL built into a TSQLParametrizado is opened by Abre; fixed SQL goes straight to
 * AbreConsultaSQL. Expected figures are worked by hand, except in one test that compares against a
 * second query over the view sd.vw_fat. Master rows outlive a test, so set-up inserts them
 * tolerantly and tear-down restores the packaging it changed.
 */
#include "ConsultasTestSupport.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "products/FrameFormPrecoFiltros.h"
#include "sales_queries/basket/ConsultasCestaProp.h"

#include <QList>

namespace {

constexpr int Cesta = TFixtureVendas::ProdutoIPI;       // the basket product
constexpr int MateriaPrima = TFixtureVendas::ProdutoST; // in its own box of 6
// Must equal the opnfcod written as a literal in SetUp, and stay clear of the base fixture's 9001
// to 9005: on a clash the insert would quietly do nothing and the operation would keep its old
// type.
constexpr int OpnfDevolucaoCesta = 9020;                // "DC"

class ConsultasCestaPropTest : public ConsultasTest
{
protected:
    void SetUp() override
    {
        // The base goes first: it rolls back a transaction left open, which would otherwise take
        // these rows with it, and empties the invoice tables.
        ConsultasTest::SetUp();
        // Order rows go from the innermost table outwards, since opimp and opi carry the order's
        // code. The inserts run again before every test while their rows are still there, hence
        // "on conflict do nothing". The multiple of 6 is what the availability figure is divided
        // by.
        for (const char *sql :
             {"delete from opimp", "delete from opi", "delete from op",
              "insert into topnf (topnfcod, topnfdes) values ('DC', 'DEVOLUCAO') on conflict do "
              "nothing",
              "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfesp) values "
              "(9020, 'DEVOLUCAO VENDA', 'E', 'DC', 'GC', 'NF') on conflict do nothing",
              "insert into par (parcod, pardes, parfan) values (11, 'VENDEDOR DOIS', 'V2') on "
              "conflict do nothing",
              "insert into rca (rcaparcod) values (11) on conflict do nothing",
              "update uve_base set uvemult = 6 where uvecod = 1001"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        // The sales fixture is built only when company 1 does not exist yet, so a multiple left at
        // 6 would carry over into later tests that use packaging 1001.
        ExecutaSQL(QStringLiteral("update uve_base set uvemult = 1 where uvecod = 1001"));
        ConsultasTest::TearDown();
    }

    // Writes an order with one basket line and one raw material at a fixed 2 per basket, so 5
    // baskets reserve 10. Returns the code the database gave the order, which the two detail rows
    // need; the order therefore has to be inserted first.
    static int Ordem(const char *sta, const char *quando, double cestas)
    {
        const int op =
            RetornaValorSQL(QStringLiteral("insert into op (opempparcod, opsta, opcadusuparcod, "
                                           "opcadhorario) values (1, :0, 10, cast(:1 as "
                                           "timestamp)) returning opcod"),
                            VarArrayOf({QString::fromLatin1(sta), QString::fromLatin1(quando)}))
                .AsInteger();
        ExecutaSQL(QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde) values (:0, :1, "
                                  ":2)"),
                   VarArrayOf({op, Cesta, cestas}));
        ExecutaSQL(QStringLiteral("insert into opimp (opimpopiopcod, opimpopiprocod, opimpprocod, "
                                  "opimpqtde) values (:0, :1, :2, 2)"),
                   VarArrayOf({op, Cesta, MateriaPrima}));
        return op;
    }

    // Builds an invoice whose single item carries the whole value, so invoice total and item sum
    // agree until a test changes one of them. Nota creates the row as "FT" for the default seller;
    // the update then sets value, seller and status. The fixed date lies inside the March period
    // the tests ask for.
    static void Venda(int nfcod, int opnf, double valor, int rca, const char *sta = "FT")
    {
        Nota(nfcod, opnf);
        ExecutaSQL(QStringLiteral("update nf set nfvl = :0, nfrcaparcod = :1, nfsta = :2, nfdtemi "
                                  "= '2026-03-10' where nfcod = :3"),
                   VarArrayOf({valor, rca, QString::fromLatin1(sta), nfcod}));
        // Quantity is 1, so the one value bound to :1 serves as both unit price and item total.
        ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                  "nfiqtde, nfivlunit, nfivl, nficustoreal) values (:0, 1, 100, "
                                  "1001, 1, :1, :1, 1)"),
                   VarArrayOf({nfcod, valor}));
    }

    // Opens built SQL as a query owned by the caller. The text is set before the parameters, and
    // both before Open.
    static std::unique_ptr<TQuery> Abre(const TSQLParametrizado &sql)
    {
        auto q = std::make_unique<TQuery>(&dbvux());
        q->SQL().SetText(sql.Texto());
        sql.AtribuiParametros(*q);
        q->Open();
        return q;
    }
};

} // namespace

// Open basket orders holding the raw material, newest first, with the raw material's quantity
// (baskets × quantity per basket) and its availability in its own packaging; printed ("SP")
// orders too; produced ones no longer.
TEST_F(ConsultasCestaPropTest, ReservasDaMateriaPrima)
{
    ExecutaSQL(QStringLiteral("update est set estqtde = 40, estqtderes = 8, estqtdebloq = 2, "
                              "estqtdepend = 0, estqtdediverg = 0 where estempparcod = 1 and "
                              "estprocod = 100"));
    const int antiga = Ordem("AA", "2026-03-01 08:00", 3);
    const int nova = Ordem("SP", "2026-03-02 08:00", 5);
    // The latest of the three orders: if its status did not exclude it, it would head the list.
    const int produzida = Ordem("PD", "2026-03-03 08:00", 7);
    const std::unique_ptr<TQuery> q =
        AbreConsultaSQL(SQLReservaCestaProp(), VarArrayOf({Empresa, MateriaPrima}));
    QList<int> ordens;
    // Drops the three characters of "OP-" and reads the rest as a number, so the zero padding does
    // not matter here; the padding to four digits is checked separately below.
    for (; !q->Eof(); q->Next())
        ordens.append(q->FieldByName(QStringLiteral("op")).AsString().mid(3).toInt());
    EXPECT_EQ(ordens, QList<int>({nova, antiga}));
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("op")).AsString(),
              QStringLiteral("OP-%1").arg(nova, 4, 10, QLatin1Char('0')));
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("qtdemp")).AsFloat(), 10);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("qtdecb")).AsFloat(), 5);
    // (40 - 8 - 2) / 6 in the raw material's box, not the basket's unit.
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("qtdedisp")).AsFloat(), 5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("vendes")).AsString(), QStringLiteral("VENDEDOR UM"));
    (void)produzida;

    // With the newer order produced as well, only the older one still reserves the material.
    ExecutaSQL(QStringLiteral("update op set opsta = 'PD' where opcod = :0"), nova);
    EXPECT_EQ(
        AbreConsultaSQL(SQLReservaCestaProp(), VarArrayOf({Empresa, MateriaPrima}))->RecordCount(),
        1);
}

// Grouped by seller: shares of the period's sales, a total row; a return lowers the sales
// found, a cancelled sale counts in its own column only.
TEST_F(ConsultasCestaPropTest, VendasAcumuladasPorVendedor)
{
    Venda(701, OpnfVendaGC, 600, 10);
    Venda(702, OpnfVendaGC, 400, 11);
    Venda(703, OpnfDevolucaoCesta, 50, 10);
    Venda(704, OpnfVendaGC, 90, 11, "EX");
    Venda(705, OpnfVendaGC, 999, 10);
    // Moved outside the period: if counted, its 999 would raise seller 10 and the total.
    ExecutaSQL(QStringLiteral("update nf set nfdtemi = '2026-04-01' where nfcod = 705"));
    EXPECT_EQ(ApresentacoesVendasAcumuladas().size(), 12);
    TSQLParametrizado sql;
    // The grouping is passed as its position in the list of titles, so it is looked up by title
    // rather than written as a number.
    MontaSQLVendasAcumuladas(ApresentacoesVendasAcumuladas().indexOf(QStringLiteral("Vendedor")),
                             Empresa, QDate(2026, 3, 1), QDate(2026, 3, 31), true, sql);
    const std::unique_ptr<TQuery> q = Abre(sql);
    ASSERT_EQ(q->RecordCount(), 3);
    // Rows are compared in this order. Share is the seller's sales over all sales, 600 / 1000 =
    // 60; the net figure is sales less returns, 600 - 50 = 550. The cancelled 90 touches neither.
    // Seller 10 comes first by share, although VENDEDOR DOIS sorts before VENDEDOR UM.
    const struct
    {
        const char *tipo, *cod;
        double part, fat, dc, apurada, canc;
    } esperadas[] = {{"D", "10", 60, 600, 50, 550, 0},
                     {"D", "11", 40, 400, 0, 400, 90},
                     {"T", "0", 100, 1000, 50, 950, 90}};
    for (const auto &e : esperadas) {
        SCOPED_TRACE(e.cod);
        EXPECT_EQ(q->FieldByName(QStringLiteral("tipo")).AsString(), QLatin1String(e.tipo));
        EXPECT_EQ(q->FieldByName(QStringLiteral("aprcod")).AsString(), QLatin1String(e.cod));
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("part")).AsFloat(), e.part);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vl_fat")).AsFloat(), e.fat);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vl_dc")).AsFloat(), e.dc);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vl_ven_apurada")).AsFloat(), e.apurada);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vl_canc")).AsFloat(), e.canc);
        q->Next();
    }
    // The loop has moved past the last row, so go back before reading the first seller's name.
    q->First();
    EXPECT_EQ(q->FieldByName(QStringLiteral("aprdes")).AsString(), QStringLiteral("VENDEDOR UM"));

    // Every grouping runs, alphabetical and by share, with and without a company.
    for (int i = 0; i < 12; ++i)
        for (int empresa : {0, Empresa}) {
            SCOPED_TRACE(i);
            // The ordering flag follows the index's parity, so each grouping runs in one order,
            // with both company values. All invoices belong to company 1, so the total stays 600 +
            // 400 either way.
            MontaSQLVendasAcumuladas(i, empresa, QDate(2026, 3, 1), QDate(2026, 3, 31), i % 2, sql);
            const std::unique_ptr<TQuery> g = Abre(sql);
            g->Last();
            EXPECT_EQ(g->FieldByName(QStringLiteral("tipo")).AsString(), QStringLiteral("T"));
            EXPECT_DOUBLE_EQ(g->FieldByName(QStringLiteral("vl_fat")).AsFloat(), 1000);
        }
}

// Grouped by an invoice's attribute the sums come from the invoices' totals: they must equal the
// view's item shares summed row by row, with a rounding remainder (three items of one goods
// value), an invoice without items, one whose items have no goods value and one without total.
TEST_F(ConsultasCestaPropTest, VendasAcumuladasPorNotaIguaisAosItens)
{
    Venda(721, OpnfVendaGC, 100, 10);
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, "
                              "nfivlunit, nfivl, nficustoreal) select 721, s, 100, 1001, 1, 100, "
                              "100, 0.333 from generate_series(2, 3) s"));
    // Brings the first item, written by Venda with a cost of 1, in line with the two added ones.
    // The three items now sum to 300 against an invoice total of 100, so each one's share is a
    // third.
    ExecutaSQL(QStringLiteral("update nfi set nfivl = 100, nficustoreal = 0.333 where nfinfcod = "
                              "721"));
    Venda(722, OpnfVendaGC, 50, 11);
    ExecutaSQL(QStringLiteral("delete from nfi where nfinfcod = 722"));
    Venda(723, OpnfVendaGC, 70, 10);
    ExecutaSQL(QStringLiteral("update nfi set nfivl = 0 where nfinfcod = 723"));
    Venda(724, OpnfVendaGC, 30, 11);
    ExecutaSQL(QStringLiteral("update nf set nfvl = null where nfcod = 724"));
    Venda(725, OpnfDevolucaoCesta, 40, 10);
    Venda(726, OpnfVendaGC, 20, 11, "EX");
    // Pairs each title with the view expression that yields the same group code; the expression is
    // spliced into the comparison query as SQL text.
    const struct
    {
        const char *titulo, *codigo;
    } casos[] = {{"Data", "to_char(fat_nf_dtemi,'dd/mm/yyyy')"},
                 {"Vendedor", "fat_rca_cod"},
                 {"Localidade", "fat_loc_cod"},
                 {"Pl.Pagamento", "fat_plpg_cod"},
                 {"Cobrança", "fat_tc_cod"},
                 {"Cliente", "fat_par_cod"},
                 {"Operação de Venda", "fat_opnf_tipo"}};
    const char *const figuras[] = {"vl_fat", "custo_fat", "vl_dc", "vl_canc"};
    for (const auto &c : casos) {
        SCOPED_TRACE(c.titulo);
        TSQLParametrizado sql;
        // Titles are decoded as UTF-8 because some hold accented letters; otherwise the lookup
        // would not find them.
        MontaSQLVendasAcumuladas(
            ApresentacoesVendasAcumuladas().indexOf(QString::fromUtf8(c.titulo)), Empresa,
            QDate(2026, 3, 1), QDate(2026, 3, 31), false, sql);
        const std::unique_ptr<TQuery> q = Abre(sql);
        // Each item is rounded before the sum, so three shares of 33.33 would give 99.99; the
        // total of 220 expected below needs the odd cent placed on one of them. Cancelled invoices
        // are kept only for sales, so a cancelled return would not create a group. The code is
        // cast to text to match aprcod.
        const std::unique_ptr<TQuery> itens = AbreConsultaSQL(
            QStringLiteral(
                "select cast(%1 as varchar(20)) as aprcod, "
                "coalesce(sum(round(case when fat_opnf_tipo in ('VE','VV') and fat_nf_sta <> 'EX' "
                "then coalesce(fat_vl,0) end,2)),0) as vl_fat, "
                "coalesce(sum(round(case when fat_opnf_tipo in ('VE','VV') and fat_nf_sta <> 'EX' "
                "then coalesce(fat_custo,0) end,2)),0) as custo_fat, "
                "coalesce(sum(round(case when fat_opnf_tipo = 'DC' and fat_nf_sta <> 'EX' "
                "then coalesce(fat_vl,0) end,2)),0) as vl_dc, "
                "coalesce(sum(round(case when fat_opnf_tipo in ('VE','VV') and fat_nf_sta = 'EX' "
                "then coalesce(fat_vl,0) end,2)),0) as vl_canc "
                "from sd.vw_fat where fat_emp_cod = :0 and (fat_nf_sta <> 'EX' or fat_opnf_tipo "
                "in ('VE','VV')) and fat_nf_dtemi between '2026-03-01' and '2026-03-31' "
                "group by 1")
                .arg(QLatin1String(c.codigo)),
            VarArrayOf({Empresa}));
        // The grouped query has one row more than the view's groups: the total.
        ASSERT_EQ(q->RecordCount(), itens->RecordCount() + 1);
        double total = 0;
        for (; !q->Eof(); q->Next()) {
            if (q->FieldByName(QStringLiteral("tipo")).AsString() == QStringLiteral("T")) {
                // Relies on the total row coming after the detail rows, when their sum is
                // complete.
                EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("vl_fat")).AsFloat(), total);
                continue;
            }
            const QString cod = q->FieldByName(QStringLiteral("aprcod")).AsString();
            SCOPED_TRACE(cod.toStdString());
            // The two queries need not share an order, so the row is found by its code; without a
            // match the figures would be compared with some other group's.
            ASSERT_TRUE(itens->Locate(QStringLiteral("aprcod"), cod, {}));
            for (const char *f : figuras)
                EXPECT_DOUBLE_EQ(q->FieldByName(QLatin1String(f)).AsFloat(),
                                 itens->FieldByName(QLatin1String(f)).AsFloat())
                    << f;
            total += q->FieldByName(QStringLiteral("vl_fat")).AsFloat();
        }
        // 100 + 50 + 70 of live sales, the invoice without total counting nothing.
        EXPECT_DOUBLE_EQ(total, 220);
    }
}

// The history: the client's invoices of the period, one row each with its total; the items by
// the invoice's key, a quantity of 0 giving no unit value.
TEST_F(ConsultasCestaPropTest, HistoricoDoCliente)
{
    Venda(711, OpnfVendaGC, 120, 10);
    // A second item lets the test show that the invoice still appears once, and its zero quantity
    // would be a divisor of zero in the unit value.
    ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiqtde, "
                              "nfivlunit, nfivl) values (711, 2, 101, 1011, 0, 0, 0)"));
    TSQLParametrizado sql;
    MontaSQLHistoricoCestaProp(Empresa, Cliente, QDate(2026, 3, 1), QDate(2026, 3, 31), sql);
    const std::unique_ptr<TQuery> q = Abre(sql);
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("fat_vl")).AsFloat(), 120);
    // The same object is refilled, now with no company filter and a client that has no invoices,
    // which must give an empty result.
    MontaSQLHistoricoCestaProp(0, 9999, QDate(2026, 3, 1), QDate(2026, 3, 31), sql);
    EXPECT_EQ(Abre(sql)->RecordCount(), 0);
    const std::unique_ptr<TQuery> itens = AbreConsultaSQL(SQLItensHistoricoCestaProp(), 711);
    ASSERT_EQ(itens->RecordCount(), 2);
    EXPECT_DOUBLE_EQ(itens->FieldByName(QStringLiteral("v_un")).AsFloat(), 120);
    itens->Next();
    // The unit value must be null, not 0; the first item gave 120 / 1 = 120.
    EXPECT_TRUE(itens->FieldByName(QStringLiteral("v_un")).IsNull());
}
