-- The promotions (whole rows) valid today whose conditions other than the product's match.
CREATE OR REPLACE FUNCTION f_promocoes_validas(p_plano integer, p_cliente integer, p_rca integer,
                                               p_empresa integer, p_livro integer, p_tc integer)
RETURNS SETOF promocao
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT p.*
    FROM promocao p
    WHERE p.promsta = 'A'
      AND current_date BETWEEN p.promdtini AND p.promdtfim
      AND coalesce(p.prompvcod, 0) = 0
      AND (coalesce(p.promempparcod, 0) = 0 OR p.promempparcod = p_empresa)
      AND (coalesce(p.promlivrocod, 0) = 0 OR p.promlivrocod = p_livro)
      AND (coalesce(p.promrcaparcod, 0) = 0 OR p.promrcaparcod = p_rca)
      AND (coalesce(p.promcliparcod, 0) = 0 OR p.promcliparcod = p_cliente)
      AND (coalesce(p.promplpgcod, 0) = 0 OR p.promplpgcod = p_plano)
      AND (coalesce(p.promtccod, 0) = 0 OR p.promtccod = p_tc)
      AND (coalesce(p.promloccod, 0) = 0
           OR p.promloccod = (SELECT cliloccod FROM cli WHERE cliparcod = p_cliente))
      AND (coalesce(p.promracod, 0) = 0
           OR p.promracod = (SELECT cliracod FROM cli WHERE cliparcod = p_cliente))
      AND (coalesce(p.promgrupoclicod, 0) = 0
           OR p.promgrupoclicod = (SELECT cli_cg_codigo FROM cli WHERE cliparcod = p_cliente))
      AND (coalesce(p.promsupparcod, 0) = 0
           OR p.promsupparcod = (SELECT rcasupparcod FROM rca WHERE rcaparcod = p_rca))
$$;

-- Every promotion that reaches each product for a payment plan, client, representative,
-- company, price book and collection type: active ("A"), today within its dates, each condition
-- column matched where set (NULL or 0: no condition; a condition on a value not given never
-- matches), value above 0, not made for one order. Rows per product and promotion with the
-- priority of the match: 1 the product itself (an item of a promotion by product, or a general
-- one naming the product), 2 its classification (department, section, category, subcategory),
-- 3 every product. pop_tipo 0: valor_promo is a percentage off; 1: a fixed price.
-- popuvecod is the packaging an item names (0 or NULL: any). Read by f_retorna_left_join_promocao
-- and f_preco, which take the first row per product by priority, then the newest start.
CREATE OR REPLACE FUNCTION f_candidatas_promocao(p_plano integer, p_cliente integer,
                                                 p_rca integer, p_empresa integer,
                                                 p_livro integer, p_tc integer)
RETURNS TABLE (popprocod integer, popcod integer, popprioridade integer, valor_promo numeric,
               popdescricao varchar(254), pop_tipo integer, popuvecod integer, popdtini date)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT pro.procod, p.promcod, 1, i.promivalor::numeric, p.promdes::varchar(254),
           CASE WHEN p.promtipovalor = 'F' THEN 1 ELSE 0 END, i.promiuvecod, p.promdtini
    FROM f_promocoes_validas(p_plano, p_cliente, p_rca, p_empresa, p_livro, p_tc) p
    JOIN promocaoi i ON i.promipromcod = p.promcod
    JOIN pro ON pro.procod = i.promiprocod
    WHERE p.promtipo = 'P'
      AND i.promivalor > 0
      AND (coalesce(p.promprocod, 0) = 0 OR p.promprocod = pro.procod)
      AND (coalesce(p.promdeppcod, 0) = 0 OR p.promdeppcod = pro.prodeppcod)
      AND (coalesce(p.promsecpcod, 0) = 0 OR p.promsecpcod = pro.prosecpcod)
      AND (coalesce(p.promcatcod, 0) = 0 OR p.promcatcod = pro.procatcod)
      AND (coalesce(p.promscatcod, 0) = 0 OR p.promscatcod = pro.proscatcod)
    UNION ALL
    SELECT pro.procod, p.promcod,
           CASE WHEN coalesce(p.promprocod, 0) > 0 THEN 1
                WHEN coalesce(p.promdeppcod, 0) > 0 OR coalesce(p.promsecpcod, 0) > 0
                  OR coalesce(p.promcatcod, 0) > 0 OR coalesce(p.promscatcod, 0) > 0 THEN 2
                ELSE 3 END,
           p.promvalor::numeric, p.promdes::varchar(254),
           CASE WHEN p.promtipovalor = 'F' THEN 1 ELSE 0 END, NULL::integer, p.promdtini
    FROM f_promocoes_validas(p_plano, p_cliente, p_rca, p_empresa, p_livro, p_tc) p
    JOIN pro ON coalesce(p.promprocod, 0) = 0 OR p.promprocod = pro.procod
    WHERE p.promtipo = 'G'
      AND p.promvalor > 0
      AND (coalesce(p.promdeppcod, 0) = 0 OR p.promdeppcod = pro.prodeppcod)
      AND (coalesce(p.promsecpcod, 0) = 0 OR p.promsecpcod = pro.prosecpcod)
      AND (coalesce(p.promcatcod, 0) = 0 OR p.promcatcod = pro.procatcod)
      AND (coalesce(p.promscatcod, 0) = 0 OR p.promscatcod = pro.proscatcod)
$$;
