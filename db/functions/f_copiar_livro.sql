-- Copies into a price book the prices of its base book (lp.lplpcod) with the book's
-- majoration. Writes the price tables of the products subsystem; until they exist the function
-- refuses to run.
CREATE OR REPLACE FUNCTION f_copiar_livro(p_lpcod integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Função ainda não disponível: f_copiar_livro' USING ERRCODE = 'feature_not_supported';
END;
$$;
