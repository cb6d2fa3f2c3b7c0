-- The figures of one price column for a book, as the channel price tables hold them
-- (f_gerar_tabelas_preco: its tp_cl_<column>, and its "_ncontr" twin's), with the column a value
-- instead of a column name: one row per product of the book and sellable packaging, none when
-- the column has no clp row. The expressions are the generator's; a test compares the two for
-- every column. With them, what the order price rules read beside the column's figure: the book's
-- sale price and availability (tabelas_preco's tp_preco_venda and tp_disp) and the packaging's
-- multiplier and promotion difference.
--
-- Plain SQL that the planner inlines into the calling statement: the column's factor and the
-- column check then run once per statement, where a join over every column would read the factor
-- again for each line. A statement that reads the client's plan column and book in the same query
-- passes them here and prices its lines in one round trip.
CREATE OR REPLACE FUNCTION f_tp_precos_coluna(p_livro integer, p_coluna integer)
RETURNS TABLE (tp_cl_procod integer, tp_cl_ssegcod integer, tp_cl_preco numeric,
               tp_cl_preco_ncontr numeric, tp_cl_preco_venda numeric, tp_cl_disp varchar,
               tp_cl_uvemult double precision, tp_cl_uvepercdifvv double precision)
LANGUAGE sql STABLE
AS $$
SELECT pc.precoprocod,
       u.uvecod,
       round(t.vltab * k.fator, 4),
       round(round(t.vltab * k.fator, 4)
             * (1 + coalesce(pc.precopercncontr, 0)::numeric / 100), 4),
       pc.precovlvendaatual,
       pc.precodisp,
       u.uvemult,
       u.uvepercdifvv
FROM preco pc
JOIN uve_base u ON u.uveprocod = pc.precoprocod AND u.uvedispven = 'S'
CROSS JOIN LATERAL (SELECT round(pc.precovlvendaatual * coalesce(u.uvemult, 1)::numeric
                                 * (1 + coalesce(u.uvepercdifpreco, 0)::numeric / 100), 4)
                           AS vltab) t
CROSS JOIN (SELECT coalesce((SELECT CASE WHEN f.plpgpercfin > 0 THEN f.plpgpercfin ELSE 1 END
                             FROM plpg f
                             WHERE f.plpgtipo = 'P' AND f.plpgcol = p_coluna
                             ORDER BY f.plpgcod LIMIT 1), 1)::numeric AS fator) k
WHERE pc.precolpcod = p_livro
  AND EXISTS (SELECT 1 FROM clp WHERE clpcod = p_coluna)
$$;
