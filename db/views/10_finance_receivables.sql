-- Receivable titles (documents of kind CRC and CRO) for the reporting and information queries:
-- one row per title with its debtor, its collection type and its charges. creceb_vljuros is the
-- interest and late fee of a title not settled, up to today (f_calc_juros), 0 on a settled one;
-- creceb_vlatual the value with them.
CREATE VIEW sd.vw_creceb AS
SELECT d.doccod AS creceb_cod,
       d.docempparcod AS creceb_emp_cod,
       d.docnum AS creceb_docnum,
       d.docdemi AS creceb_dtemi,
       d.docdlan AS creceb_dtlan,
       d.docdvenc AS creceb_dtvenc,
       d.docdbai AS creceb_dtbai,
       d.docdbai AS creceb_bai_dt,
       d.docdpag AS creceb_dtpag,
       d.docdevparcod AS creceb_dev_cod,
       d.docrcaparcod AS creceb_rca_cod,
       d.doctccod AS creceb_tc_cod,
       t.tcdes AS creceb_tc_des,
       t.tctdoc AS creceb_tc_tdoc,
       d.docv AS creceb_vl,
       d.docv AS creceb_vlprinc,
       j.juros AS creceb_vljuros,
       round(coalesce(d.docv, 0) + j.juros, 2) AS creceb_vlatual,
       d.docsta AS creceb_sta
FROM doc d
LEFT JOIN tc t ON t.tccod = d.doctccod
CROSS JOIN LATERAL (
    SELECT CASE WHEN d.docsta = 'BA' OR d.docdbai IS NOT NULL THEN 0::numeric
                ELSE f_calc_juros(d.docempparcod, d.docdvenc, d.docv, 'J') END AS juros
) j
WHERE d.doctipo IN ('CRC', 'CRO');
