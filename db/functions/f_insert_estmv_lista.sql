-- A document's stock movements in one call: the same rows and stock as calling f_insert_estmv
-- (sixteen arguments) once per element of the arrays, in their order — company, product,
-- packaging code, description, unit, multiplier and quantity per movement; nature, status,
-- origin, history, document, user, partner, operation and kind shared. The stock rows of the
-- products are locked in company and product order (a product without a stock row in its
-- company refuses, as f_estoque_travar does), each row is written once with every movement of
-- its product, and each estmv row (written in the arrays' order) records the balance before it:
-- the stock row's value followed by the movements before it, added one by one in double
-- precision as the one-by-one calls would store them. Returns the number of movements.
CREATE OR REPLACE FUNCTION f_insert_estmv_lista(p_empresas integer[], p_produtos integer[],
                                                p_uvecods integer[], p_uvedeses text[],
                                                p_uveuns text[], p_uvemults numeric[],
                                                p_natureza text, p_status text,
                                                p_qtdes numeric[], p_origem text,
                                                p_historico text, p_documento integer,
                                                p_usuario integer, p_parceiro integer,
                                                p_opnfcod integer, p_tipo text)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    sinal integer := f_estoque_sinal(p_natureza);
    sta text := f_estoque_status(p_status);
    falta record;
    travadas integer;
BEGIN
    -- the stock rows in one statement; when fewer than the products, the first product without
    -- one refuses with f_estoque_travar's text
    PERFORM 1 FROM est e
    WHERE (e.estempparcod, e.estprocod) IN (SELECT x.e, x.p
                                            FROM unnest(p_empresas, p_produtos) AS x(e, p))
    ORDER BY e.estempparcod, e.estprocod
    FOR UPDATE;
    GET DIAGNOSTICS travadas = ROW_COUNT;
    IF travadas < (SELECT count(*) FROM (SELECT DISTINCT x.e, x.p
                                         FROM unnest(p_empresas, p_produtos) AS x(e, p)) d) THEN
        SELECT x.e, x.p INTO falta
        FROM unnest(p_empresas, p_produtos) AS x(e, p)
        WHERE NOT EXISTS (SELECT 1 FROM est e WHERE e.estempparcod = x.e AND e.estprocod = x.p)
        ORDER BY x.e, x.p
        LIMIT 1;
        RAISE EXCEPTION 'O produto % não tem estoque cadastrado na empresa %.',
            coalesce(falta.p::text, ''), coalesce(falta.e::text, '')
            USING ERRCODE = 'no_data_found';
    END IF;
    WITH movimento AS MATERIALIZED (
        SELECT x.ordem, x.empresa, x.produto, x.uvecod, x.uvedes, x.uveun, x.mult, x.qtde,
               (coalesce(x.qtde, 0) * coalesce(x.mult, 1) * sinal)::double precision AS base
        FROM unnest(p_empresas, p_produtos, p_uvecods, p_uvedeses, p_uveuns, p_uvemults,
                    p_qtdes) WITH ORDINALITY
             AS x(empresa, produto, uvecod, uvedes, uveun, mult, qtde, ordem)
    ), serie AS (
        -- per product its stock row's values (order 0), then its movements' quantities
        SELECT e.estempparcod AS empresa, e.estprocod AS produto, 0::bigint AS ordem,
               coalesce(e.estqtde, 0) AS g, coalesce(e.estqtdecont, 0) AS c
        FROM est e
        WHERE (e.estempparcod, e.estprocod) IN (SELECT m.empresa, m.produto FROM movimento m)
        UNION ALL
        SELECT m.empresa, m.produto, m.ordem, m.base, m.base FROM movimento m
    ), corrida AS (
        -- the running sums, added in order one by one: the values after each movement
        SELECT s.empresa, s.produto, s.ordem,
               sum(s.g) OVER w AS g_depois, sum(s.c) OVER w AS c_depois
        FROM serie s
        WINDOW w AS (PARTITION BY s.empresa, s.produto ORDER BY s.ordem)
    ), saldo AS (
        -- and before it (the value after the one before)
        SELECT r.*, lag(r.g_depois) OVER w AS g_antes, lag(r.c_depois) OVER w AS c_antes
        FROM corrida r
        WINDOW w AS (PARTITION BY r.empresa, r.produto ORDER BY r.ordem)
    ), gravados AS (
        INSERT INTO estmv (estmvempparcod, estmvprocod, estmvcadhorario, estmvcadusuparcod,
                           estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod,
                           estmvuvecod, estmvuvedes, estmvuveun, estmvuvemult, estmvqtde,
                           estmvestqtde, estmvrotina, estmvhistorico, estmvtipo)
        SELECT m.empresa, m.produto, now(), p_usuario, CASE WHEN sinal > 0 THEN 'E' ELSE 'S' END,
               sta, p_documento, p_opnfcod, p_parceiro, m.uvecod, left(m.uvedes, 60),
               left(m.uveun, 10), coalesce(m.mult, 1), m.qtde,
               CASE WHEN sta = 'C' THEN s.c_antes ELSE s.g_antes END,
               left(p_origem, 100), p_historico, left(p_tipo, 60)
        FROM movimento m
        JOIN saldo s ON s.empresa = m.empresa AND s.produto = m.produto AND s.ordem = m.ordem
        ORDER BY m.ordem
    )
    UPDATE est e
    SET estqtde = CASE WHEN sta <> 'C' THEN f.g_depois ELSE e.estqtde END,
        estqtdecont = CASE WHEN sta <> 'G' THEN f.c_depois ELSE e.estqtdecont END
    FROM (SELECT DISTINCT ON (s.empresa, s.produto) s.empresa, s.produto, s.g_depois, s.c_depois
          FROM saldo s
          ORDER BY s.empresa, s.produto, s.ordem DESC) f
    WHERE e.estempparcod = f.empresa AND e.estprocod = f.produto;
    RETURN coalesce(cardinality(p_produtos), 0);
END;
$$;
