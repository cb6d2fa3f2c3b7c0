-- Prices of a price book for an order: one row per product of the book (a preco row) and
-- sellable packaging (uvedispven 'S'). Arguments: book, representative, client, payment plan,
-- collection type, search text, row cap.
--   fprvltab       the book's price × the packaging's multiplier × (1 + its price difference %)
--                  (4 decimals), × the factor of the plan's price column (plpgpercfin of the
--                  first principal plan of that column; 1 without one or without a plan), 4
--                  decimals: the price the price grid's simulation shows in that column
--   fprpercdesctab, fprpercaumtab  the book's discount and increase %
--   fprpercdesc    the discount allowed: the client's special condition for the plan
--                  (clippdesc) when it has one, else the largest of the book's, the
--                  representative's category's (crdesc) and, when the client uses it, the
--                  client's own (cli_pv_desc)
--   fprpromcod, fprvlven  the promotion of f_candidatas_promocao (first by priority, then
--                  newest) and the price it gives: % off fprvltab or a fixed price; without one
--                  0 and fprvltab
--   fprmens        where the price came from (book, column, promotion, final price)
--   fprindicest    the ST of one unit at fprvlven over fprvlven; fprindiceipi the IPI rate
-- Company (stock row, tax rule): the session's (orvalek.empresa), else the book's.
-- Search text: NULL, '' or '%' every product; with '%' a LIKE, without an exact match, on the
-- code as text, the reference, any packaging's barcode or the description (upper case, without
-- accents). Row cap: applied when above 1 (rows by product and packaging code).
--   fprlpcod       the book asked for, then fprstp, the ST as a percentage of the price
--                  (fprindicest × 100), both last so that readers by position keep their columns
-- A NULL or unknown book, an unknown plan, no row. Written as plain SQL so that the planner
-- inlines it: a caller's condition on fprprocod/fprembcod reaches the indexes.
-- The five-argument form (book, representative, client, plan, collection type) is the same with
-- no search text and no cap.
-- f_sem_acento loads after this file: the bodies are checked at their first call.
SET check_function_bodies = off;

CREATE OR REPLACE FUNCTION f_preco_linhas(p_livro integer, p_rca integer, p_cliente integer,
                                          p_plano integer, p_tc integer, p_texto text)
