/*
 * Checks the view sd.vw_fat against real rows: invoices are written with a chosen total and chosen
 * goods values, then the view is read back by item, by department and by single product. The
 * fixture gives products 100 to 102 a department for the length of each test and clears it
 * afterwards. The test builds its six invoices once and its later checks reuse them, above all
 * 804, so changing a value in the table also changes what those checks expect.
 */
#include "ConsultasTestSupport.h"

#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QList>

namespace {

class VisaoFaturamentoTest : public ConsultasTest
{
protected:
    // The base runs first because the update needs the products in place: matching no row, it
    // would pass in silence and the department checks would fail later. Product 100 goes to 9101,
    // 101 and 102 to 9102.
    void SetUp() override
    {
        ConsultasTest::SetUp();
        ExecutaSQL(QStringLiteral("insert into depp (deppcod, deppdes) values (9101, "
                                  "'MERCEARIA'), (9102, 'LIMPEZA') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("update pro set prodeppcod = case when procod = 100 then 9101 "
                                  "else 9102 end where procod in (100, 101, 102)"));
    }

    void TearDown() override
    {
        // The fixture's products have no department.
        ExecutaSQL(QStringLiteral("update pro set prodeppcod = null where procod in (100, 101, "
                                  "102)"));
        ConsultasTest::TearDown();
    }

    // Writes an invoice whose total is independent of its goods, which is what makes the view
    // share it out. Items are numbered from 1 in list order, so the list's first entry is the one
    // that takes the remainder; each has quantity 1 and cost 4.5.
    static void NotaValor(int nfcod, double valor, const QList<QPair<int, double>> &itens)
    {
        Nota(nfcod, OpnfVendaGC);
        ExecutaSQL(QStringLiteral("update nf set nfvl = :0 where nfcod = :1"),
                   VarArrayOf({valor, nfcod}));
        int seq = 0;
        for (const auto &item : itens)
            ExecutaSQL(QStringLiteral("insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, "
                                      "nfiqtde, nfivlunit, nfivl, nficustoreal) values (:0, :1, "
                                      ":2, :2 * 10 + 1, 1, :3, :3, 4.5)"),
                       VarArrayOf({nfcod, ++seq, item.first, item.second}));
    }

    // Ordered by item sequence, so that position i matches the i-th item given to NotaValor.
    static QList<double> Valores(int nfcod)
    {
        QList<double> valores;
        const std::unique_ptr<TQuery> q = AbreConsultaSQL(
            QStringLiteral("select fat_vl from sd.vw_fat where fat_nf_cod = :0 order by "
                           "fat_nfi_seq"),
            nfcod);
        for (; !q->Eof(); q->Next())
            valores.append(q->Fields(0).AsFloat());
        return valores;
    }
};

} // namespace

