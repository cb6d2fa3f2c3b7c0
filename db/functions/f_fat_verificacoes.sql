-- Why an order may not be billed, one text a reason (none: it may): its row is locked first
-- (the order's place in the program's lock order; waits up to 60 s) and checked under the
-- lock — status ('FT': "Pedido já faturado.", alone; AA and MP bill, and MT when the order is
-- on a loading, the status the loading screens give their orders), approval, the
-- discount block, an attended value above 0, a number sequence for its operation in the
-- company, the client's delivery municipality and destination state, the payment terms when
-- the operation makes titles (the order's own instalments, else the client's or the plan's
-- terms), and with p_itens each billed item's tax group and CFOP (f_fat_tributacao_item).
-- With p_sem_carregamento the caller bills the order as a free one, from a list of orders
-- without a loading read before: an order that joined a loading since is refused, alone (it
-- is the loading's to bill, and billing it here would take it from its loading).
CREATE OR REPLACE FUNCTION f_fat_verificacoes(p_empresa integer, p_pedido integer,
                                              p_itens boolean,
                                              p_sem_carregamento boolean DEFAULT false)
RETURNS SETOF text
LANGUAGE plpgsql ROWS 1
AS $$
DECLARE
    v pv%ROWTYPE;
    o opnf%ROWTYPE;
    d record;
    prefixo text := 'Pedido ' || coalesce(p_pedido::text, '') || ': ';
    prazos text;
BEGIN
    SET LOCAL lock_timeout = '60s';
    SELECT * INTO v FROM pv WHERE pvcod = p_pedido AND pvempparcod = p_empresa FOR UPDATE;
    IF NOT FOUND THEN
        RETURN NEXT prefixo || 'não encontrado na empresa ' || coalesce(p_empresa::text, '') || '.';
        RETURN;
    ELSIF v.pvsta = 'FT' THEN
        RETURN NEXT 'Pedido já faturado.';
        RETURN;
    ELSIF p_sem_carregamento AND coalesce(v.pvcarcod, 0) > 0 THEN
        RETURN NEXT prefixo || 'entrou no carregamento ' || v.pvcarcod
                    || ' depois que a lista de pedidos foi lida; fature-o pelo carregamento.';
        RETURN;
    END IF;
    IF coalesce(v.pvsta, '') NOT IN ('AA', 'MP')
       AND NOT (v.pvsta = 'MT' AND coalesce(v.pvcarcod, 0) > 0) THEN
        RETURN NEXT prefixo || 'a situação ' || coalesce(v.pvsta, '') || ' não pode ser faturada.';
    END IF;
    IF v.pvsit IS DISTINCT FROM 'APROVADO' THEN
        RETURN NEXT prefixo || 'não está aprovado.';
    END IF;
    IF v.pvbloq = 'S' THEN
        RETURN NEXT prefixo || 'está bloqueado aguardando autorização de desconto.';
    END IF;
    IF coalesce(CASE WHEN v.pvcarcod > 0 THEN v.pvvltotalatecar ELSE v.pvvltotalate END, 0) <= 0
    THEN
        RETURN NEXT prefixo || 'não tem valor atendido.';
    END IF;
    SELECT * INTO o FROM opnf WHERE opnfcod = v.pvopnfcod;
    -- a sequence this transaction's billing has drawn from is there and held (its row carries a
    -- version per number drawn, which every read walks)
    IF current_setting('orvalek.faturamento_sequencia', true)
           IS DISTINCT FROM concat_ws('/', p_empresa, v.pvopnfcod)
       AND NOT EXISTS (SELECT 1 FROM eol JOIN el ON elempparcod = eolempparcod
                                                AND ellaycod = eollaycod
                       WHERE eolempparcod = p_empresa AND eolopnfcod = v.pvopnfcod) THEN
        RETURN NEXT 'Nenhuma sequência de nota fiscal para a operação ' || coalesce(v.pvopnfcod::text, '')
                    || ' na empresa ' || p_empresa || '.';
    END IF;
    SELECT * INTO d FROM f_fat_destino(p_empresa, v.pvopnfcod, v.pvcliparcod, v.pvufmf);
    IF NOT EXISTS (SELECT 1 FROM cli WHERE cliparcod = v.pvcliparcod AND climuncodent > 0) THEN
        RETURN NEXT prefixo || 'o cliente ' || coalesce(v.pvcliparcod::text, '')
                    || ' não tem município de entrega cadastrado.';
    ELSIF d.uf_destino IS NULL THEN
        RETURN NEXT prefixo || 'o estado de destino do cliente ' || v.pvcliparcod
                    || ' não está cadastrado.';
    END IF;
    IF o.opnfcpr = 'S' AND NOT EXISTS (SELECT 1 FROM pvplpg WHERE pvplpgpvcod = v.pvcod) THEN
        SELECT coalesce((SELECT clippparc FROM clipp WHERE clippcliparcod = v.pvcliparcod
                                                       AND clippppcod = v.pvplpgcod),
                        (SELECT plpgcondicao FROM plpg WHERE plpgcod = v.pvplpgcod))
        INTO prazos;
        IF coalesce(trim(prazos), '') = '' THEN
            RETURN NEXT prefixo || 'o plano de pagamento ' || coalesce(v.pvplpgcod::text, '')
                        || ' não tem prazos cadastrados.';
        END IF;
    END IF;
    IF p_itens AND d.uf_destino IS NOT NULL THEN
        RETURN QUERY
        SELECT DISTINCT prefixo || t.erro
        FROM pvi i
        CROSS JOIN LATERAL f_fat_tributacao_item(p_empresa, v.pvopnfcod, i.pviprocod,
                                                 d.uf_empresa, d.uf_destino, d.contribuinte,
                                                 d.beneficio) t
        WHERE i.pvipvempparcod = p_empresa AND i.pvipvcod = p_pedido AND t.erro IS NOT NULL
          AND coalesce(CASE WHEN v.pvcarcod > 0 THEN i.pviqtdeatecar ELSE i.pviqtdeate END, 0) > 0;
    END IF;
END;
$$;
