-- The reserved quantity of each listed product in a company, in stock units (x pviuvemult), by
-- the rule of f_tratar_reserva: a line of an order being typed ("DIGITANDO", unless deleted or
-- invoiced) holds pviqtderes; a line of any other order holds pviqtdeate while the order's
-- status is AA, AB, MP, MT or FN and its operation's status is not "C"; an open production order
-- (op "AA" or "SP") its baskets still to produce times the item's quantity per basket (through
-- the partial index of the items of open orders by product, opimp_aberto_produto_idx); 0 where
-- none. One row
-- per distinct product. Plain SQL, so the planner folds it into the statement that joins it:
-- driven by the products (each one's open lines through the partial index of the lines of
-- orders neither billed nor deleted, pvi_aberto_produto_idx, each line's order by its key),
-- never a scan of the company's orders nor of the lines a product had in orders long billed, nor
-- of the items of production orders long produced or voided.
-- Writes nothing and locks nothing: the caller holds the stock rows' locks.
CREATE OR REPLACE FUNCTION f_reserva_produtos(p_empresa integer, p_produtos integer[])
RETURNS TABLE (procod integer, qtde double precision)
LANGUAGE sql STABLE
AS $$
    SELECT pr.procod,
           coalesce(sum(CASE WHEN p.pvsit = 'DIGITANDO'
                             THEN CASE WHEN coalesce(p.pvsta, '') NOT IN ('EX', 'FT')
                                       THEN coalesce(i.pviqtderes, 0) ELSE 0 END
                             WHEN p.pvsta IN ('AA', 'AB', 'MP', 'MT', 'FN')
                                  AND coalesce(o.opnfsta, '') <> 'C'
                             THEN coalesce(i.pviqtdeate, 0)
                             ELSE 0 END * coalesce(i.pviuvemult, 1)), 0)
           + coalesce((SELECT sum(greatest(coalesce(oi.opiqtde, 0) - coalesce(oi.opiqtdeate, 0)
                                - coalesce(oi.opiqtdeperda, 0), 0)
                                  * coalesce(m.opimpqtde, 0))
                       FROM opimp m
                       JOIN opi oi ON oi.opiopcod = m.opimpopiopcod
                                  AND oi.opiprocod = m.opimpopiprocod
                       JOIN op o2 ON o2.opcod = oi.opiopcod
                       WHERE m.opimpprocod = pr.procod AND m.opimpopaberto
                         AND o2.opempparcod = p_empresa AND o2.opsta IN ('AA', 'SP')), 0)
    FROM (SELECT DISTINCT unnest(p_produtos) AS procod) pr
    LEFT JOIN pvi i ON i.pviprocod = pr.procod AND i.pvipvempparcod = p_empresa
                   AND i.pvipvaberto
    LEFT JOIN pv p ON p.pvempparcod = i.pvipvempparcod AND p.pvcod = i.pvipvcod
    LEFT JOIN opnf o ON o.opnfcod = p.pvopnfcod
    GROUP BY pr.procod
$$;
