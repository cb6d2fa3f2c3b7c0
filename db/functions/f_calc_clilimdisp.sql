-- Available credit of a client (or of a representative acting as guarantor) in a company: the
-- limit less open receivables and open orders. Reads the receivables and sales-order tables;
-- until they exist the function refuses to answer.
CREATE OR REPLACE FUNCTION f_calc_clilimdisp(p_empresa integer, p_parcod integer)
RETURNS numeric
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Função ainda não disponível: f_calc_clilimdisp' USING ERRCODE = 'feature_not_supported';
END;
$$;
