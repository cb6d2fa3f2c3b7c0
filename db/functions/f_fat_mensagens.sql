-- The notes of an invoice: the distinct non-empty messages of the tax groups its items used,
-- one a line, then a line break and the notes of its order(s) (or the notes alone when no group
-- has a message); NULL when both are empty. PL/pgSQL, which keeps its plan for the session (a
-- SQL function with a FROM is not inlined and would be planned again on every call).
CREATE OR REPLACE FUNCTION f_fat_mensagens(p_grupos integer[], p_notas text)
RETURNS text
LANGUAGE plpgsql STABLE
AS $$
BEGIN
    RETURN (SELECT nullif(concat_ws(E'\r\n', nullif(m.mensagens, ''), nullif(p_notas, '')), '')
            FROM (SELECT string_agg(x.gtmens, E'\r\n' ORDER BY x.gtmens) AS mensagens
                  FROM (SELECT DISTINCT g.gtmens FROM gt g
                        WHERE g.gtcod = ANY (p_grupos)
                          AND coalesce(trim(g.gtmens), '') <> '') x) m);
END;
$$;
