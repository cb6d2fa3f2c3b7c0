-- Receivable titles for the reporting and information queries: one row per title of kind CRC
-- or CRO, with its debtor, its collection type and its charges. A title is either a document
-- (doc) or an open instalment (cprpg status "A") of a receivable account not yet effectivated
-- into documents; creceb_situacao tells them apart:
--   'EFETIVADO'    a document in force;
--   'EXCLUIDO'     a deleted document (status "EX");
--   'RENEGOCIADO'  a renegotiated document (status "RN");
--   'TRANSITO'     an instalment still in transit (no document yet: creceb_cod is NULL and
--                  creceb_sta is the instalment's own status "A").
-- Charges of a title neither settled nor paid off, past its due date, up to today, by the
-- company's rates as f_calc_juros charges them: creceb_vljuros the interest (conf_tx_juros % a
-- month, pro rata per day late, 30-day month), creceb_vlmulta the late fee (conf_mora % of the
-- value), each rounded to cents; both 0 otherwise. creceb_vlatual is the value with both,
-- creceb_vlcomdesc the value less its discount, creceb_atraso the days late (f_atraso: to the
-- payment, else the settlement, else today) and creceb_avalista the guarantor's party code
-- (0 when none).
CREATE VIEW sd.vw_creceb AS
WITH titulo AS (
    SELECT d.doccod AS creceb_cod,
           d.docempparcod AS creceb_emp_cod,
           d.docnum AS creceb_docnum,
           d.docdemi AS creceb_dtemi,
           d.docdlan AS creceb_dtlan,
           d.docdvenc AS creceb_dtvenc,
           d.docdbai AS creceb_dtbai,
           d.docdpag AS creceb_dtpag,
           d.docdevparcod AS creceb_dev_cod,
           d.docrcaparcod AS creceb_rca_cod,
           d.doctccod AS creceb_tc_cod,
           d.docv AS creceb_vl,
           d.docsta AS creceb_sta,
           d.doctipo AS creceb_tipo,
           CASE coalesce(d.docsta, '')
               WHEN 'EX' THEN 'EXCLUIDO'
               WHEN 'RN' THEN 'RENEGOCIADO'
               ELSE 'EFETIVADO' END::varchar(20) AS creceb_situacao,
           d.doc_notafiscal::varchar(20) AS creceb_nfnum,
           d.docparc AS creceb_parc,
           coalesce(d.docdesc, 0)::numeric(15,2) AS creceb_vldesc,
           d.docnn AS creceb_nn,
           d.docbancod AS creceb_ban_cod,
           d.docag AS creceb_ag,
           d.doccc AS creceb_cc,
           d.doc_orgao_protesto AS creceb_orgao_protesto,
           d.doc_valor_protesto AS creceb_vlprotesto,
           d.docobs::text AS creceb_obs,
           coalesce(d.docavalistaparcod, 0) AS creceb_avalista,
           (d.docsta = 'BA' OR d.docdbai IS NOT NULL) AS liquidado
    FROM doc d
    WHERE d.doctipo IN ('CRC', 'CRO')
    UNION ALL
    SELECT NULL,
           c.cprempparcod,
           p.cprpgnumdoc,
           c.cprdemi,
           coalesce(p.cprpg_d_lanc::timestamp, c.cprdlan),
           p.cprpgdvenc::timestamp,
           p.cprpgdbai::timestamp,
           p.cprpgdpag::timestamp,
           coalesce(c.cprdevparcod, c.cprparcod),
           c.cprrcaparcod,
           p.cprpgtccod,
           p.cprpgv,
           p.cprpgsta,
           c.cprtipo,
           'TRANSITO',
           coalesce(p.cprpg_notafiscal, c.cpr_notafiscal)::varchar(20),
           p.cprpgparc::text,
           coalesce(p.cprpgdescv, 0)::numeric(15,2),
           p.cprpgnn,
           p.cprpgbancod,
           p.cprpgag,
           p.cprpgcc,
           NULL::varchar(254),
           NULL::numeric(15,2),
           p.cprpgobs,
           0,
           p.cprpgdbai IS NOT NULL
    FROM cprpg p
    JOIN cpr c ON c.cprempparcod = p.cprpgcprempparcod AND c.cprcod = p.cprpgcprcod
    WHERE c.cprtipo IN ('CRC', 'CRO') AND p.cprpgsta = 'A'
)
SELECT b.creceb_cod,
       b.creceb_emp_cod,
       b.creceb_docnum,
       b.creceb_dtemi,
       b.creceb_dtlan,
       b.creceb_dtvenc,
       b.creceb_dtbai,
       b.creceb_dtbai AS creceb_bai_dt,
       b.creceb_dtpag,
       b.creceb_dev_cod,
       b.creceb_rca_cod,
       b.creceb_tc_cod,
       t.tcdes AS creceb_tc_des,
       t.tctdoc AS creceb_tc_tdoc,
       b.creceb_vl,
       b.creceb_vl AS creceb_vlprinc,
       e.juros AS creceb_vljuros,
       round(coalesce(b.creceb_vl, 0) + e.juros + e.multa, 2) AS creceb_vlatual,
       b.creceb_sta,
       b.creceb_tipo,
       b.creceb_situacao,
       b.creceb_nfnum,
       b.creceb_parc,
       (coalesce(b.creceb_vl, 0) - b.creceb_vldesc)::numeric(15,2) AS creceb_vlcomdesc,
       e.multa AS creceb_vlmulta,
       f_atraso(b.creceb_dtbai, b.creceb_dtvenc, b.creceb_dtpag) AS creceb_atraso,
       b.creceb_avalista,
       b.creceb_nn,
       t.tcban AS creceb_bol_ban_cod,
       bb.bandes AS creceb_bol_ban_des,
       b.creceb_ban_cod,
       b.creceb_ag,
       b.creceb_cc,
       b.creceb_orgao_protesto,
       b.creceb_vlprotesto,
       b.creceb_obs
FROM titulo b
LEFT JOIN tc t ON t.tccod = b.creceb_tc_cod
LEFT JOIN ban bb ON bb.bancod = t.tcban
LEFT JOIN conf cf ON cf.confempparcod = b.creceb_emp_cod
CROSS JOIN LATERAL (
    SELECT CASE WHEN v.devido THEN round(b.creceb_vl * coalesce(cf.conf_tx_juros, 0)::numeric / 100 / 30
                                         * (current_date - b.creceb_dtvenc::date), 2)
                ELSE 0::numeric END AS juros,
           CASE WHEN v.devido THEN round(b.creceb_vl * coalesce(cf.conf_mora, 0)::numeric / 100, 2)
                ELSE 0::numeric END AS multa
    FROM (SELECT NOT b.liquidado AND b.creceb_dtvenc::date < current_date
                 AND coalesce(b.creceb_vl, 0) <> 0 AS devido) v
) e;
