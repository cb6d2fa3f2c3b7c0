-- A value rounded to the given decimals, a half going to the even neighbour (0.125 -> 0.12,
-- 0.135 -> 0.14). NULL for NULL. One expression without FROM and not STRICT, so that the
-- planner inlines it into the statements that call it (a SQL function it cannot inline is
-- planned again in every statement that calls it).
CREATE OR REPLACE FUNCTION f_arredonda_par(p_valor numeric, p_casas integer)
RETURNS numeric
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT CASE
               WHEN abs(p_valor * power(10::numeric, p_casas)
                        - trunc(p_valor * power(10::numeric, p_casas))) = 0.5
                    AND mod(trunc(p_valor * power(10::numeric, p_casas)), 2) = 0
               THEN round(trunc(p_valor * power(10::numeric, p_casas)) / power(10::numeric, p_casas),
                          p_casas)
               ELSE round(p_valor, p_casas)
           END
$$;
