-- The real unit cost of one product in a company's sales of a period: in one statement per table,
-- pvicustoreal of the company's order lines of the product whose order is not "EX" and was entered
-- (pvcadhorario) in the period, and nficustoreal of the product's lines of the company's outgoing
-- invoices (operation nature "S") issued (nfdtemi) in it; both dates inclusive. The stock rows are
-- not touched. One row: codigo 1 and mens "Itens de pedido atualizados: n" and
-- "Itens de nota fiscal atualizados: m" on two lines. The user is the caller's (kept for the call's
-- shape; nothing is recorded by user).
CREATE OR REPLACE FUNCTION f_atualizar_custo(p_usuario integer, p_empresa integer,
                                             p_produto integer, p_custo numeric,
                                             p_inicio date, p_fim date)
RETURNS TABLE (codigo integer, mens text)
LANGUAGE plpgsql
AS $$
DECLARE
    v_pedidos integer;
    v_notas integer;
BEGIN
    IF p_produto IS NULL OR NOT EXISTS (SELECT 1 FROM pro WHERE procod = p_produto) THEN
        RAISE EXCEPTION 'Produto não encontrado: %', coalesce(p_produto::text, '');
    END IF;
    IF p_custo IS NULL OR p_custo <= 0 THEN
        RAISE EXCEPTION 'Informe um custo válido.';
    END IF;
    IF p_inicio IS NULL OR p_fim IS NULL OR p_inicio > p_fim THEN
        RAISE EXCEPTION 'Período inválido: a data inicial é posterior à data final.';
    END IF;

    UPDATE pvi SET pvicustoreal = round(p_custo, 4)
    FROM pv
    WHERE pvi.pvipvempparcod = pv.pvempparcod AND pvi.pvipvcod = pv.pvcod
      AND pv.pvempparcod = p_empresa AND pvi.pviprocod = p_produto
      AND coalesce(pv.pvsta, '') <> 'EX'
      AND pv.pvcadhorario >= p_inicio AND pv.pvcadhorario < p_fim + 1;
    GET DIAGNOSTICS v_pedidos = ROW_COUNT;

    UPDATE nfi SET nficustoreal = round(p_custo, 4)
    FROM nf JOIN opnf ON opnf.opnfcod = nf.nfopnfcod
    WHERE nfi.nfinfcod = nf.nfcod AND nf.nfempparcod = p_empresa AND nfi.nfiprocod = p_produto
      AND opnf.opnfnat = 'S'
      AND nf.nfdtemi >= p_inicio AND nf.nfdtemi < p_fim + 1;
    GET DIAGNOSTICS v_notas = ROW_COUNT;

    codigo := 1;
    mens := 'Itens de pedido atualizados: ' || v_pedidos || E'\n' ||
            'Itens de nota fiscal atualizados: ' || v_notas;
    RETURN NEXT;
END;
$$;
