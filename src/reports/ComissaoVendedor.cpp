/*
 * Builds the two SQL texts of the commission screen; no query is run here, and the caller binds
 * the numbered parameters. Both texts share the commission sums and the rate expression kept at
 * the top, which holds the summary and the invoice detail to one formula. The summary nests three
 * selects: the innermost groups the invoicing rows, the next adds the totals, and the outermost
 * joins the open vouchers and works out what is to be paid.
 */
#include "reports/ComissaoVendedor.h"

namespace {

// Commission on the sales and on the returns (their rate plus the return reason's penalty).
const char *const kComissaoVenda = "sum(coalesce(fat_vl,0)*coalesce(fat_rca_perccom,0)/100.0)";
// Rate and penalty are percentages added before the product: 200.00 returned at 3 with a penalty
// of 2 takes back 200*(3+2)/100 = 10.00. A null counts as 0, so a missing penalty leaves just the
// rate.
const char *const kComissaoDevolucao =
    "sum(coalesce(fat_vl_dc,0)*(coalesce(fat_rca_perccom_dc,0)+coalesce(fat_penalidade_dc,0))/"
    "100.0)";

// The share of a commission in a value, times 100, 4 places (0.0 without a positive value).
QString Percentual(const QString &comissao, const QString &valor)
{
    // A null value fails the test just as zero or a negative one does and gives 0.0, so the
    // division never meets a zero divisor. A commission of 15 on 500 gives 3.0000.
    return QStringLiteral("round(case when %2>0 then %1/%2*100 else 0.0 end,4)")
        .arg(comissao, valor);
}

} // namespace

// Vouchers are joined already summed per representative, so they do not multiply the invoice rows.
// The left join starts from the invoicing: a representative without vouchers stays, with 0 taken
// off, while one who has only vouchers does not appear. With 30 on sales, 10 on returns and 5 in
// vouchers, 15 is to be paid.
QString SQLComissaoVendedor()
{
    const QString venda = QString::fromLatin1(kComissaoVenda);
    const QString devolucao = QString::fromLatin1(kComissaoDevolucao);
    // The empty window takes in all the grouped rows, so each row repeats the same grand total.
    // The total rates divide total by total: 30 on 1000 and 10 on 250 give 40/1250*100 = 3.2, not
    // the 3.5 of averaging the two rates.
    const QString total = QStringLiteral("sum(%1) over ()");
    // A return lowers the invoiced value instead of adding to it (the view carries its value
    // as a positive amount). A representative without a trade name shows his name.
    return QStringLiteral("select fat_rca_cod, cast(fat_rca_fan||' (Cód: '||fat_rca_cod||')' as "
                          "varchar) as fat_rca_fan, vl_fat, ") +
           Percentual(QStringLiteral("vl_com_fat"), QStringLiteral("vl_fat")) +
           QStringLiteral(" as perc_com_fat, vl_com_fat, vl_dc, ") +
           Percentual(QStringLiteral("vl_com_dc"), QStringLiteral("vl_dc")) +
           QStringLiteral(
               " as perc_com_dc, vl_com_dc, vl_vale, "
               "round(coalesce(vl_com_fat,0)-coalesce(vl_com_dc,0)-coalesce(vl_vale,0),4) as "
               "vl_com_pag, t_vl_fat, t_perc_com_fat, t_vl_com_fat, t_vl_dc, t_perc_com_dc, "
               "t_vl_com_dc, coalesce(sum(vl_vale) over (),0) as t_vl_vale, "
               "round(t_vl_com_fat-t_vl_com_dc-coalesce(sum(vl_vale) over (),0),4) as "
               "t_vl_com_pag, fat_penalidade_dc from (select f.*, ") +
           total.arg(QStringLiteral("vl_fat")) + QStringLiteral(" as t_vl_fat, ") +
           Percentual(total.arg(QStringLiteral("vl_com_fat")),
                      total.arg(QStringLiteral("vl_fat"))) +
           QStringLiteral(" as t_perc_com_fat, ") + total.arg(QStringLiteral("vl_com_fat")) +
           QStringLiteral(" as t_vl_com_fat, ") + total.arg(QStringLiteral("vl_dc")) +
           QStringLiteral(" as t_vl_dc, ") +
           Percentual(total.arg(QStringLiteral("vl_com_dc")), total.arg(QStringLiteral("vl_dc"))) +
           QStringLiteral(" as t_perc_com_dc, ") + total.arg(QStringLiteral("vl_com_dc")) +
           QStringLiteral(" as t_vl_com_dc from (select fat_rca_cod, "
                          "coalesce(nullif(trim(fat_rca_fan),''),fat_rca_des) as fat_rca_fan, "
                          "round(sum(case when fat_opnf_tipo='DC' then -coalesce(fat_vl,0) else "
                          "coalesce(fat_vl,0) end),4) as vl_fat, round(") +
           venda +
           QStringLiteral(
               ",4) as vl_com_fat, round(sum(coalesce(fat_vl_dc,0)),4) as vl_dc, round(") +
           devolucao +
           QStringLiteral(
               ",2) as vl_com_dc, round(sum(coalesce(fat_penalidade_dc,0))) as fat_penalidade_dc "
               "from sd.vw_fat where fat_nf_sta<>'EX' and fat_opnftipo_cod in "
               "('VE','VI','VV','DC') and fat_nf_dtemi between cast(:0 as date) and cast(:1 as "
               "date) and case when :2=0 then 1=1 else fat_emp_cod=:2 end and case when :3=0 "
               "then 1=1 else fat_sup_cod=:3 end group by 1,2) f) f left join (select "
               "cpr_dev_cod, sum(cpr_vl) as vl_vale from sd.vw_cpr where cpr_tipo='CRV' and "
               "cpr_dtpag is null and case when :2=0 then 1=1 else cpr_emp_cod=:2 end and "
               "cpr_dtvenc between cast(:0 as date) and cast(:1 as date) group by cpr_dev_cod) v "
               "on fat_rca_cod=cpr_dev_cod order by fat_rca_fan");
}

