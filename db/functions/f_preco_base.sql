-- Base prices of every price book: one row per book, product and sellable packaging
-- (uvedispven 'S') of a price row whose current sale price is set.
--   fprbaselpcod, fprbaseprocod  the book and the product (preco)
--   fprbaseembcod                the packaging (uvecod)
--   fprbasevl1                   the packaging's price in price column 1: the book's price ×
--                                uvemult × (1 + uvepercdifpreco / 100) to 4 decimals, × the
--                                factor of column 1 (plpgpercfin of its first principal plan by
--                                lowest code when above 0, else 1; 1 without such a plan), to 4
--                                decimals — f_preco's fprvltab for a plan of column 1
-- Written as plain SQL so that the planner inlines it: a caller's condition on the book, the
-- product or the packaging reaches the indexes of preco and uve_base.
CREATE OR REPLACE FUNCTION f_preco_base()
RETURNS TABLE (fprbaselpcod integer, fprbaseprocod integer, fprbaseembcod integer,
               fprbasevl1 numeric)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT pc.precolpcod,
           pc.precoprocod,
           u.uvecod,
           round(round(pc.precovlvendaatual * coalesce(u.uvemult, 1)::numeric
                       * (1 + coalesce(u.uvepercdifpreco, 0)::numeric / 100), 4)
                 * x.fator, 4)
    FROM preco pc
    JOIN uve_base u ON u.uveprocod = pc.precoprocod AND u.uvedispven = 'S'
    CROSS JOIN (
        SELECT coalesce((SELECT CASE WHEN f.plpgpercfin > 0 THEN f.plpgpercfin ELSE 1 END
                         FROM plpg f
                         WHERE f.plpgtipo = 'P' AND f.plpgcol = 1
                         ORDER BY f.plpgcod LIMIT 1), 1)::numeric AS fator) x
    WHERE pc.precovlvendaatual IS NOT NULL
$$;
