-- A sales representative's debit/credit ("saldo flexível"): what his sales earned or consumed
-- against the list prices, counted from his rca_d_debcred on. Signs: positive is a credit to
-- the representative, negative a debit. Per line the difference is (sold unit value - the line's
-- base of the debit/credit) x quantity; the base is the list price for products that count
-- (est.estcalcdebcred "S") and the sold price otherwise, written with the line (a line without
-- one counts nothing).
--
--   Pedido      orders of a sale operation (type VE, VV, VI) still holding stock, not invoiced
--               (pvsta AA, AB, MP, MT, FN), entered (pvcadhorario) from the date on; attended
--               quantities;
--   Faturado    items of sale invoices (VE, VV, VI) issued from the date on, not cancelled (EX);
--   Devolvido   items of return invoices (DC): the difference taken back (sign reversed);
--   Bonificação items of bonus invoices (BV, BO): their whole value is a debit;
--   Troca       items of exchange invoices (TR): likewise;
--     (these two only when rca_usa_bonif_troca_dc is "S", else 0)
--   vltab, vl   list and sold values of the group; percdebcred = debit/credit / vltab x 100
--               (0 without list value);
--   dc_vlextra      the active (rcamvsta "A") manual movements from the date on: credits less
--                   debits;
--   dc_bonus_pv_vl  rca_debcred_perc_bonus % of the credit of each order that ends with one;
--   dc_bonus_nf_vl  the same over sale invoices;
--   dc_saldo        FCC + DCP + rcadclimite, where
--                   FCC (accumulated) = Faturado + Devolvido + Bonificação + Troca + dc_vlextra
--                                       + dc_bonus_nf_vl,
--                   DCP (open orders) = Pedido + dc_bonus_pv_vl.
-- A representative without rca_d_debcred gets a row of zeros. Values rounded to cents.
--
-- Table form: f_calc_debcred(company, representative, from, to, NULL), one row per
-- representative (every one when the representative is NULL), over one company or, with a NULL
-- company, all of them. The lines counted are dated from the later of rca_d_debcred and `from`
-- up to `to` (the whole day); a NULL `from` counts from rca_d_debcred, a NULL `to` up to now.
-- The order argument is kept for the callers' signature and must be NULL.
CREATE OR REPLACE FUNCTION f_calc_debcred(p_empresa integer, p_rca integer, p_dtini date,
                                          p_dtfim date, p_pvcod integer)
RETURNS TABLE(dc_rca_cod integer,
              dc_pv_vltab numeric, dc_pv_vl numeric, dc_pv_vldebcred numeric,
              dc_pv_percdebcred numeric,
              dc_fat_vltab numeric, dc_fat_vl numeric, dc_fat_vldebcred numeric,
              dc_fat_percdebcred numeric,
              dc_devol_vltab numeric, dc_devol_vl numeric, dc_devol_vldebcred numeric,
              dc_devol_percdebcred numeric,
              dc_bonif_vltab numeric, dc_bonif_vl numeric, dc_bonif_vldebcred numeric,
              dc_bonif_percdebcred numeric,
              dc_troca_vltab numeric, dc_troca_vl numeric, dc_troca_vldebcred numeric,
              dc_troca_percdebcred numeric,
              dc_saldo numeric, dc_vlextra numeric, dc_bonus_pv_vl numeric,
              dc_bonus_nf_vl numeric)
