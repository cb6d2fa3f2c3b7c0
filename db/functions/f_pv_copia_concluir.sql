-- The last steps of an order made as a copy (f_pedido_salvar_como, f_nf_salvar_como): its totals
-- from its lines (ordered, attended and loaded quantities at the net unit price) and its first
-- status row, blocked ("AP"), with the user and the given note.
CREATE OR REPLACE FUNCTION f_pv_copia_concluir(p_empresa integer, p_pedido integer,
                                               p_usuario integer, p_obs text)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    UPDATE pv SET pvvltotal = t.total, pvvltotalate = t.atendido, pvvltotalatecar = t.carregado
    FROM (SELECT coalesce(round(sum(coalesce(pviqtde, 0)::numeric * coalesce(pvivlven, 0)), 2), 0)
                     AS total,
                 coalesce(round(sum(coalesce(pviqtdeate, 0)::numeric * coalesce(pvivlven, 0)), 2), 0)
                     AS atendido,
                 coalesce(round(sum(coalesce(pviqtdeatecar, 0)::numeric * coalesce(pvivlven, 0)), 2), 0)
                     AS carregado
          FROM pvi WHERE pvipvempparcod = p_empresa AND pvipvcod = p_pedido) t
    WHERE pvempparcod = p_empresa AND pvcod = p_pedido;
    INSERT INTO pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsobs, pvspvtccod,
                     pvspvppcod)
    SELECT pvempparcod, pvcod, p_usuario, 'AP', now(), p_obs, pvtccod, pvplpgcod
    FROM pv WHERE pvempparcod = p_empresa AND pvcod = p_pedido;
END;
$$;
