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

-- Cash movements for the cash statement, one row per movement that is not reversed ("X";
-- superseded, legacy movements stay): vl the amount as stored (always positive), vlnat signed
-- by the nature the movement records (cxmvtipo "C" positive, "D" negative) and natureza
-- "CREDITO" or "DEBITO"; dtconc the day that counts for balances and closings (the value date,
-- else the posting day), dtlan the posting time. The document behind a movement (cxmvdoccod)
-- gives the number, instalment, due and issue dates and, for a movement without a party of its
-- own, the party; a transfer half (type "TR", or tied to a transferred cheque) points at its
-- other half there, never at a document. The further columns sta, doc_id, grupoconta_id,
-- grupoconta and caixa_conta_contabil serve sd.vw_cxmv.
CREATE VIEW sd.vw_cxmv_dados AS
SELECT m.cxmvcod AS id,
       m.cxmvempparcod AS filial_id,
       m.cxmvcxcod AS caixa_id,
       c.cxdes AS caixa,
       m.cxmvv AS vl,
       CASE m.cxmvtipo WHEN 'C' THEN m.cxmvv WHEN 'D' THEN -m.cxmvv END AS vlnat,
       (CASE m.cxmvtipo WHEN 'C' THEN 'CREDITO' WHEN 'D' THEN 'DEBITO' END)::varchar(7)
           AS natureza,
       coalesce(m.cxmv_d_conc, m.cxmvdlanc::date) AS dtconc,
       m.cxmvdlanc AS dtlan,
       m.cxmvtccod AS cobranca_id,
       t.tctdoc AS tipocobranca,
       coalesce(d.doc_notafiscal, m.cxmvnumdoc)::varchar(20) AS numdocumento,
       d.docparc AS parc,
       coalesce(m.cxmvparcod, d.docdevparcod) AS parceiro_id,
       p.pardes AS parceiro,
       m.cxmv_conta_id AS conta_id,
       ct.conta_descricao AS conta,
       ct.conta_codigo,
       m.cxmv_cc_id AS cc_id,
       cc.cc_descricao AS cc,
       m.cxmvobs AS observacao,
       f.pardes AS funcionario,
       tm.tcxmvdes AS tipo_movimento,
       m.cxmvcheckdt AS checkdt,
       m.cxmvcheckusuparcod AS chack_funcionario_id,
       d.docdvenc AS conta_dvenc,
       d.docdemi AS conta_dtemi,
       ct.conta_conta_contabil AS conta_contabil,
       m.cxmvsta AS sta,
       d.doccod AS doc_id,
       ct.conta_gc_id AS grupoconta_id,
       g.gc_descricao AS grupoconta,
       c.cx_conta_contabil AS caixa_conta_contabil
FROM cxmv m
JOIN cx c ON c.cxcod = m.cxmvcxcod
LEFT JOIN tcxmv tm ON tm.tcxmvcod = m.cxmvtcxmvcod
LEFT JOIN doc d ON d.doccod = m.cxmvdoccod
                AND coalesce(m.cxmv_cheq_id_transf, 0) = 0
                AND coalesce(tm.tcxmvsigla, '') <> 'TR'
LEFT JOIN tc t ON t.tccod = m.cxmvtccod
LEFT JOIN par p ON p.parcod = coalesce(m.cxmvparcod, d.docdevparcod)
LEFT JOIN conta ct ON ct.conta_id = m.cxmv_conta_id
LEFT JOIN grupo_conta g ON g.gc_id = ct.conta_gc_id
LEFT JOIN centro_custo cc ON cc.cc_id = m.cxmv_cc_id
LEFT JOIN par f ON f.parcod = m.cxmvfunparcod
WHERE m.cxmvsta IS DISTINCT FROM 'X';

