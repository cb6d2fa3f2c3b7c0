-- Share, in percent, that billing to persons (CPF: 11 digits in par.parcnpjcpf) would reach in a
-- company this month with an order of p_valor to a person added: (persons' issued exit invoices
-- of the month + value) / (all issued exit invoices of the month + value) x 100, rounded to two
-- decimals; 0 when both are 0. A NULL company raises.
CREATE OR REPLACE FUNCTION f_perc_fatcpf(p_empresa integer, p_valor numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    v_cpf numeric;
    v_total numeric;
BEGIN
    IF p_empresa IS NULL THEN
        RAISE EXCEPTION 'Informe a empresa para calcular o faturamento para pessoa física.'
            USING ERRCODE = 'null_value_not_allowed';
    END IF;
    SELECT coalesce(sum(n.nfvl) FILTER (WHERE length(regexp_replace(coalesce(p.parcnpjcpf, ''),
                                                                   '[^0-9]', '', 'g')) = 11), 0),
           coalesce(sum(n.nfvl), 0)
    INTO v_cpf, v_total
    FROM nf n
    JOIN opnf o ON o.opnfcod = n.nfopnfcod AND o.opnfnat = 'S'
    LEFT JOIN par p ON p.parcod = n.nfparcod
    WHERE n.nfempparcod = p_empresa AND n.nfsta = 'FT'
      AND n.nfdtemi >= date_trunc('month', current_date)
      AND n.nfdtemi < date_trunc('month', current_date) + interval '1 month';
    v_cpf := v_cpf + coalesce(p_valor, 0);
    v_total := v_total + coalesce(p_valor, 0);
    IF v_total = 0 THEN
        RETURN 0;
    END IF;
    RETURN round(v_cpf * 100 / v_total, 2);
END;
$$;
