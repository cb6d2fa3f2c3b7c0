-- Keeps the order as it stands saved before an alteration begins writing over it (pvgravado: its
-- header, lines, negotiated instalments and discount requests). Run in the transaction that puts
-- the order into alteration, its row locked. An order already being typed ("DIGITANDO": a new
-- order, or an alteration resumed after its workstation was gone) keeps the copy it has, so the
-- half-typed order is never taken for the saved one.
CREATE OR REPLACE FUNCTION f_pv_guardar_gravado(p_empresa integer, p_pedido integer)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO pvgravado (pvgempparcod, pvgpvcod, pvgcabecalho, pvgitens, pvgparcelas,
                           pvgdescontos)
    SELECT p.pvempparcod, p.pvcod, to_jsonb(p),
           coalesce((SELECT jsonb_agg(to_jsonb(i) ORDER BY i.pviseq) FROM pvi i
                      WHERE i.pvipvempparcod = p.pvempparcod AND i.pvipvcod = p.pvcod), '[]'),
           coalesce((SELECT jsonb_agg(to_jsonb(x) ORDER BY x.pvplpgparc) FROM pvplpg x
                      WHERE x.pvplpgpvcod = p.pvcod), '[]'),
           coalesce((SELECT jsonb_agg(to_jsonb(d) ORDER BY d.descpvcod) FROM descpv d
                      WHERE d.descpvpvcod = p.pvcod), '[]')
      FROM pv p
     WHERE p.pvempparcod = p_empresa AND p.pvcod = p_pedido
       AND coalesce(p.pvsit, '') <> 'DIGITANDO'
    ON CONFLICT (pvgempparcod, pvgpvcod) DO UPDATE
       SET pvghorario = now(), pvgcabecalho = EXCLUDED.pvgcabecalho,
           pvgitens = EXCLUDED.pvgitens, pvgparcelas = EXCLUDED.pvgparcelas,
           pvgdescontos = EXCLUDED.pvgdescontos;
END;
$$;
