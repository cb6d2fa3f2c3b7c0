-- Charges on an overdue document up to today's date on the server, from the company's rates in
-- conf: conf_tx_juros, the monthly interest in percent, charged pro rata per day late (a month
-- counts 30 days), and conf_mora, the late fee in percent of the value, charged once.
-- Arguments: company party code, due date, value, mode:
--   'J' the charges (interest plus late fee), 'M' the value with the charges.
-- A document not yet due, a company without a conf row or unset rates give no charges.
-- Rounded to two decimals. Any other mode is an error.
CREATE OR REPLACE FUNCTION f_calc_juros(p_empresa integer, p_dtvenc timestamp, p_valor numeric,
                                        p_modo text)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_dias    integer;
    v_taxa    numeric := 0;
    v_mora    numeric := 0;
    v_valor   numeric := coalesce(p_valor, 0);
    v_encargo numeric := 0;
BEGIN
    IF upper(coalesce(p_modo, '')) NOT IN ('J', 'M') THEN
        RAISE EXCEPTION 'Modo de cálculo de juros inválido: "%" (use J ou M)', coalesce(p_modo, '');
    END IF;

    v_dias := CASE WHEN p_dtvenc IS NULL THEN 0 ELSE current_date - p_dtvenc::date END;
    IF v_dias > 0 AND v_valor <> 0 THEN
        SELECT coalesce(conf_tx_juros, 0), coalesce(conf_mora, 0)
          INTO v_taxa, v_mora
          FROM conf
         WHERE confempparcod = p_empresa;
        v_taxa := coalesce(v_taxa, 0);
        v_mora := coalesce(v_mora, 0);
        v_encargo := round(v_valor * v_taxa / 100 / 30 * v_dias + v_valor * v_mora / 100, 2);
    END IF;

    IF upper(p_modo) = 'J' THEN
        RETURN v_encargo;
    END IF;
    RETURN round(v_valor + v_encargo, 2);
END;
$$;

-- The form with a reference date answers one row with the interest (fcalcjurosvljuros) and the
-- late fee (fcalcjurosvlmora) up to that date. It follows the receivables' own charging rules;
-- until that subsystem exists this form refuses to answer.
CREATE OR REPLACE FUNCTION f_calc_juros(p_empresa integer, p_dtvenc timestamp, p_valor numeric,
                                        p_modo text, p_dtref date)
RETURNS TABLE(fcalcjurosvljuros numeric, fcalcjurosvlmora numeric)
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Função ainda não disponível: f_calc_juros' USING ERRCODE = 'feature_not_supported';
END;
$$;
