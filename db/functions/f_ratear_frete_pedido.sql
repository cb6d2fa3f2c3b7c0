-- Spreads an order's freight (pv.pvvlfrete) over its lines by attended value (pviqtdeate x
-- pvivlven) into pvi.pvivlfrete, in cents: each line gets its share cut to cents and the first
-- line (lowest pviseq) the remainder, so the lines add up to the freight. No freight clears the
-- lines; lines without attended value get nothing (all of it on the first line when no line has
-- any). Only lines whose share changes are written. Returns the number of lines written; NULL
-- for an unknown order. The lines are read by their key (company, order), whatever the size of
-- the order book.
CREATE OR REPLACE FUNCTION f_ratear_frete_pedido(p_pvcod integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    v_frete numeric;
    v_empresa integer;
    n integer;
BEGIN
    SELECT coalesce(pvvlfrete, 0), pvempparcod INTO v_frete, v_empresa FROM pv WHERE pvcod = p_pvcod;
    IF NOT FOUND THEN
        RETURN NULL;
    END IF;
    WITH linhas AS (
        SELECT pvipvempparcod, pvipvcod, pviseq,
               cast(coalesce(pviqtdeate, 0) AS numeric) * coalesce(pvivlven, 0) AS valor,
               row_number() OVER (ORDER BY pviseq) AS ordem
        FROM pvi WHERE pvipvempparcod = v_empresa AND pvipvcod = p_pvcod
    ), total AS (
        SELECT sum(valor) AS soma FROM linhas
    ), partes AS (
        SELECT l.*, CASE WHEN t.soma > 0 THEN trunc(v_frete * l.valor / t.soma, 2)
                         ELSE 0 END AS parte
        FROM linhas l CROSS JOIN total t
    ), final AS (
        SELECT p.*, p.parte + CASE WHEN p.ordem = 1
                                   THEN v_frete - (SELECT sum(parte) FROM partes) ELSE 0 END AS vl
        FROM partes p
    )
    UPDATE pvi i SET pvivlfrete = f.vl
    FROM final f
    WHERE i.pvipvempparcod = f.pvipvempparcod AND i.pvipvcod = f.pvipvcod AND i.pviseq = f.pviseq
      AND i.pvivlfrete IS DISTINCT FROM f.vl;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END;
$$;
