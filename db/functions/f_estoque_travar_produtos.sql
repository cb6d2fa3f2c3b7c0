-- Locks the stock rows of a company (only those products when a list is given) in ascending
-- product order until the caller's transaction ends: the lock every recompute of a stock
-- quantity takes before its one set-based update, so two recomputes over overlapping products
-- wait for each other instead of deadlocking. A NULL company refuses with the caller's text.
CREATE OR REPLACE FUNCTION f_estoque_travar_produtos(p_empresa integer, p_produtos integer[],
                                                     p_mensagem text)
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF p_empresa IS NULL THEN
        RAISE EXCEPTION '%', p_mensagem USING ERRCODE = 'null_value_not_allowed';
    END IF;
    PERFORM 1 FROM est
    WHERE estempparcod = p_empresa AND (p_produtos IS NULL OR estprocod = ANY (p_produtos))
    ORDER BY estprocod
    FOR UPDATE;
END;
$$;