LANGUAGE plpgsql
STABLE
AS $$
BEGIN
    IF p_pvcod IS NOT NULL THEN
        RAISE EXCEPTION 'f_calc_debcred: o pedido não é usado; informe nulo.'
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    RETURN QUERY
    WITH r AS (
        -- Without rca_d_debcred nothing counts, whatever the period.
        SELECT rc.rcaparcod,
               CASE WHEN rc.rca_d_debcred IS NOT NULL
                    THEN greatest(rc.rca_d_debcred, p_dtini::timestamp) END AS desde,
               (p_dtfim + 1)::timestamp AS ate,
               coalesce(rc.rcadclimite, 0) AS limite,
               coalesce(rc.rca_usa_bonif_troca_dc, 'N') = 'S' AS usa_bt,
               coalesce(rc.rca_debcred_perc_bonus, 0)::numeric AS perc_bonus
        FROM rca rc
        WHERE p_rca IS NULL OR rc.rcaparcod = p_rca
    ),
    -- One row per order: list, sold and debit/credit values of its attended quantities.
    ped AS (
        SELECT v.pvrcaparcod AS rcacod,
               sum(coalesce(i.pvivltab, 0) * coalesce(i.pviqtdeate, 0)::numeric) AS tab,
               sum(coalesce(i.pvivlven, 0) * coalesce(i.pviqtdeate, 0)::numeric) AS ven,
               sum((coalesce(i.pvivlven, 0) - coalesce(i.pvibasedebcred, i.pvivlven, 0))
                   * coalesce(i.pviqtdeate, 0)::numeric) AS dif
        FROM r
        JOIN pv v ON v.pvrcaparcod = r.rcaparcod AND v.pvcadhorario >= r.desde
            AND (r.ate IS NULL OR v.pvcadhorario < r.ate)
        JOIN opnf o ON o.opnfcod = v.pvopnfcod AND o.opnftopnfcod IN ('VE', 'VV', 'VI')
        JOIN pvi i ON i.pvipvempparcod = v.pvempparcod AND i.pvipvcod = v.pvcod
        WHERE (p_empresa IS NULL OR v.pvempparcod = p_empresa)
          AND v.pvsta IN ('AA', 'AB', 'MP', 'MT', 'FN')
        GROUP BY v.pvrcaparcod, v.pvempparcod, v.pvcod
    ),
    -- One row per invoice, by group: F sale, D return, B bonus, T exchange.
    nota AS (
        SELECT n.nfrcaparcod AS rcacod,
               CASE WHEN o.opnftopnfcod IN ('VE', 'VV', 'VI') THEN 'F'
                    WHEN o.opnftopnfcod = 'DC' THEN 'D'
                    WHEN o.opnftopnfcod IN ('BV', 'BO') THEN 'B'
                    ELSE 'T' END AS grupo,
               sum(coalesce(i.nfivltabunit, 0) * coalesce(i.nfiqtde, 0)::numeric) AS tab,
               sum(coalesce(i.nfivlunit, 0) * coalesce(i.nfiqtde, 0)::numeric) AS ven,
               sum((coalesce(i.nfivlunit, 0) - coalesce(i.nfibasedebcred, i.nfivlunit, 0))
                   * coalesce(i.nfiqtde, 0)::numeric) AS dif
        FROM r
        JOIN nf n ON n.nfrcaparcod = r.rcaparcod AND n.nfdtemi >= r.desde
            AND (r.ate IS NULL OR n.nfdtemi < r.ate)
        JOIN opnf o ON o.opnfcod = n.nfopnfcod
        JOIN nfi i ON i.nfinfcod = n.nfcod
        WHERE (p_empresa IS NULL OR n.nfempparcod = p_empresa)
          AND coalesce(n.nfsta, '') <> 'EX'
          AND (o.opnftopnfcod IN ('VE', 'VV', 'VI', 'DC')
               OR (r.usa_bt AND o.opnftopnfcod IN ('BV', 'BO', 'TR')))
        GROUP BY n.nfrcaparcod, n.nfcod, 2
    ),
    pedt AS (
        SELECT rcacod, sum(tab) AS tab, sum(ven) AS ven, sum(dif) AS dif,
               sum(greatest(dif, 0)) AS positivo
        FROM ped GROUP BY rcacod
    ),
    notat AS (
        SELECT rcacod, grupo, sum(tab) AS tab, sum(ven) AS ven,
               sum(CASE grupo WHEN 'F' THEN dif WHEN 'D' THEN -dif ELSE -ven END) AS dif,
               sum(greatest(dif, 0)) AS positivo
        FROM nota GROUP BY rcacod, grupo
    ),
    mov AS (
        SELECT m.rcamvrcaparcod AS rcacod,
               sum(CASE WHEN m.rcamvnatureza = 'C' THEN m.rcamvvalor ELSE -m.rcamvvalor END)
                   AS valor
        FROM r
        JOIN rcamv m ON m.rcamvrcaparcod = r.rcaparcod AND m.rcamvdtlanc >= r.desde::date
            AND (r.ate IS NULL OR m.rcamvdtlanc < r.ate::date)
        WHERE (p_empresa IS NULL OR m.rcamvempparcod = p_empresa)
          AND m.rcamvsta = 'A'
        GROUP BY m.rcamvrcaparcod
    ),
    soma AS (
        SELECT r.rcaparcod, r.desde IS NOT NULL AS conta, r.limite,
               coalesce(p.tab, 0) AS pv_tab, coalesce(p.ven, 0) AS pv_ven,
               round(coalesce(p.dif, 0), 2) AS pv_dif,
               coalesce(f.tab, 0) AS fat_tab, coalesce(f.ven, 0) AS fat_ven,
               round(coalesce(f.dif, 0), 2) AS fat_dif,
               coalesce(d.tab, 0) AS dev_tab, coalesce(d.ven, 0) AS dev_ven,
               round(coalesce(d.dif, 0), 2) AS dev_dif,
               coalesce(b.tab, 0) AS bon_tab, coalesce(b.ven, 0) AS bon_ven,
               round(coalesce(b.dif, 0), 2) AS bon_dif,
               coalesce(t.tab, 0) AS tro_tab, coalesce(t.ven, 0) AS tro_ven,
               round(coalesce(t.dif, 0), 2) AS tro_dif,
               round(coalesce(m.valor, 0), 2) AS extra,
               round(coalesce(p.positivo, 0) * r.perc_bonus / 100, 2) AS bonus_pv,
               round(coalesce(f.positivo, 0) * r.perc_bonus / 100, 2) AS bonus_nf
        FROM r
        LEFT JOIN pedt p ON p.rcacod = r.rcaparcod
        LEFT JOIN notat f ON f.rcacod = r.rcaparcod AND f.grupo = 'F'
        LEFT JOIN notat d ON d.rcacod = r.rcaparcod AND d.grupo = 'D'
        LEFT JOIN notat b ON b.rcacod = r.rcaparcod AND b.grupo = 'B'
        LEFT JOIN notat t ON t.rcacod = r.rcaparcod AND t.grupo = 'T'
        LEFT JOIN mov m ON m.rcacod = r.rcaparcod
    )
    SELECT s.rcaparcod,
           round(s.pv_tab, 2), round(s.pv_ven, 2), s.pv_dif,
           CASE WHEN s.pv_tab = 0 THEN 0.00 ELSE round(s.pv_dif / s.pv_tab * 100, 2) END,
           round(s.fat_tab, 2), round(s.fat_ven, 2), s.fat_dif,
           CASE WHEN s.fat_tab = 0 THEN 0.00 ELSE round(s.fat_dif / s.fat_tab * 100, 2) END,
           round(s.dev_tab, 2), round(s.dev_ven, 2), s.dev_dif,
           CASE WHEN s.dev_tab = 0 THEN 0.00 ELSE round(s.dev_dif / s.dev_tab * 100, 2) END,
           round(s.bon_tab, 2), round(s.bon_ven, 2), s.bon_dif,
           CASE WHEN s.bon_tab = 0 THEN 0.00 ELSE round(s.bon_dif / s.bon_tab * 100, 2) END,
           round(s.tro_tab, 2), round(s.tro_ven, 2), s.tro_dif,
           CASE WHEN s.tro_tab = 0 THEN 0.00 ELSE round(s.tro_dif / s.tro_tab * 100, 2) END,
           CASE WHEN s.conta
                THEN s.fat_dif + s.dev_dif + s.bon_dif + s.tro_dif + s.extra + s.bonus_nf
                     + s.pv_dif + s.bonus_pv + s.limite
                ELSE 0.00 END,
           s.extra, s.bonus_pv, s.bonus_nf
    FROM soma s
    ORDER BY s.rcaparcod;
