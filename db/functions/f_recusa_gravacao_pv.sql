-- The refusal of the desk and counter order saves' checks under their locks
-- (TServicoGravacaoPV): with a reason ('indisponivel', 'caixa', 'alterado', 'credito',
-- 'flexivel') raises SQLSTATE OV001 with the message "<reason>;<value>;<value>…" (the values
-- the client's message shows: the available credit; the flexible balance and the stored
-- discount), which fails the transaction, so the writes and the commit sent behind it never
-- run. Without a reason does nothing, and so inside the save's rehearsal (the transaction's
-- setting orvalek.ensaio_gravacao_pv = 'S'), which runs the save on keys no row holds and rolls
-- back: its statements behind the checks run too.
CREATE OR REPLACE FUNCTION f_recusa_gravacao_pv(p_motivo text, p_valores float8[])
RETURNS void
LANGUAGE plpgsql
AS $$
BEGIN
    IF p_motivo IS NOT NULL
       AND coalesce(current_setting('orvalek.ensaio_gravacao_pv', true), '') <> 'S' THEN
        RAISE EXCEPTION USING ERRCODE = 'OV001',
            MESSAGE = p_motivo || ';' || coalesce(array_to_string(p_valores, ';', ''), '');
    END IF;
END;
$$;