-- The same movements under the cxmv_ names of the statement's summaries and the accounting
-- export (cxmvsta, cxmv_doc_cod, and the register's accounting account as
-- cxmv_cx_conta_contabil). cxmv_tipo repeats the nature text.
CREATE VIEW sd.vw_cxmv AS
SELECT id AS cxmv_cod,
       filial_id AS cxmv_emp_cod,
       caixa_id AS cxmv_cx_cod,
       caixa AS cxmv_cx_des,
       vl AS cxmv_vl,
       vlnat AS cxmv_vlnat,
       natureza AS cxmv_natureza,
       dtconc AS cxmv_dtconc,
       dtlan AS cxmv_dtlan,
       cobranca_id AS cxmv_tc_cod,
       tipocobranca AS cxmv_tc_tdoc,
       parc AS cxmv_parc,
       numdocumento AS cxmv_numdoc,
       parceiro_id AS cxmv_par_cod,
       parceiro AS cxmv_par_des,
       grupoconta_id AS cxmv_grupoconta_cod,
       grupoconta AS cxmv_grupoconta_des,
       conta_id AS cxmv_conta_cod,
       conta AS cxmv_conta_des,
       cc_id AS cxmv_cc_cod,
       cc AS cxmv_cc_desc,
       observacao AS cxmv_obs,
       funcionario AS cxmv_fun_des,
       tipo_movimento AS cxmv_tcxmv_desc,
       natureza AS cxmv_tipo,
       checkdt AS cxmv_checkdt,
       chack_funcionario_id AS cxmv_check_par_cod,
       sta AS cxmvsta,
       doc_id AS cxmv_doc_cod,
       caixa_conta_contabil AS cxmv_cx_conta_contabil
FROM sd.vw_cxmv_dados;

-- The documents (doc) under the cpr_ names of the accounting export and the reports: one row
-- per document, its number as printed on the invoice, its debtor, the description of its
-- chart-of-accounts entry, the issue date, the settled value (amount less the discount given,
-- plus the interest charged at settlement, a missing value counting 0), the observation, the
-- status and the company; then its kind, face value, payment and due dates (the commission
-- screen's open vouchers: kind 'CRV', no payment date).
CREATE VIEW sd.vw_cpr AS
SELECT d.doccod AS cpr_cod,
       d.doc_notafiscal AS cpr_nfnum,
       d.docdevparcod AS cpr_dev_cod,
       ct.conta_descricao AS cpr_conta_des,
       d.docdemi AS cpr_dtemi,
       (coalesce(d.docv, 0) - coalesce(d.docdescb, 0) + coalesce(d.docjurosb, 0))::numeric(15,2)
           AS cpr_vlpag,
       d.docobs AS cpr_obs,
       d.docsta AS cpr_sta,
       d.docempparcod AS cpr_emp_cod,
       d.doctipo AS cpr_tipo,
       d.docv AS cpr_vl,
       d.docdpag AS cpr_dtpag,
       d.docdvenc AS cpr_dtvenc
FROM doc d
LEFT JOIN conta ct ON ct.conta_id = d.doc_conta_id;

-- Daily totals of each cash register (movements as in sd.vw_cxmv_dados, on the day that counts
-- for balances): vlmov the day's net movement (credits minus debits), vlentrada the credits,
-- vlsaida the debits; the register's company (filial_id) with its name and trade name.
-- cliente_id is the installation, one per database: always 1.
CREATE VIEW sd.vw_fech_caixa AS
SELECT 1 AS cliente_id,
       c.cxempparcod AS filial_id,
       p.pardes AS filial,
       p.parfan AS fantasiafilial,
       d.dtmov,
       d.caixa_id,
       d.vlmov,
       d.vlentrada,
       d.vlsaida
FROM (SELECT m.cxmvcxcod AS caixa_id,
             coalesce(m.cxmv_d_conc, m.cxmvdlanc::date) AS dtmov,
             coalesce(sum(CASE m.cxmvtipo WHEN 'C' THEN m.cxmvv WHEN 'D' THEN -m.cxmvv END),
                      0)::numeric(15,2) AS vlmov,
             coalesce(sum(m.cxmvv) FILTER (WHERE m.cxmvtipo = 'C'), 0)::numeric(15,2) AS vlentrada,
             coalesce(sum(m.cxmvv) FILTER (WHERE m.cxmvtipo = 'D'), 0)::numeric(15,2) AS vlsaida
      FROM cxmv m
      WHERE m.cxmvsta IS DISTINCT FROM 'X'
      GROUP BY 1, 2) d
JOIN cx c ON c.cxcod = d.caixa_id
LEFT JOIN par p ON p.parcod = c.cxempparcod;
