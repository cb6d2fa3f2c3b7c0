-- Sale price of a packaging as the separation maps print it ("Preco 28dias"): the packaging's
-- table price in the company's default price book (conf.conflpcod) for a payment at 28 days,
-- taken from the price resolution f_preco (its fprvltab: the book's price × the packaging's
-- multiplier and difference, × the factor of the plan's price column), never computed again.
--   p_empresa, p_produto, p_embalagem  the company, the product and the packaging (uvecod)
--   p_tipo      where the price comes from: 'LP', the company's price book; another kind
--               raises
--   p_rca, p_cliente  representative and client handed to the resolution (0: none); they
--               move only its discount and promotion columns, not the table price
--   p_decimais  the decimals of the answer (4: the resolution's own)
--   p_tc        collection type handed to the resolution (promotions only)
-- The 28-day plan is the plan whose average term (plpgpzmedio) is 28 days, a principal one
-- first, then the lowest code; without one the book's price is taken with the factor 1.
-- 0 when the company has no book or the book does not price the product in that packaging.
CREATE OR REPLACE FUNCTION f_vv(p_empresa integer, p_produto integer, p_embalagem integer,
                                p_tipo text, p_rca integer, p_cliente integer,
                                p_decimais integer, p_tc integer)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_livro integer;
    v_plano integer;
    v_preco numeric;
BEGIN
    IF p_tipo IS DISTINCT FROM 'LP' THEN
        RAISE EXCEPTION 'Tipo de preço não reconhecido por f_vv: %', coalesce(p_tipo, '(nulo)');
    END IF;
    SELECT conflpcod INTO v_livro FROM conf WHERE confempparcod = p_empresa;
    IF v_livro IS NULL THEN
        RETURN 0;
    END IF;
    SELECT plpgcod INTO v_plano
    FROM plpg
    WHERE plpgpzmedio = 28
    ORDER BY (plpgtipo = 'P') DESC, plpgcod
    LIMIT 1;
    SELECT p.fprvltab INTO v_preco
    FROM f_preco(v_livro, p_rca, p_cliente, v_plano, p_tc) p
    WHERE p.fprprocod = p_produto AND p.fprembcod = p_embalagem;
    RETURN round(coalesce(v_preco, 0), coalesce(p_decimais, 4));
END;
$$;
