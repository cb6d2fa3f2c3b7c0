-- A barcode for a packaging. Kind 'EAN13': "20" (the in-store numbering range), the ten-digit
-- seed and the EAN-13 check digit (weights 1 and 3 from the left, the digit that completes the
-- sum to a multiple of 10). A seed that is not ten digits, or another kind, is refused.
CREATE OR REPLACE FUNCTION f_gerar_codbar(p_semente text, p_tipo text)
RETURNS text
LANGUAGE plpgsql IMMUTABLE
AS $$
DECLARE
    v_codigo text;
    v_soma integer := 0;
BEGIN
    IF p_tipo IS DISTINCT FROM 'EAN13' THEN
        RAISE EXCEPTION 'Tipo de código de barras não suportado: %', coalesce(p_tipo, '(nulo)')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    IF p_semente IS NULL OR p_semente !~ '^[0-9]{10}$' THEN
        RAISE EXCEPTION 'Semente de código de barras inválida (deve ter 10 dígitos): %',
            coalesce(p_semente, '(nula)') USING ERRCODE = 'invalid_parameter_value';
    END IF;
    v_codigo := '20' || p_semente;
    FOR i IN 1..12 LOOP
        v_soma := v_soma + substr(v_codigo, i, 1)::integer * CASE WHEN i % 2 = 0 THEN 3 ELSE 1 END;
    END LOOP;
    RETURN v_codigo || ((10 - v_soma % 10) % 10)::text;
END;
$$;
