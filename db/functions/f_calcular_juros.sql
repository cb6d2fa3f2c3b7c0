-- The interest of anticipating a receivable document: the days from the anticipation date to
-- the due date (0 when the document is already due) and the interest of those days at a
-- monthly rate in percent, a month counting 30 days:
--   'C' compound: value × ((1 + rate/100) ^ (days/30) − 1)
--   'S' simple:   value × rate/100 × days/30
-- One row, fcalcjurosnumdias the days and fcalcjurosvljuros the interest rounded to cents. A
-- NULL value or rate counts as 0, a NULL date as no days; another mode is an error. The compound
-- factor is taken in double precision (a numeric power of a fractional exponent costs a
-- hundred times more), far below a cent on any value.
--
-- Plain SQL, neither strict nor volatile, so the planner inlines it into the anticipation
-- screen's lateral join: the days and the interest come with the selection itself instead of
-- one call per document.
CREATE OR REPLACE FUNCTION f_calcular_juros_modo_invalido(p_modo text)
RETURNS integer
LANGUAGE plpgsql IMMUTABLE
AS $$
BEGIN
    RAISE EXCEPTION 'Tipo de cálculo de juros inválido: "%" (use C ou S)', coalesce(p_modo, '');
END;
$$;

CREATE OR REPLACE FUNCTION f_calcular_juros(p_valor numeric, p_taxa numeric, p_dtantecip date,
                                            p_dtvenc date, p_tipo text)
RETURNS TABLE(fcalcjurosnumdias integer, fcalcjurosvljuros numeric)
LANGUAGE sql STABLE
AS $$
    SELECT e.dias,
           round(CASE WHEN e.dias = 0 OR e.valor = 0 OR e.taxa = 0 THEN 0
                      WHEN e.tipo = 'C'
                          THEN e.valor * cast(power(1 + cast(e.taxa as double precision) / 100,
                                                    e.dias / 30.0::double precision) - 1
                                              as numeric)
                      ELSE e.valor * e.taxa / 100 * e.dias / 30 END, 2)
    FROM (SELECT coalesce(p_valor, 0) AS valor,
                 coalesce(p_taxa, 0) AS taxa,
                 upper(btrim(coalesce(p_tipo, ''))) AS tipo,
                 CASE WHEN upper(btrim(coalesce(p_tipo, ''))) NOT IN ('C', 'S')
                          THEN f_calcular_juros_modo_invalido(p_tipo)
                      ELSE greatest(coalesce(p_dtvenc - p_dtantecip, 0), 0)
                 END AS dias) e
$$;
