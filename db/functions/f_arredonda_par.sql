-- A value rounded to the given decimals, a half going to the even neighbour (0.125 -> 0.12,
-- 0.135 -> 0.14).
CREATE OR REPLACE FUNCTION f_arredonda_par(p_valor numeric, p_casas integer)
RETURNS numeric
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
    SELECT CASE
               WHEN abs(x - trunc(x)) = 0.5 AND mod(trunc(x), 2) = 0
               THEN round(trunc(x) / power(10::numeric, p_casas), p_casas)
               ELSE round(p_valor, p_casas)
           END
    FROM (SELECT p_valor * power(10::numeric, p_casas) AS x) e
$$;
