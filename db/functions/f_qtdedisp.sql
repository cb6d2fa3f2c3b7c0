-- Saleable quantity, in packages, of a product's packaging in a company for an operation status
-- and type (listings pass 'GC', 'VE'). Reads the stock rows, packagings and reservations of the
-- products and stock subsystems; until they exist the function refuses to answer.
CREATE OR REPLACE FUNCTION f_qtdedisp(p_procod integer, p_ssegcod integer, p_empresa integer, p_sta text,
                           p_tipo text)
RETURNS numeric
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Função ainda não disponível: f_qtdedisp' USING ERRCODE = 'feature_not_supported';
END;
$$;
