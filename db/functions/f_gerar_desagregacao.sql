-- Disaggregates an entry invoice into the cut products of its items (procorte): under the
-- invoice's row lock, refused when the invoice does not exist or was already disaggregated
-- (nfdesaghorario set); then the stock rows of every product it moves are locked in ascending
-- product order, and for every item whose product is a principal of procorte one exit of the
-- item's quantity (in its packaging) and one entry per cut of the item's base quantity ×
-- procortepercdesag / 100 (base units, two decimals) go through f_insert_estmv with the
-- operation's stock status, the invoice's code as document, its partner and operation. Each
-- cut's stock row takes the item's unit purchase and real costs (nficustocompra, nficustoreal)
-- where the item has them. nfdesaghorario is stamped with the server's moment. Returns the
-- number of entries written.
CREATE OR REPLACE FUNCTION f_gerar_desagregacao(p_nfcod integer, p_usuario integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    n nf%ROWTYPE;
    sta text;
    item record;
    corte record;
    produtos integer[];
    total integer := 0;
    origem constant text := 'DESAGREGAÇÃO [v15.07.23.01]';
    historico constant text := 'DESAGREGACAO DE NOTA FISCAL';
BEGIN
    SELECT * INTO n FROM nf WHERE nfcod = p_nfcod FOR UPDATE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Nota fiscal não encontrada: %.', coalesce(p_nfcod::text, '')
            USING ERRCODE = 'no_data_found';
    END IF;
    IF n.nfdesaghorario IS NOT NULL THEN
        RAISE EXCEPTION 'A nota fiscal % já foi desagregada em %.', n.nfnum,
            to_char(n.nfdesaghorario, 'DD/MM/YYYY HH24:MI') USING ERRCODE = 'check_violation';
    END IF;
    SELECT o.opnfsta INTO sta FROM opnf o WHERE o.opnfcod = n.nfopnfcod;
    SELECT array_agg(DISTINCT p ORDER BY p) INTO produtos
    FROM (SELECT i.nfiprocod AS p FROM nfi i
          WHERE i.nfinfcod = p_nfcod
            AND EXISTS (SELECT 1 FROM procorte c WHERE c.procorteprincprocod = i.nfiprocod)
          UNION
          SELECT c.procorteitemprocod FROM nfi i
          JOIN procorte c ON c.procorteprincprocod = i.nfiprocod
          WHERE i.nfinfcod = p_nfcod) t;
    PERFORM f_estoque_travar_produtos(n.nfempparcod, coalesce(produtos, '{}'), '');
    FOR item IN
        SELECT i.nfiprocod, i.nfiuvecod, i.nfiuvedes, i.nfiuveun, coalesce(i.nfiuvemult, 1) AS mult,
               coalesce(i.nfiqtde, 0) AS qtde, i.nficustocompra, i.nficustoreal
        FROM nfi i
        WHERE i.nfinfcod = p_nfcod
          AND EXISTS (SELECT 1 FROM procorte c WHERE c.procorteprincprocod = i.nfiprocod)
        ORDER BY i.nfiseq
    LOOP
        PERFORM f_insert_estmv(n.nfempparcod, item.nfiprocod, item.nfiuvecod, item.nfiuvedes,
                               item.nfiuveun, item.mult::numeric, 'S', sta, item.qtde::numeric,
                               origem, historico, p_nfcod, p_usuario, n.nfparcod, n.nfopnfcod,
                               'DESAGREGACAO');
        FOR corte IN
            SELECT c.procorteitemprocod AS procod, coalesce(c.procortepercdesag, 0) AS perc,
                   u.uvecod, u.uvedes, u.uveun
            FROM procorte c
            LEFT JOIN LATERAL (SELECT b.uvecod, b.uvedes, b.uveun FROM uve_base b
                               WHERE b.uveprocod = c.procorteitemprocod
                               ORDER BY (b.uvemult = 1) DESC, b.uvecod LIMIT 1) u ON true
            WHERE c.procorteprincprocod = item.nfiprocod
            ORDER BY c.procorteitemprocod
        LOOP
            PERFORM f_insert_estmv(n.nfempparcod, corte.procod, corte.uvecod, corte.uvedes,
                                   corte.uveun, 1::numeric, 'E', sta,
                                   round((item.qtde * item.mult * corte.perc / 100)::numeric, 2),
                                   origem, historico, p_nfcod, p_usuario, n.nfparcod,
                                   n.nfopnfcod, 'DESAGREGACAO');
            UPDATE est SET estcustocompra = coalesce(item.nficustocompra, estcustocompra),
                           estcustoreal = coalesce(item.nficustoreal, estcustoreal)
            WHERE estempparcod = n.nfempparcod AND estprocod = corte.procod
              AND (item.nficustocompra IS NOT NULL OR item.nficustoreal IS NOT NULL);
            total := total + 1;
        END LOOP;
    END LOOP;
    UPDATE nf SET nfdesaghorario = now() WHERE nfcod = p_nfcod;
    RETURN total;
END;
$$;
