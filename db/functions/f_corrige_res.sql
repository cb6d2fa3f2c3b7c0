-- The reservation recompute under the name goods receipt and the loadings call: the body of
-- f_tratar_reserva (the whole company, or only the listed products); plpgsql, so that it loads before
-- the function it calls.
CREATE OR REPLACE FUNCTION f_corrige_res(p_empresa integer, p_produtos integer[])
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    RETURN f_tratar_reserva(p_empresa, p_produtos);
END;
$$;

CREATE OR REPLACE FUNCTION f_corrige_res(p_empresa integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    RETURN f_tratar_reserva(p_empresa, NULL::integer[]);
END;
$$;
