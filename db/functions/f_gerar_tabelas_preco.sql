-- The channel price tables: read-only views over preco and uve_base, one row per price book,
-- product and sellable packaging (uvedispven 'S'), keyed by tp_cl_lpcod, tp_cl_procod and
-- tp_cl_ssegcod (= uvecod), with one column tp_cl_<clpcod> per price column (clp row). A column
-- holds the packaging's price in that column, the figure f_preco answers as fprvltab for a plan
-- of the column: round(precovlvendaatual × uvemult × (1 + uvepercdifpreco / 100), 4) × the
-- factor of the column (plpgpercfin of its first principal plan by lowest code when above 0,
-- else 1; 1 without such a plan), 4 decimals. The views tp_tl (telemarketing), tp_bl (counter),
-- tp_fv (force sales) and tp_av hold the same prices (the book has one price per product); the
-- "_ncontr" twin of each adds the book's precopercncontr % (clients that are not ICMS
-- contributors), 4 decimals.
--
-- The views are dropped and created again: run at load (db/views/04_products.sql) and by the
-- statement trigger on clp whenever a column is added, removed or renumbered. Nothing of ours
-- depends on these views, so they can be dropped; a view of a user built over them makes the
-- drop fail, which rolls the change to clp back rather than leaving stale columns.
CREATE OR REPLACE FUNCTION f_gerar_tabelas_preco()
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_canal text;
    v_sufixo text;
    v_colunas text := '';
    v_colunas_ncontr text := '';
    v_col integer;
BEGIN
    FOR v_col IN SELECT clpcod FROM clp ORDER BY clpcod LOOP
        v_colunas := v_colunas || format(
            ', round(t.vltab * coalesce((SELECT CASE WHEN f.plpgpercfin > 0 THEN f.plpgpercfin '
            'ELSE 1 END FROM plpg f WHERE f.plpgtipo = %L AND f.plpgcol = %s '
            'ORDER BY f.plpgcod LIMIT 1), 1)::numeric, 4) AS %I',
            'P', v_col, 'tp_cl_' || v_col);
        v_colunas_ncontr := v_colunas_ncontr || format(
            ', round(round(t.vltab * coalesce((SELECT CASE WHEN f.plpgpercfin > 0 THEN f.plpgpercfin '
            'ELSE 1 END FROM plpg f WHERE f.plpgtipo = %L AND f.plpgcol = %s '
            'ORDER BY f.plpgcod LIMIT 1), 1)::numeric, 4) '
            '* (1 + coalesce(pc.precopercncontr, 0)::numeric / 100), 4) AS %I',
            'P', v_col, 'tp_cl_' || v_col);
    END LOOP;

    FOREACH v_canal IN ARRAY ARRAY['tl', 'bl', 'fv', 'av'] LOOP
        FOREACH v_sufixo IN ARRAY ARRAY['', '_ncontr'] LOOP
            EXECUTE format('DROP VIEW IF EXISTS %I', 'tp_' || v_canal || v_sufixo);
            EXECUTE format(
                'CREATE VIEW %I AS SELECT pc.precolpcod AS tp_cl_lpcod, '
                'pc.precoprocod AS tp_cl_procod, u.uvecod AS tp_cl_ssegcod%s '
                'FROM preco pc '
                'JOIN uve_base u ON u.uveprocod = pc.precoprocod AND u.uvedispven = %L '
                'CROSS JOIN LATERAL (SELECT round(pc.precovlvendaatual '
                '* coalesce(u.uvemult, 1)::numeric '
                '* (1 + coalesce(u.uvepercdifpreco, 0)::numeric / 100), 4) AS vltab) t',
                'tp_' || v_canal || v_sufixo,
                CASE WHEN v_sufixo = '' THEN v_colunas ELSE v_colunas_ncontr END,
                'S');
        END LOOP;
    END LOOP;
END;
$$;

-- Statement trigger of clp: the channel tables follow the columns at once.
CREATE OR REPLACE FUNCTION f_clp_tabelas_preco()
RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
    PERFORM f_gerar_tabelas_preco();
    RETURN NULL;
END;
$$;
