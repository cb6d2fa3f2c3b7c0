-- Charges on an overdue document from the company's rates in conf: conf_tx_juros, the monthly
-- interest in percent, charged pro rata per day late (a month counts 30 days), and conf_mora,
-- the late fee in percent of the value, charged once. A document not yet due on the reference
-- date, a company without a conf row or unset rates give no charges.
--
-- Forms (one name, so every caller's statement runs as written):
--   f_calc_juros(company, due date, value, mode)              up to today on the server;
--   f_calc_juros(company, due date, value, mode, date)        up to that date;
--     mode 'J': the charges (interest plus late fee), 'M': the value with the charges; one
--     number rounded to cents.
--   f_calc_juros(company, due date, value, mode, text)        up to the date the text gives
--     ('now()' for today, or yyyy-mm-dd, optionally followed by a time; dd/mm/yyyy also):
--     one row, fcalcjurosvljuros the interest and fcalcjurosvlmora the late fee, each in
--     cents; mode 'J' or 'M' gives the same row.
-- A NULL reference date counts as today. Any other mode, or a text that is not a date, is an
-- error. One function could not answer a number for 'M' and a row for 'J' with the same
-- arguments: the date and text forms keep both callers' statements unchanged.

-- The date form that used to wait for the receivables answered a row; it answers a number now,
-- and a result type cannot be replaced.
DROP FUNCTION IF EXISTS f_calc_juros(integer, timestamp, numeric, text, date);

-- The interest and the late fee, unrounded, up to the reference date.
CREATE OR REPLACE FUNCTION f_calc_juros_encargos(p_empresa integer, p_dtvenc timestamp,
                                                 p_valor numeric, p_modo text, p_dtref date,
                                                 OUT juros numeric, OUT mora numeric)
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_dias  integer;
    v_taxa  numeric;
    v_multa numeric;
    v_valor numeric := coalesce(p_valor, 0);
BEGIN
    IF upper(coalesce(p_modo, '')) NOT IN ('J', 'M') THEN
        RAISE EXCEPTION 'Modo de cálculo de juros inválido: "%" (use J ou M)', coalesce(p_modo, '');
    END IF;
    juros := 0;
    mora := 0;
    v_dias := CASE WHEN p_dtvenc IS NULL THEN 0
                   ELSE coalesce(p_dtref, current_date) - p_dtvenc::date END;
    IF v_dias > 0 AND v_valor <> 0 THEN
        SELECT conf_tx_juros, conf_mora INTO v_taxa, v_multa
          FROM conf
         WHERE confempparcod = p_empresa;
        juros := v_valor * coalesce(v_taxa, 0) / 100 / 30 * v_dias;
        mora := v_valor * coalesce(v_multa, 0) / 100;
    END IF;
END;
$$;

-- The number of the four- and five-argument date forms: 'J' the charges, 'M' the value with
-- them.
CREATE OR REPLACE FUNCTION f_calc_juros(p_empresa integer, p_dtvenc timestamp, p_valor numeric,
                                        p_modo text, p_dtref date)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
    SELECT CASE WHEN upper(p_modo) = 'J' THEN e.encargo
                ELSE round(coalesce(p_valor, 0) + e.encargo, 2) END
    FROM (SELECT round(juros + mora, 2) AS encargo
          FROM f_calc_juros_encargos(p_empresa, p_dtvenc, p_valor, p_modo, p_dtref)) e
$$;

CREATE OR REPLACE FUNCTION f_calc_juros(p_empresa integer, p_dtvenc timestamp, p_valor numeric,
                                        p_modo text)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
    SELECT f_calc_juros(p_empresa, p_dtvenc, p_valor, p_modo, current_date)
$$;

-- The reference date a text gives: 'now()' (or 'now', 'today') for today, yyyy-mm-dd (a time
-- after it is ignored) or dd/mm/yyyy. NULL stays NULL; anything else is an error.
CREATE OR REPLACE FUNCTION f_calc_juros_data(p_texto text)
RETURNS date
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v text := lower(btrim(p_texto));
BEGIN
    IF v IS NULL THEN
        RETURN NULL;
    ELSIF v IN ('now()', 'now', 'today', 'current_date') THEN
        RETURN current_date;
    ELSIF v ~ '^\d{4}-\d{2}-\d{2}([ t].*)?$' THEN
        RETURN to_date(substr(v, 1, 10), 'YYYY-MM-DD');
    ELSIF v ~ '^\d{2}/\d{2}/\d{4}( .*)?$' THEN
        RETURN to_date(substr(v, 1, 10), 'DD/MM/YYYY');
    END IF;
    RAISE EXCEPTION 'Data de referência inválida para o cálculo de juros: "%"', p_texto
        USING ERRCODE = 'invalid_datetime_format';
EXCEPTION
    WHEN datetime_field_overflow OR invalid_datetime_format THEN
        RAISE EXCEPTION 'Data de referência inválida para o cálculo de juros: "%"', p_texto
            USING ERRCODE = 'invalid_datetime_format';
END;
$$;

-- A mode other than 'J' or 'M': the error, as an integer expression the row form's days can
-- hold (only an invalid mode ever calls it).
CREATE OR REPLACE FUNCTION f_calc_juros_modo_invalido(p_modo text)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RAISE EXCEPTION 'Modo de cálculo de juros inválido: "%" (use J ou M)', coalesce(p_modo, '');
END;
$$;

-- The row form is plain SQL, neither strict nor volatile, so the planner inlines it into a
-- caller's lateral join: a listing of thousands of documents joins conf once instead of calling
-- a procedure per row. With the literal 'now()' (or a valid mode given as a literal) the checks
-- fold away at planning; the text is parsed by f_calc_juros_data only when it is not one of the
-- words for today. Same figures as f_calc_juros_encargos rounded to cents.
CREATE OR REPLACE FUNCTION f_calc_juros(p_empresa integer, p_dtvenc timestamp, p_valor numeric,
                                        p_modo text, p_dtref text)
RETURNS TABLE(fcalcjurosvljuros numeric, fcalcjurosvlmora numeric)
LANGUAGE sql STABLE
AS $$
    SELECT round(CASE WHEN e.dias > 0 AND e.valor <> 0
                      THEN e.valor * coalesce(cast(c.conf_tx_juros as numeric), 0) / 100 / 30 * e.dias
                      ELSE 0 END, 2),
           round(CASE WHEN e.dias > 0 AND e.valor <> 0
                      THEN e.valor * coalesce(cast(c.conf_mora as numeric), 0) / 100
                      ELSE 0 END, 2)
    FROM (SELECT coalesce(p_valor, 0) AS valor,
                 CASE WHEN upper(coalesce(p_modo, '')) NOT IN ('J', 'M')
                          THEN f_calc_juros_modo_invalido(p_modo)
                      WHEN p_dtvenc IS NULL THEN 0
                      ELSE coalesce(CASE WHEN lower(btrim(p_dtref)) IN ('now()', 'now', 'today',
                                                                        'current_date')
                                         THEN current_date
                                         ELSE f_calc_juros_data(p_dtref) END,
                                    current_date) - cast(p_dtvenc as date)
                 END AS dias) e
    LEFT JOIN conf c ON c.confempparcod = p_empresa
$$;
