-- The cash flow's amounts: one row per realised or forecast amount of a company (empresa), with
-- its day (dt), its kind (tipo), its caption (descricao) and a positive value (vl).
--   Realised: the live movements of the company's registers (cx.cxempparcod), by the rule of
--     f_retornar_saldo_anterior (not "X", legacy ones kept) on the day they count for (the
--     value date, else the posting day); a credit (cxmvtipo "C") is an "ENTRADA", a debit ("D")
--     a "SAIDA", captioned by the movement's account, else by its movement type. Transfer halves
--     (type "TR", or tied to a transferred cheque) are left out: they only move money between
--     registers. So are the movements of an account not shown in the cash flow
--     (contaapresentafluxocaixa "N").
--   Forecast: the open documents (not settled, docdbai NULL, and not "BA", "RN", "EX") on their
--     due day: receivables ("CRC", "CRO", "CRV") due today or later are "ENTRADA", captioned
--     "A RECEBER - " + their collection type; those already due "ENTRADA_INADIMPLENTE", with the
--     same caption; payables ("CPF", "CPO", "CPC", "CPV") "SAIDA", "A PAGAR - " + the type.
CREATE VIEW sd.vw_fluxo_caixa AS
SELECT coalesce(m.cxmv_d_conc, m.cxmvdlanc::date) AS dt,
       (CASE m.cxmvtipo WHEN 'C' THEN 'ENTRADA' ELSE 'SAIDA' END)::varchar(20) AS tipo,
       coalesce(ct.conta_descricao, tm.tcxmvdes, '')::varchar(100) AS descricao,
       m.cxmvv AS vl,
       c.cxempparcod AS empresa
FROM cxmv m
JOIN cx c ON c.cxcod = m.cxmvcxcod
LEFT JOIN tcxmv tm ON tm.tcxmvcod = m.cxmvtcxmvcod
LEFT JOIN conta ct ON ct.conta_id = m.cxmv_conta_id
WHERE m.cxmvsta IS DISTINCT FROM 'X'
  AND m.cxmvtipo IN ('C', 'D')
  AND m.cxmvv > 0
  AND coalesce(m.cxmv_cheq_id_transf, 0) <= 0
  AND coalesce(tm.tcxmvsigla, '') <> 'TR'
  AND coalesce(ct.contaapresentafluxocaixa, 'S') <> 'N'
UNION ALL
SELECT d.docdvenc::date,
       (CASE WHEN d.doctipo IN ('CPF', 'CPO', 'CPC', 'CPV') THEN 'SAIDA'
             WHEN d.docdvenc::date < current_date THEN 'ENTRADA_INADIMPLENTE'
             ELSE 'ENTRADA' END)::varchar(20),
       ((CASE WHEN d.doctipo IN ('CPF', 'CPO', 'CPC', 'CPV') THEN 'A PAGAR - '
              ELSE 'A RECEBER - ' END) || coalesce(t.tcdes, ''))::varchar(100),
       d.docv,
       d.docempparcod
FROM doc d
LEFT JOIN tc t ON t.tccod = d.doctccod
WHERE d.doctipo IN ('CRC', 'CRO', 'CRV', 'CPF', 'CPO', 'CPC', 'CPV')
  AND d.docdbai IS NULL
  AND coalesce(d.docsta, '') NOT IN ('BA', 'RN', 'EX')
  AND d.docdvenc IS NOT NULL
  AND d.docv > 0;
