-- The stock a movement moves, from the operation's status: "G" the managerial stock (estqtde),
-- "C" the accounting stock (estqtdecont), "GC" both; NULL or empty is "G" (case and spaces
-- ignored); anything else refuses.
CREATE OR REPLACE FUNCTION f_estoque_status(p_status text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    s text := upper(trim(coalesce(p_status, '')));
BEGIN
    IF s = '' THEN
        RETURN 'G';
    ELSIF s IN ('G', 'C', 'GC') THEN
        RETURN s;
    END IF;
    RAISE EXCEPTION 'Status de estoque inválido: "%" (use "G", "C" ou "GC").', p_status
        USING ERRCODE = 'invalid_parameter_value';
END;
$$;
