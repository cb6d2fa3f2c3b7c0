-- Recomputes the reserved quantity est.estqtderes of a company's stock rows from the orders,
-- in stock units (x pviuvemult): what is saved holds stock, what is being typed does not. A line
-- of an order being typed ("DIGITANDO", unless deleted or invoiced) holds pviqtderes, what it held
-- when the order's alteration began (nothing for a line typed since, nor for an order never
-- saved); a line of any other order holds its attended quantity pviqtdeate while the order's
-- status is AA, AB, MP, MT or FN and its operation's status is not "C"; an open production order
-- of the company (op "AA" or "SP") holds, for each item of each basket, the baskets still to
-- produce (opiqtde - opiqtdeate - opiqtdeperda: neither the produced nor the lost batches; NULL as
-- 0, never below 0) times the item's quantity per basket (opimpqtde); 0 where none. The stock
-- rows are locked first, in ascending product order (the lock every writer of estqtderes takes),
-- so that a relative update in progress is waited for and not overwritten. Only rows whose value
-- changes are written. Returns the number of rows written. With a product list the work is driven
-- by the products (f_reserva_produtos, the same rule), never a scan of the company's orders.
-- Either way only the lines of orders neither billed nor deleted are read (pvi.pvipvaberto and
-- its partial index), and only the items of open production orders (opimp.opimpopaberto): a
-- billed or deleted order, a produced or voided production order, holds nothing by the rule
-- above.
CREATE OR REPLACE FUNCTION f_tratar_reserva(p_empresa integer, p_produtos integer[])
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    n integer;
BEGIN
    IF p_empresa IS NULL THEN
        RAISE EXCEPTION 'Informe a empresa para recalcular a reserva de estoque.'
            USING ERRCODE = 'null_value_not_allowed';
    END IF;
    SET LOCAL lock_timeout = '60s';
    IF p_produtos IS NULL THEN
        PERFORM 1 FROM est WHERE estempparcod = p_empresa ORDER BY estprocod FOR UPDATE;
        WITH reserva AS (
            SELECT i.pviprocod AS procod,
                   sum(CASE WHEN p.pvsit = 'DIGITANDO' THEN coalesce(i.pviqtderes, 0)
                            ELSE coalesce(i.pviqtdeate, 0) END * coalesce(i.pviuvemult, 1)) AS qtde
            FROM pvi i
            JOIN pv p ON p.pvempparcod = i.pvipvempparcod AND p.pvcod = i.pvipvcod
            LEFT JOIN opnf o ON o.opnfcod = p.pvopnfcod
            WHERE i.pvipvempparcod = p_empresa AND i.pvipvaberto
              AND CASE WHEN p.pvsit = 'DIGITANDO' THEN coalesce(p.pvsta, '') NOT IN ('EX', 'FT')
                       ELSE p.pvsta IN ('AA', 'AB', 'MP', 'MT', 'FN')
                            AND coalesce(o.opnfsta, '') <> 'C' END
            GROUP BY i.pviprocod
            UNION ALL
            SELECT m.opimpprocod,
                   sum(greatest(coalesce(oi.opiqtde, 0) - coalesce(oi.opiqtdeate, 0)
                                - coalesce(oi.opiqtdeperda, 0), 0)
                       * coalesce(m.opimpqtde, 0))
            FROM op o2
            JOIN opi oi ON oi.opiopcod = o2.opcod
            JOIN opimp m ON m.opimpopiopcod = oi.opiopcod AND m.opimpopiprocod = oi.opiprocod
            WHERE o2.opempparcod = p_empresa AND o2.opsta IN ('AA', 'SP') AND m.opimpopaberto
            GROUP BY m.opimpprocod
        ), total AS (
            SELECT procod, sum(qtde) AS qtde FROM reserva GROUP BY procod
        )
        UPDATE est e SET estqtderes = coalesce(r.qtde, 0)
        FROM est e2
        LEFT JOIN total r ON r.procod = e2.estprocod
        WHERE e2.estempparcod = e.estempparcod AND e2.estprocod = e.estprocod
          AND e.estempparcod = p_empresa
          AND e.estqtderes IS DISTINCT FROM coalesce(r.qtde, 0);
    ELSE
        PERFORM 1 FROM est WHERE estempparcod = p_empresa AND estprocod = ANY (p_produtos)
        ORDER BY estprocod FOR UPDATE;
        UPDATE est e SET estqtderes = r.qtde
        FROM f_reserva_produtos(p_empresa, p_produtos) r
        WHERE e.estempparcod = p_empresa AND e.estprocod = r.procod
          AND e.estqtderes IS DISTINCT FROM r.qtde;
    END IF;
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END;
$$;

-- The one-argument form as billing calls it: when the transaction's billing calls have recorded
-- the products they touched ("f_realizar_faturamento", setting orvalek.faturamento_produtos),
-- the record is emptied and nothing is recomputed: billing recomputed those products itself,
-- under their stock-row locks, which it keeps to the end of the transaction, so no other
-- writer's change can reach them in between and a second recount would find the same values.
-- Otherwise the whole company's reservation.
CREATE OR REPLACE FUNCTION f_tratar_reserva(p_empresa integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    IF nullif(current_setting('orvalek.faturamento_produtos', true), '') IS NOT NULL THEN
        PERFORM set_config('orvalek.faturamento_produtos', '', true);
        RETURN 0;
    END IF;
    RETURN f_tratar_reserva(p_empresa, NULL::integer[]);
END;
$$;
