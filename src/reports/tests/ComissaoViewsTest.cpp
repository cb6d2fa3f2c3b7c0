// The invoicing and receivables view columns the commission screen reads, over a sale at 3 %,
// a return at 3 % with a 1 % penalty reason, a cancelled sale and three vouchers, checked by
// hand-written sums.
#include "reports/tests/VendaTestSupport.h"

#include "core/data/ConsultaSQL.h"

namespace {

class ComissaoViewsTest : public VendasTest
{
protected:
    static void SetUpTestSuite()
    {
        VendasTest::SetUpTestSuite();
        if (ExisteRegistroSQL(QStringLiteral("select 1 from nf where nfcod = 740101")))
            return;
        const char *const linhas[] = {
            "insert into topnf (topnfcod, topnfdes) values ('DC', 'DEVOLUCAO') on conflict do "
            "nothing",
            "insert into opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod) values (7405, 'DEVOL V', "
            "'E', 'DC') on conflict do nothing",
            "insert into tdvnf (tdvnf_id, tdvnf_descricao, tdvnf_penalidade) values (7401, "
            "'AVARIA V', 1)",
            "insert into nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfsta, "
            "nfdtemi, nfvl, nfrcaparcod, nfmotivdevolnfcod) values (740101, 7100, 7101, 101, '1', "
            "7401, 'FT', '2026-01-10', 1000, 7110, null), (740102, 7100, 7101, 102, '1', 7405, "
            "'FT', '2026-01-15', 200, 7110, 7401), (740103, 7100, 7101, 103, '1', 7401, 'EX', "
            "'2026-01-12', 500, 7110, null)",
            "insert into nfi (nfinfcod, nfiseq, nfiprocod, nfiqtde, nfiuvemult, nfivlunit, nfivl, "
            "nfipcrceperccom) values (740101, 1, 7401, 100, 1, 10, 1000, 3), (740102, 1, 7401, 20, "
            "1, 10, 200, 3), (740103, 1, 7401, 50, 1, 10, 500, 3)",
            // Open and due in January; paid; due in February.
            "insert into doc (doccod, docempparcod, doctipo, docv, docdvenc, docdpag, "
            "docdevparcod) values (740101, 7100, 'CRV', 5, '2026-01-20', null, 7110), (740102, "
            "7100, 'CRV', 7, '2026-01-21', '2026-01-22', 7110), (740103, 7100, 'CRV', 11, "
            "'2026-02-05', null, 7110)",
        };
        for (const char *l : linhas)
            ExecutaSQL(QString::fromLatin1(l));
    }
};

// Commission on sales 30.0000, on returns 8.00 (rate plus penalty), vouchers 5.00: a return
// adds nothing to the sales' commission, a cancelled invoice counts nowhere, a paid voucher or
// one due outside the period does not count.
TEST_F(ComissaoViewsTest, ColunasDaComissao)
{
    const QString periodo = QStringLiteral(
        " fat_nf_dtemi between '2026-01-01' and '2026-01-31' and fat_nf_sta <> 'EX'");
    const struct
    {
        const char *Expressao;
        double Esperado;
    } casos[] = {
        {"round(sum(coalesce(fat_vl,0)*coalesce(fat_rca_perccom,0)/100.0),4)", 30.0},
        {"round(sum(coalesce(fat_vl_dc,0)*(coalesce(fat_rca_perccom_dc,0)+"
         "coalesce(fat_penalidade_dc,0))/100.0),2)",
         8.0},
        {"sum(fat_vl_dc)", 200.0},
        {"max(fat_penalidade_dc)", 1.0},
        {"count(*) filter (where fat_opnf_tipo = 'DC' and fat_rca_perccom is not null)", 0.0},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.Expressao);
        EXPECT_DOUBLE_EQ(RetornaValorSQL(QStringLiteral("select ") +
                                         QString::fromLatin1(c.Expressao) +
                                         QStringLiteral(" from sd.vw_fat where") + periodo)
                             .AsFloat(),
                         c.Esperado);
    }
    EXPECT_DOUBLE_EQ(
        RetornaValorSQL(QStringLiteral("select sum(cpr_vl) from sd.vw_cpr where cpr_tipo = "
                                       "'CRV' and cpr_dtpag is null and cpr_dtvenc between "
                                       "'2026-01-01' and '2026-01-31' and cpr_dev_cod = 7110"))
            .AsFloat(),
        5.0);
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select fat_par_despadrao from sd.vw_fat where "
                                             "fat_nf_cod = 740101"))
                  .AsString(),
              RetornaValorSQL(QStringLiteral("select coalesce(nullif(trim(parfan), ''), pardes) "
                                             "from par where parcod = 7101"))
                  .AsString());
}

} // namespace
