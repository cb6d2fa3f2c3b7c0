-- Recalculation of the commission copies of a company's orders and sale invoices of a period from
-- the rules in force, by the rule the order saves use (f_aplicar_regras_comissao, which also
-- moves a sale's copies to its new representative).
--
-- Answers one row: codigo 1 and the counts in mens.
CREATE OR REPLACE FUNCTION f_recalcular_comissao(p_empresa integer, p_inicio date, p_fim date)
RETURNS TABLE (codigo integer, mens text)
LANGUAGE plpgsql
AS $$
DECLARE
    v_pedidos integer;
    v_notas integer;
BEGIN
    IF p_empresa IS NULL OR p_inicio IS NULL OR p_fim IS NULL THEN
        RAISE EXCEPTION 'Informe a empresa e o período.';
    END IF;
    IF p_fim < p_inicio THEN
        RAISE EXCEPTION 'A data final não pode ser anterior à data inicial.';
    END IF;

    SELECT a.itens_pedidos, a.itens_notas INTO v_pedidos, v_notas
    FROM f_aplicar_regras_comissao(p_empresa, p_inicio, p_fim, NULL, NULL) a;

    RETURN QUERY SELECT 1, 'Comissões recalculadas: ' || v_pedidos || ' itens de pedidos e '
                           || v_notas || ' itens de notas fiscais.';
END;
$$;
