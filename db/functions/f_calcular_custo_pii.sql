-- The costs of an import proposal's items, per unit of stock (quantity x units per packaging):
-- piicustocompra from the item's values as stored (value, import tax, IPI, PIS, COFINS, ICMS and
-- its substitution, Siscomex, merchant-marine surcharge, freights, insurance, storage, its share
-- of the proposal's other expenses and the expenses spread by hand, the supplier's other
-- expenses, less the discount); piicustoreal the same without the credits the item takes (ICMS,
-- IPI, PIS/COFINS marked 'S'); piivlvensug the sale price that keeps the current margin of price
-- book 1 over the new real cost (the entries' price suggestion), the purchase cost itself when
-- the product has no current price or stock row. An item without quantity gets zeros. Runs in
-- the caller's transaction; returns the number of items written. An unknown proposal refuses.
CREATE OR REPLACE FUNCTION f_calcular_custo_pii(p_picod integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    n integer;
BEGIN
    IF p_picod IS NULL OR NOT EXISTS (SELECT 1 FROM pi WHERE picod = p_picod) THEN
        RAISE EXCEPTION 'Proposta de importação não encontrada: %.', coalesce(p_picod::text, '');
    END IF;
    WITH valores AS (
        SELECT i.piipicod, i.piiprocod, i.piiuvecod, i.piipiempparcod,
               coalesce(i.piivl, 0) + coalesce(i.piiimpvlii, 0) + coalesce(i.piivlipi, 0)
                 + coalesce(i.piivlpis, 0) + coalesce(i.piivlcofins, 0) + coalesce(i.piivlicms, 0)
                 + coalesce(i.piivlicmsst, 0) + coalesce(i.piiimpvlsiscomex, 0)
                 + coalesce(i.piivlmarinhamerc, 0) + coalesce(i.piivlfrete, 0)
                 + coalesce(i.piivlfreteconhecfrete, 0) + coalesce(i.piivlseguro, 0)
                 + coalesce(i.piivlarmazenagem, 0) + coalesce(i.piivloutrasdesp, 0)
                 + coalesce(i.piivldespnrat, 0) + coalesce(i.piivloutrasdespforn, 0)
                 - coalesce(i.piivldesc, 0) AS total,
               CASE WHEN i.piiaprovcredicms = 'S' THEN coalesce(i.piivlicms, 0) ELSE 0 END
                 + CASE WHEN i.piiaprovcredipi = 'S' THEN coalesce(i.piivlipi, 0) ELSE 0 END
                 + CASE WHEN i.piiaprovcredpiscofins = 'S'
                        THEN coalesce(i.piivlpis, 0) + coalesce(i.piivlcofins, 0) ELSE 0 END
                 AS creditos,
               nullif(coalesce(i.piiqtde, 0) * coalesce(nullif(i.piiuvemult, 0), 1), 0)::numeric
                 AS unidades
        FROM pii i
        WHERE i.piipicod = p_picod
    ), custos AS (
        SELECT v.*,
               coalesce(round(v.total / v.unidades, 6), 0) AS compra,
               coalesce(round((v.total - v.creditos) / v.unidades, 6), 0) AS real
        FROM valores v
    ), sugestoes AS (
        SELECT c.*,
               CASE WHEN coalesce(p.precovlvendaatual, 0) > 0 AND coalesce(e.estcustocompra, 0) > 0
                    THEN round(c.real * p.precovlvendaatual / e.estcustocompra, 4)
                    ELSE round(c.compra, 4) END AS sugestao
        FROM custos c
        LEFT JOIN est e ON e.estempparcod = c.piipiempparcod AND e.estprocod = c.piiprocod
        LEFT JOIN preco p ON p.precoprocod = c.piiprocod AND p.precolpcod = 1
    )
    UPDATE pii i
       SET piicustocompra = s.compra, piicustoreal = s.real, piivlvensug = s.sugestao
      FROM sugestoes s
     WHERE i.piipicod = s.piipicod AND i.piiprocod = s.piiprocod AND i.piiuvecod = s.piiuvecod;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END;
$$;