RETURNS TABLE (fprprocod integer, fprembcod integer, fprvltab numeric,
               fprpercdesctab double precision, fprvlven numeric, fprpercdesc double precision,
               fprpercaumtab double precision, fprpromcod integer, fprmens text,
               fprindicest numeric, fprindiceipi numeric)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT pro.procod,
           u.uvecod,
           t.vltab,
           pc.precodesc,
           v.vlven,
           coalesce((SELECT coalesce(clippdesc, 0) FROM clipp
                     WHERE clippcliparcod = p_cliente AND clippppcod = p_plano),
                    greatest(coalesce(pc.precodesc, 0),
                             coalesce((SELECT crdesc FROM rca JOIN cr ON crcod = rcacrcod
                                       WHERE rcaparcod = p_rca), 0),
                             coalesce((SELECT cli_pv_desc FROM cli
                                       WHERE cliparcod = p_cliente AND cli_usa_juros_desc = 'S'),
                                      0))),
           pc.precoaum,
           v.promcod,
           -- where the book came from
           CASE
               WHEN (SELECT rcalpcod FROM rca WHERE rcaparcod = p_rca) = p_livro
               THEN 'Livro especial ' || lp.lpcod || ' - ' || lp.lpdes || ' obtido através do RCA '
                    || p_rca || ' - ' || coalesce((SELECT pardes FROM par WHERE parcod = p_rca), '')
               WHEN p_livro IN (SELECT clilplpcod FROM clilp
                                WHERE clilpcliparcod = p_cliente AND clilpempparcod = x.empresa
                                UNION ALL
                                SELECT clilpcod FROM cli WHERE cliparcod = p_cliente)
               THEN 'Livro ' || lp.lpcod || ' - ' || lp.lpdes || ' obtido através do Cliente '
                    || p_cliente || ' - '
                    || coalesce((SELECT pardes FROM par WHERE parcod = p_cliente), '')
               WHEN p_livro = (SELECT loclpcod FROM cli JOIN loc ON loccod = cliloccod
                               WHERE cliparcod = p_cliente)
               THEN 'Livro ' || lp.lpcod || ' - ' || lp.lpdes
                    || ' obtido através da Localidade ' || l.loccod || ' - ' || l.locdes
               ELSE 'Livro ' || lp.lpcod || ' - ' || lp.lpdes
           END || E'\r\n'
           || 'Preço obtido no livro: ' || translate(to_char(pc.precovlvendaatual, 'FM999,999,999,990.00'), ',.', '.,')
           || E'\r\n'
           || CASE WHEN p_plano IS NULL THEN ''
                   ELSE 'Coluna ' || coalesce(x.coluna::text, '') || ' obtida através do Plano '
                        || p_plano || ' - ' || coalesce(x.plano, '') || ' (fator '
                        || translate(to_char(x.fator, 'FM999,990.0000'), ',.', '.,') || ')' || E'\r\n'
              END
           || 'Multiplicador: ' || coalesce(u.uvemult, 1)
           || ' Perc. Dif. Embalagem: '
           || translate(to_char(coalesce(u.uvepercdifpreco, 0), 'FM999,990.00'), ',.', '.,')
           || E'\r\n'
           || 'Preço da coluna: ' || translate(to_char(t.vltab, 'FM999,999,999,990.00'), ',.', '.,')
           || E'\r\n'
           || CASE WHEN v.promcod > 0
                   THEN 'Promoção encontrada: ' || v.promcod || ' - ' || coalesce(pr.popdescricao, '')
                        || E'\r\n'
                        || CASE WHEN pr.pop_tipo = 0
                                THEN 'Perc. Desc. Promoção: '
                                     || translate(to_char(pr.valor_promo, 'FM999,990.00'), ',.', '.,')
                                ELSE 'Preço fixo da Promoção: '
                                     || translate(to_char(pr.valor_promo, 'FM999,999,999,990.00'), ',.', '.,')
                           END || E'\r\n'
                   ELSE ''
              END
           || 'Preço Final: ' || translate(to_char(v.vlven, 'FM999,999,999,990.00'), ',.', '.,'),
           CASE WHEN v.vlven > 0
                THEN coalesce((SELECT s.frrstvlst FROM f_calcula_st(x.empresa, p_livro, pro.procod, v.vlven) s), 0)
                     / v.vlven
                ELSE 0
           END,
           coalesce(e.estaliqipi, 0)::numeric / 100
    FROM lp
    CROSS JOIN LATERAL (
        SELECT coalesce(cast(nullif(current_setting('orvalek.empresa', true), '') AS integer),
                        lp.lpempparcod) AS empresa,
               (SELECT plpgcol FROM plpg WHERE plpgcod = p_plano) AS coluna,
               (SELECT plpgdes FROM plpg WHERE plpgcod = p_plano) AS plano,
               coalesce((SELECT CASE WHEN f.plpgpercfin > 0 THEN f.plpgpercfin ELSE 1 END
                         FROM plpg pl JOIN plpg f ON f.plpgtipo = 'P' AND f.plpgcol = pl.plpgcol
                         WHERE pl.plpgcod = p_plano
                         ORDER BY f.plpgcod LIMIT 1), 1)::numeric AS fator) x
    JOIN preco pc ON pc.precolpcod = lp.lpcod
    JOIN pro ON pro.procod = pc.precoprocod
    JOIN uve_base u ON u.uveprocod = pro.procod AND u.uvedispven = 'S'
    LEFT JOIN est e ON e.estempparcod = x.empresa AND e.estprocod = pro.procod
    LEFT JOIN loc l ON l.loccod = (SELECT cliloccod FROM cli WHERE cliparcod = p_cliente)
    CROSS JOIN LATERAL (
        SELECT round(round(pc.precovlvendaatual * coalesce(u.uvemult, 1)::numeric
                           * (1 + coalesce(u.uvepercdifpreco, 0)::numeric / 100), 4)
                     * x.fator, 4) AS vltab) t
    LEFT JOIN LATERAL (
        SELECT c.popcod, c.valor_promo, c.pop_tipo, c.popdescricao, c.popuvecod
        FROM f_candidatas_promocao(p_plano, p_cliente, p_rca, x.empresa, p_livro, p_tc) c
        WHERE c.popprocod = pro.procod
        ORDER BY c.popprioridade, c.popdtini DESC, c.popcod DESC
        LIMIT 1) pr ON true
    CROSS JOIN LATERAL (
        SELECT CASE WHEN pr.popcod > 0 AND (coalesce(pr.popuvecod, 0) = 0 OR pr.popuvecod = u.uvecod)
                    THEN pr.popcod ELSE 0 END AS promcod) a
    CROSS JOIN LATERAL (
        SELECT a.promcod,
               CASE WHEN a.promcod = 0 THEN t.vltab
                    WHEN pr.pop_tipo = 0 THEN round(t.vltab * (1 - pr.valor_promo / 100), 4)
                    ELSE pr.valor_promo
               END AS vlven) v
    WHERE lp.lpcod = p_livro
      AND pc.precovlvendaatual IS NOT NULL
      AND (p_plano IS NULL OR EXISTS (SELECT 1 FROM plpg WHERE plpgcod = p_plano))
      AND (p_texto IS NULL OR p_texto IN ('', '%')
           OR (strpos(p_texto, '%') > 0
               AND (pro.procod::text LIKE p_texto
                    OR upper(pro.proref) LIKE upper(f_sem_acento(p_texto))
                    OR upper(f_sem_acento(pro.prodes)) LIKE upper(f_sem_acento(p_texto))
                    OR EXISTS (SELECT 1 FROM uve_base b
                               WHERE b.uveprocod = pro.procod AND b.uvecodbar LIKE p_texto)))
           OR (strpos(p_texto, '%') = 0
               AND (pro.procod::text = p_texto
                    OR upper(pro.proref) = upper(f_sem_acento(p_texto))
                    OR upper(f_sem_acento(pro.prodes)) = upper(f_sem_acento(p_texto))
                    OR EXISTS (SELECT 1 FROM uve_base b
                               WHERE b.uveprocod = pro.procod AND b.uvecodbar = p_texto))))
