-- Gives up an alteration by bringing the order back as f_pv_guardar_gravado kept it: the header
-- (but its in-use mark), the lines, the negotiated instalments and the discount requests become
-- the kept rows again, and the copy goes. False, with nothing written, when the order has no
-- copy (a new order never saved). The caller holds the order's, its lines' and the stock rows'
-- locks and keeps the reservation in step (the order's share before and after).
CREATE OR REPLACE FUNCTION f_pv_restaurar_gravado(p_empresa integer, p_pedido integer)
RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
    g pvgravado%ROWTYPE;
    v_colunas text;
BEGIN
    SELECT * INTO g FROM pvgravado
     WHERE pvgempparcod = p_empresa AND pvgpvcod = p_pedido FOR UPDATE;
    IF NOT FOUND THEN
        RETURN false;
    END IF;
    v_colunas := f_colunas_gravaveis('pv', ARRAY['pvempparcod', 'pvcod', 'pvusuparcodalterando']);
    EXECUTE format('UPDATE pv SET (%1$s) = (SELECT %1$s FROM jsonb_populate_record(NULL::pv, $1)) '
                   'WHERE pvempparcod = $2 AND pvcod = $3', v_colunas)
        USING g.pvgcabecalho, p_empresa, p_pedido;

    DELETE FROM pvi WHERE pvipvempparcod = p_empresa AND pvipvcod = p_pedido;
    v_colunas := f_colunas_gravaveis('pvi');
    EXECUTE format('INSERT INTO pvi (%1$s) SELECT %1$s '
                   'FROM jsonb_populate_recordset(NULL::pvi, $1)', v_colunas)
        USING g.pvgitens;

    DELETE FROM pvplpg WHERE pvplpgpvcod = p_pedido;
    v_colunas := f_colunas_gravaveis('pvplpg');
    EXECUTE format('INSERT INTO pvplpg (%1$s) SELECT %1$s '
                   'FROM jsonb_populate_recordset(NULL::pvplpg, $1)', v_colunas)
        USING g.pvgparcelas;

    DELETE FROM descpv WHERE descpvpvcod = p_pedido;
    v_colunas := f_colunas_gravaveis('descpv');
    EXECUTE format('INSERT INTO descpv (%1$s) SELECT %1$s '
                   'FROM jsonb_populate_recordset(NULL::descpv, $1)', v_colunas)
        USING g.pvgdescontos;

    DELETE FROM pvgravado WHERE pvgempparcod = p_empresa AND pvgpvcod = p_pedido;
    RETURN true;
END;
$$;
