-- Substitution tax of a sale: company, price book, product, value (the line's total) and
-- quantity. One row: frrstvlbcst (ST base), frrstvlst (ST value), frrstpercst (ST as a
-- percentage of the value); the rule is f_calcula_st's. The value already holds the quantity,
-- which is kept for the callers' argument list.
CREATE OR REPLACE FUNCTION f_retornar_st(p_empresa integer, p_livro integer, p_produto integer,
                                         p_valor numeric, p_quantidade numeric)
RETURNS TABLE (frrstvlbcst numeric, frrstvlst numeric, frrstpercst numeric)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT * FROM f_calcula_st(p_empresa, p_livro, p_produto, p_valor)
$$;

-- The four-argument form some callers use: quantity 1.
CREATE OR REPLACE FUNCTION f_retornar_st(p_empresa integer, p_livro integer, p_produto integer,
                                         p_valor numeric)
RETURNS TABLE (frrstvlbcst numeric, frrstvlst numeric, frrstpercst numeric)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT * FROM f_retornar_st(p_empresa, p_livro, p_produto, p_valor, 1)
$$;