// The inner select works out both the sale and the return figures of an invoice, and the outer one
// picks the set by operation type, 'DC' taking the return's. A return's value is listed without
// the sign change the summary makes. Here :3 is compared directly, so 0 does not mean all as it
// does there. The penalty is part of the grouping, so lines of one invoice with different
// penalties come out as separate rows.
QString SQLComissaoVendedorDoc()
{
    const QString venda = QString::fromLatin1(kComissaoVenda);
    const QString devolucao = QString::fromLatin1(kComissaoDevolucao);
    return QStringLiteral(
               "select fat_rca_cod, fat_nf_cod, fat_nf_num, fat_nf_dtemi, "
               "to_char(fat_nf_dtemi,'dd/mm/yy') as dtemi, fat_par_cod, fat_par_despadrao, "
               "qt_itens, fat_opnf_cod, fat_opnf_tipo, cast(fat_opnf_tipo||'-'||fat_opnf_cod as "
               "varchar) as natureza, case when fat_opnf_tipo in ('DC') then vl_dc else vl_fat "
               "end as vl, case when fat_opnf_tipo in ('DC') then perc_com_dc else perc_com_fat "
               "end as perc_com, case when fat_opnf_tipo in ('DC') then vl_com_dc else "
               "vl_com_fat end as vl_com, fat_penalidade_dc from (select fat_rca_cod, "
               "fat_rca_fan, fat_nf_cod, fat_nf_num, fat_nf_dtemi, fat_par_cod, "
               "fat_par_despadrao, fat_opnf_tipo, fat_opnf_cod, count(distinct fat_pro_cod) as "
               "qt_itens, round(sum(coalesce(fat_vl,0)),2) as vl_fat, ") +
           Percentual(venda, QStringLiteral("sum(coalesce(fat_vl,0))")) +
           QStringLiteral(" as perc_com_fat, round(") + venda +
           QStringLiteral(",4) as vl_com_fat, round(sum(coalesce(fat_vl_dc,0)),4) as vl_dc, ") +
           Percentual(devolucao, QStringLiteral("sum(coalesce(fat_vl_dc,0))")) +
           QStringLiteral(" as perc_com_dc, round(") + devolucao +
           QStringLiteral(",2) as vl_com_dc, round(coalesce(fat_penalidade_dc,0)) as "
                          "fat_penalidade_dc, round(") +
           venda + QLatin1Char('-') + devolucao +
           QStringLiteral(
               ",4) as vl_com_pag from sd.vw_fat where fat_nf_sta<>'EX' and fat_opnf_tipo in "
               "('VE','VI','VV','DC') and fat_nf_dtemi between cast(:0 as date) and cast(:1 as "
               "date) and case when :2=0 then 1=1 else fat_emp_cod=:2 end and fat_rca_cod= :3 "
               "group by fat_rca_cod,fat_rca_fan,fat_nf_cod,fat_nf_num,fat_nf_dtemi,fat_par_cod,"
               "fat_par_despadrao,fat_opnf_cod,fat_opnf_tipo,fat_penalidade_dc) d order by "
               "fat_nf_dtemi,fat_nf_cod");
}
