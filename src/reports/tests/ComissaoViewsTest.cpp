// The invoicing and receivables view columns the commission screen reads, over a sale at 3 %,
// a return with a 1 % penalty reason (its rate the sale line's), a cancelled sale and three
// vouchers, checked by hand-written sums.
#include "reports/tests/ComissaoTestSupport.h"

namespace {

using ComissaoViewsTest = ComissaoTest;

// Commission on sales 30.0000, on returns 8.00 (the sale line's rate plus the penalty, the
// return line having none), vouchers 5.00: a return adds nothing to the sales' commission, a
// cancelled invoice counts nowhere, a paid voucher or one due outside the period does not count.
TEST_F(ComissaoViewsTest, ColunasDaComissao)
{
    const QString periodo = QStringLiteral(
        " fat_nf_dtemi between '2026-01-01' and '2026-01-31' and fat_nf_sta <> 'EX' and "
        "fat_emp_cod = 7100");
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
