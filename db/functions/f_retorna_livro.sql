-- The book an order of a representative and a client is priced from: the representative's
-- special book (rca.rcalpcod) when above 0, else the client's (f_livro_do_cliente).
CREATE OR REPLACE FUNCTION f_retorna_livro(p_rca integer, p_cliente integer)
RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT coalesce((SELECT rcalpcod FROM rca WHERE rcaparcod = p_rca AND rcalpcod > 0),
                    f_livro_do_cliente(p_cliente))
$$;
