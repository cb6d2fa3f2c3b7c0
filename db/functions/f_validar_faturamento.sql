-- Whether an order may be billed: one row (mensagem) per reason it may not, none when it may
-- (f_fat_verificacoes with the items' tax rules). Takes the order's row lock first.
CREATE OR REPLACE FUNCTION f_validar_faturamento(p_empresa integer, p_pedido integer)
RETURNS TABLE (mensagem text)
LANGUAGE plpgsql ROWS 1
AS $$
BEGIN
    RETURN QUERY SELECT m FROM f_fat_verificacoes(p_empresa, p_pedido, true) m;
END;
$$;
