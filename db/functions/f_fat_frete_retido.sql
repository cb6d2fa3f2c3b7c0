-- The ICMS retained on an invoice's freight (freteret of the company's and the destination's
-- states): code, value (the invoice value x freteret_percbc %) and ICMS (that x freteret_aliq
-- %); a NULL code and zeros without a row or a base share above 0.
CREATE OR REPLACE FUNCTION f_fat_frete_retido(p_uf_empresa text, p_uf_destino text,
                                              p_valor numeric)
RETURNS TABLE (codigo integer, valor numeric, icms numeric)
LANGUAGE sql STABLE ROWS 1
AS $$
    SELECT f.freteretcod,
           coalesce(p_valor, 0) * f.freteret_percbc::numeric / 100,
           coalesce(p_valor, 0) * f.freteret_percbc::numeric / 100
               * coalesce(f.freteret_aliq, 0)::numeric / 100
    FROM freteret f
    WHERE f.freteret_uforig = p_uf_empresa AND f.freteret_ufdest = p_uf_destino
      AND f.freteret_percbc > 0
    UNION ALL
    SELECT NULL::integer, 0::numeric, 0::numeric
    WHERE NOT EXISTS (SELECT 1 FROM freteret f WHERE f.freteret_uforig = p_uf_empresa
                        AND f.freteret_ufdest = p_uf_destino AND f.freteret_percbc > 0);
$$;
