-- Recomputes the reserved quantity est.estqtderes of a company's stock rows from its reserving
-- orders: the attended quantity in stock units (pviqtdeate x pviuvemult) of every line of an
-- order with status AA, AB, MP, MT or FN, or being typed ("DIGITANDO", unless deleted or invoiced), whose operation's status is not "C";
-- 0 where none. The stock rows are locked first, in ascending product order (the lock every
-- writer of estqtderes takes), so that a relative update in progress is waited for and not
-- overwritten. Only rows whose value changes are written. Returns the number of rows written.
-- Its statements are planned for the products of each call, and the order lines are read by
-- product first (a plan kept for "all products or these", or one starting from the orders,
-- reads every order line of the company to recompute a few products).
CREATE OR REPLACE FUNCTION f_tratar_reserva(p_empresa integer, p_produtos integer[])
RETURNS integer
LANGUAGE plpgsql
SET plan_cache_mode = force_custom_plan
AS $$
DECLARE
    n integer;
BEGIN
    IF p_empresa IS NULL THEN
        RAISE EXCEPTION 'Informe a empresa para recalcular a reserva de estoque.'
            USING ERRCODE = 'null_value_not_allowed';
    END IF;
    SET LOCAL lock_timeout = '60s';
    PERFORM 1 FROM est
    WHERE estempparcod = p_empresa AND (p_produtos IS NULL OR estprocod = ANY (p_produtos))
    ORDER BY estprocod
    FOR UPDATE;
    WITH linhas AS MATERIALIZED (
        SELECT i.pvipvcod, i.pviprocod,
               coalesce(i.pviqtdeate, 0) * coalesce(i.pviuvemult, 1) AS qtde
        FROM pvi i
        WHERE i.pvipvempparcod = p_empresa
          AND (p_produtos IS NULL OR i.pviprocod = ANY (p_produtos))
    ), reserva AS (
        SELECT i.pviprocod AS procod, sum(i.qtde) AS qtde
        FROM linhas i
        JOIN pv p ON p.pvempparcod = p_empresa AND p.pvcod = i.pvipvcod
        LEFT JOIN opnf o ON o.opnfcod = p.pvopnfcod
        WHERE (p.pvsta IN ('AA', 'AB', 'MP', 'MT', 'FN')
               OR (p.pvsit = 'DIGITANDO' AND coalesce(p.pvsta, '') NOT IN ('EX', 'FT')))
          AND coalesce(o.opnfsta, '') <> 'C'
        GROUP BY i.pviprocod
    )
    UPDATE est e SET estqtderes = coalesce(r.qtde, 0)
    FROM est e2
    LEFT JOIN reserva r ON r.procod = e2.estprocod
    WHERE e2.estempparcod = e.estempparcod AND e2.estprocod = e.estprocod
      AND e.estempparcod = p_empresa
      AND (p_produtos IS NULL OR e.estprocod = ANY (p_produtos))
      AND e.estqtderes IS DISTINCT FROM coalesce(r.qtde, 0);
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END;
$$;

-- The one-argument form as billing calls it after every order: when the transaction's billing
-- calls have recorded the products they touched ("f_realizar_faturamento", setting
-- orvalek.faturamento_produtos), only those are recomputed and the record is emptied;
-- otherwise the whole company's reservation.
CREATE OR REPLACE FUNCTION f_tratar_reserva(p_empresa integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    produtos text := nullif(current_setting('orvalek.faturamento_produtos', true), '');
BEGIN
    IF produtos IS NOT NULL THEN
        PERFORM set_config('orvalek.faturamento_produtos', '', true);
        RETURN f_tratar_reserva(p_empresa, string_to_array(produtos, ',')::integer[]);
    END IF;
    RETURN f_tratar_reserva(p_empresa, NULL::integer[]);
END;
$$;
