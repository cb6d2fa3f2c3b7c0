-- Sign of a stock movement's nature for the stock functions: "E" entry +1, "S" exit -1 (case and
-- spaces ignored); anything else refuses.
CREATE OR REPLACE FUNCTION f_estoque_sinal(p_natureza text)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    CASE upper(trim(coalesce(p_natureza, '')))
        WHEN 'E' THEN RETURN 1;
        WHEN 'S' THEN RETURN -1;
        ELSE
            RAISE EXCEPTION 'Natureza de movimento de estoque inválida: "%" (use "E" ou "S").',
                coalesce(p_natureza, '') USING ERRCODE = 'invalid_parameter_value';
    END CASE;
END;
$$;
