-- The promotion that applies to each product for a sales channel, payment plan, client,
-- representative and company; callers give the column list
-- (popprocod integer, popcod integer, popprioridade integer, valor_promo numeric,
--  popdescricao varchar(254), pop_tipo integer). One row per product: of the promotions of
-- f_candidatas_promocao (price book: the client's in the company; no collection type, so a
-- promotion limited to one never applies here), the most specific (popprioridade 1 product,
-- 2 classification, 3 general), then the newest start, then the highest code. No promotion
-- depends on the channel.
CREATE OR REPLACE FUNCTION f_retorna_left_join_promocao(p_canal text, p_plano integer, p_cliente integer,
                                                        p_rca integer, p_empresa integer)
RETURNS SETOF record
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT DISTINCT ON (c.popprocod)
           c.popprocod, c.popcod, c.popprioridade, c.valor_promo, c.popdescricao, c.pop_tipo
    FROM f_candidatas_promocao(p_plano, p_cliente, p_rca, p_empresa,
                               f_livro_do_cliente(p_cliente, p_empresa), NULL) c
    ORDER BY c.popprocod, c.popprioridade, c.popdtini DESC, c.popcod DESC
$$;
