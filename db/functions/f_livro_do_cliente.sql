-- The price book of a client in a company: its own book for that company (clilp), else its
-- book (cli.clilpcod), else its locality's (loc.loclpcod). The last two count only when the
-- book belongs to the company or to none (lp.lpempparcod). 0 when there is none.
-- PL/pgSQL rather than SQL: the body's subqueries keep a SQL function from being inlined, and a
-- SQL function that is not inlined is planned again in every statement that calls it; PL/pgSQL
-- keeps its plan for the session.
CREATE OR REPLACE FUNCTION f_livro_do_cliente(p_cliente integer, p_empresa integer)
RETURNS integer
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
BEGIN
    RETURN coalesce(
        (SELECT clilplpcod FROM clilp
         WHERE clilpcliparcod = p_cliente AND clilpempparcod = p_empresa AND clilplpcod > 0),
        (SELECT lpcod FROM cli JOIN lp ON lpcod = clilpcod
         WHERE cliparcod = p_cliente AND lpcod > 0
           AND (lpempparcod IS NULL OR lpempparcod = p_empresa)),
        (SELECT lpcod FROM cli JOIN loc ON loccod = cliloccod JOIN lp ON lpcod = loclpcod
         WHERE cliparcod = p_cliente AND lpcod > 0
           AND (lpempparcod IS NULL OR lpempparcod = p_empresa)),
        0);
END;
$$;

-- The same without a company: the client's book, else its locality's; 0 when none.
CREATE OR REPLACE FUNCTION f_livro_do_cliente(p_cliente integer)
RETURNS integer
LANGUAGE plpgsql STABLE PARALLEL SAFE
AS $$
BEGIN
    RETURN coalesce(
        (SELECT lpcod FROM cli JOIN lp ON lpcod = clilpcod WHERE cliparcod = p_cliente AND lpcod > 0),
        (SELECT lpcod FROM cli JOIN loc ON loccod = cliloccod JOIN lp ON lpcod = loclpcod
         WHERE cliparcod = p_cliente AND lpcod > 0),
        0);
END;
$$;
