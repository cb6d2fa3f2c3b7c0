-- A sales representative's debit and credit ("saldo flexível") in a company. Two forms:
--   f_calc_debcred(company, representative, kind) -> a number: kind 'FCC' the accumulated
--     balance, 'DCP' the open orders' debit/credit, 'PDC' the forecast, 'PCC' the balance that
--     an order may still consume;
--   f_calc_debcred(company, representative, three nulls) -> one row per representative with the
--     figures of orders, invoiced, returned, bonus and exchange sales and the balance.
-- They read orders, invoices and returns of later subsystems; until those exist both forms
-- refuse to answer.
CREATE OR REPLACE FUNCTION f_calc_debcred(p_empresa integer, p_rca integer, p_tipo text)
RETURNS numeric
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Função ainda não disponível: f_calc_debcred' USING ERRCODE = 'feature_not_supported';
END;
$$;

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
AS $$
BEGIN
    RAISE EXCEPTION 'Função ainda não disponível: f_calc_debcred' USING ERRCODE = 'feature_not_supported';
END;
$$;