$$;

-- The result type gained fprlpcod and fprstp: an older definition is dropped first.
DROP FUNCTION IF EXISTS f_preco(integer, integer, integer, integer, integer);
DROP FUNCTION IF EXISTS f_preco(integer, integer, integer, integer, integer, text, integer);

CREATE FUNCTION f_preco(p_livro integer, p_rca integer, p_cliente integer,
                        p_plano integer, p_tc integer, p_texto text, p_limite integer)
RETURNS TABLE (fprprocod integer, fprembcod integer, fprvltab numeric,
               fprpercdesctab double precision, fprvlven numeric, fprpercdesc double precision,
               fprpercaumtab double precision, fprpromcod integer, fprmens text,
               fprindicest numeric, fprindiceipi numeric, fprlpcod integer, fprstp numeric)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT l.*, p_livro, l.fprindicest * 100
    FROM f_preco_linhas(p_livro, p_rca, p_cliente, p_plano, p_tc, p_texto) l
    WHERE coalesce(p_limite, 0) <= 1
    UNION ALL
    (SELECT l.*, p_livro, l.fprindicest * 100
     FROM f_preco_linhas(p_livro, p_rca, p_cliente, p_plano, p_tc, p_texto) l
     WHERE p_limite > 1
     ORDER BY 1, 2
     LIMIT p_limite)
$$;

CREATE FUNCTION f_preco(p_livro integer, p_rca integer, p_cliente integer,
                        p_plano integer, p_tc integer)
RETURNS TABLE (fprprocod integer, fprembcod integer, fprvltab numeric,
               fprpercdesctab double precision, fprvlven numeric, fprpercdesc double precision,
               fprpercaumtab double precision, fprpromcod integer, fprmens text,
               fprindicest numeric, fprindiceipi numeric, fprlpcod integer, fprstp numeric)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT * FROM f_preco(p_livro, p_rca, p_cliente, p_plano, p_tc, NULL::text, NULL::integer)
$$;

RESET check_function_bodies;
