-- The stock row of a product in a company, locked until the caller's transaction ends: the
-- per-product lock every writer of stock quantities takes (after orders, titles, invoices and
-- number sequences in the program's lock order). A product without a stock row in the company
-- refuses.
CREATE OR REPLACE FUNCTION f_estoque_travar(p_empresa integer, p_produto integer)
RETURNS est
LANGUAGE plpgsql
AS $$
DECLARE
    e est%ROWTYPE;
BEGIN
    SELECT * INTO e FROM est WHERE estempparcod = p_empresa AND estprocod = p_produto FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'O produto % não tem estoque cadastrado na empresa %.',
            coalesce(p_produto::text, ''), coalesce(p_empresa::text, '')
            USING ERRCODE = 'no_data_found';
    END IF;
    RETURN e;
END;
$$;