END;
$$;

-- Scalar form: f_calc_debcred(company, representative, kind) -> one figure of the table form:
-- 'FCC' the accumulated balance, 'DCP' the open orders' debit/credit, 'PDC' their sum (the
-- forecast), 'PCC' the balance an order may still consume (= dc_saldo). NULL for a NULL or
-- unknown representative; another kind is refused.
CREATE OR REPLACE FUNCTION f_calc_debcred(p_empresa integer, p_rca integer, p_tipo text)
RETURNS numeric
LANGUAGE plpgsql
STABLE
AS $$
DECLARE
    d record;
    fcc numeric;
    dcp numeric;
BEGIN
    IF p_tipo IS NULL OR upper(p_tipo) NOT IN ('FCC', 'DCP', 'PDC', 'PCC') THEN
        RAISE EXCEPTION 'Tipo de débito/crédito inválido: %. Use FCC, DCP, PDC ou PCC.',
            coalesce(p_tipo, '(nulo)') USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF p_rca IS NULL THEN
        RETURN NULL;
    END IF;
    SELECT * INTO d FROM f_calc_debcred(p_empresa, p_rca, NULL::date, NULL::date, NULL::integer);
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    fcc := d.dc_fat_vldebcred + d.dc_devol_vldebcred + d.dc_bonif_vldebcred
           + d.dc_troca_vldebcred + d.dc_vlextra + d.dc_bonus_nf_vl;
    dcp := d.dc_pv_vldebcred + d.dc_bonus_pv_vl;
    RETURN CASE upper(p_tipo)
               WHEN 'FCC' THEN fcc
               WHEN 'DCP' THEN dcp
               WHEN 'PDC' THEN fcc + dcp
               ELSE d.dc_saldo
           END;
END;
$$;
