-- Whether an order may be billed: one row (mensagem) per reason it may not, none when it may
-- (f_fat_verificacoes with the items' tax rules; p_sem_carregamento: billed as a free order of a
-- list read before, so one that joined a loading since is refused). Takes the order's row lock
-- first. When it may,
-- the order's row version is recorded for the transaction (orvalek.faturamento_validado), so that
-- f_realizar_faturamento right after it, finding the same version under the same lock, does not
-- check everything again.
CREATE OR REPLACE FUNCTION f_validar_faturamento(p_empresa integer, p_pedido integer,
                                                 p_sem_carregamento boolean DEFAULT false)
RETURNS TABLE (mensagem text)
LANGUAGE plpgsql ROWS 1
AS $$
BEGIN
    RETURN QUERY SELECT m FROM f_fat_verificacoes(p_empresa, p_pedido, true,
                                                  p_sem_carregamento) m;
    IF NOT FOUND THEN
        PERFORM set_config('orvalek.faturamento_validado',
                           f_fat_versao_pedido(p_empresa, p_pedido), true);
    END IF;
END;
$$;

-- The version of an order's row as this transaction sees it ("company/order/xmin/ctid"): any
-- write of the row, the transaction's own included, gives another. NULL for no row.
CREATE OR REPLACE FUNCTION f_fat_versao_pedido(p_empresa integer, p_pedido integer)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
BEGIN
    RETURN (SELECT concat_ws('/', p_empresa, p_pedido, p.xmin, p.ctid) FROM pv p
            WHERE p.pvcod = p_pedido AND p.pvempparcod = p_empresa);
END;
$$;