// The invoice total spread over its items by goods value, in cents, the remainder on the first
// item: the sum per invoice is always the invoice's total.
TEST_F(VisaoFaturamentoTest, ValorDaNotaRepartidoPelosItens)
{
    const struct
    {
        int nfcod;
        double valor;
        QList<QPair<int, double>> itens;
        // In 801, 100 / 3 rounds to 33.33, and the missing 0.01 goes to the first item. In 806,
        // 0.05 / 3 rounds up to 0.02, which adds up to 0.06, so the first item gives a cent back
        // and ends at 0.01. Without goods value (805) the first item carries the whole total, and
        // without items (803) the view still returns one row with it.
        QList<double> esperados;
    } casos[] = {
        {801, 100, {{100, 1}, {101, 1}, {102, 1}}, {33.34, 33.33, 33.33}},
        {802, 50, {{100, 47.9}}, {50}},
        {803, 20, {}, {20}},
        {804, 100, {{100, 70}, {101, 30}}, {70, 30}},
        {805, 10.01, {{100, 0}, {101, 0}}, {10.01, 0}},
        {806, 0.05, {{100, 1}, {101, 1}, {102, 1}}, {0.01, 0.02, 0.02}},
    };
    for (const auto &c : casos)
        NotaValor(c.nfcod, c.valor, c.itens);
    for (const auto &c : casos) {
        SCOPED_TRACE(c.nfcod);
        const QList<double> valores = Valores(c.nfcod);
        // Stops the test here on a different row count, before the loop indexes past the expected
        // values.
        ASSERT_EQ(valores.size(), c.esperados.size());
        double soma = 0;
        for (int i = 0; i < valores.size(); ++i) {
            EXPECT_NEAR(valores[i], c.esperados[i], 1e-9) << i;
            soma += valores[i];
        }
        EXPECT_NEAR(soma, c.valor, 1e-9);
    }

    // By department an invoice of 100,00 with goods of 70 and 30 gives 70,00 and 30,00.
    const std::unique_ptr<TQuery> q = AbreConsultaSQL(
        QStringLiteral("select fat_depp_des, sum(fat_vl) from sd.vw_fat where fat_nf_cod = 804 "
                       "group by fat_depp_des order by 1"));
    // Sorted by name, LIMPEZA (product 101, 30) comes before MERCEARIA (product 100, 70).
    ASSERT_EQ(q->RecordCount(), 2);
    EXPECT_EQ(q->Fields(0).AsString(), QStringLiteral("LIMPEZA"));
    EXPECT_NEAR(q->Fields(1).AsFloat(), 30, 1e-9);
    q->Next();
    EXPECT_EQ(q->Fields(0).AsString(), QStringLiteral("MERCEARIA"));
    EXPECT_NEAR(q->Fields(1).AsFloat(), 70, 1e-9);

    // A reader that keeps some items only still gets each item's share of the whole invoice,
    // the remainder staying on the invoice's first item.
    const struct
    {
        int nfcod;
        int produto;
        // A share worked out after the filter would give the lone remaining item the full total:
        // 100 instead of 33.33 for product 102 of invoice 801.
        double esperado;
    } filtrados[] = {{801, 100, 33.34}, {801, 102, 33.33}, {804, 101, 30}, {806, 101, 0.02}};
    for (const auto &f : filtrados) {
        SCOPED_TRACE(f.nfcod);
        EXPECT_NEAR(RetornaValorSQL(QStringLiteral("select sum(fat_vl) from sd.vw_fat where "
                                                   "fat_nf_cod = :0 and fat_pro_cod = :1"),
                                    VarArrayOf({f.nfcod, f.produto}))
                        .AsFloat(),
                    f.esperado, 1e-9);
    }

    // The share-out is read only by readers naming fat_vl: the others' plans hold no aggregate.
    const std::unique_ptr<TQuery> plano = AbreConsultaSQL(
        QStringLiteral("explain select fat_pro_cod, fat_nf_dtemi from sd.vw_fat where "
                       "fat_nf_cod = 804"));
    for (; !plano->Eof(); plano->Next())
        EXPECT_FALSE(plano->Fields(0).AsString().contains(QStringLiteral("Aggregate")))
            << plano->Fields(0).AsString().toStdString();

    // The names beside the codes.
    const Variant v = RetornaValorSQL(
        QStringLiteral("select fat_rca_des, fat_opnf_des, fat_custo, fat_depp_cod, fat_tc_cod, "
                       "fat_plpg_cod from sd.vw_fat where fat_nf_cod = 804 and fat_pro_cod = "
                       "100"));
    EXPECT_EQ(v[0].AsString(), QStringLiteral("VENDEDOR UM"));
    EXPECT_EQ(v[1].AsString(), QStringLiteral("VENDA GC"));
    EXPECT_DOUBLE_EQ(v[2].AsFloat(), 4.5);
    EXPECT_EQ(v[3].AsInteger(), 9101);
    EXPECT_EQ(v[4].AsInteger(), TFixtureVendas::TipoCobranca);
    EXPECT_EQ(v[5].AsInteger(), TFixtureVendas::PlanoColuna1);
}
