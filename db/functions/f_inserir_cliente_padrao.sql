-- Runs after a client is inserted (the client screen calls it once the insert is committed and
-- ignores the answer). A new client needs no further rows today: the function checks that the
-- client exists and answers one row whose fccpmens is '' when it does, or a message saying it
-- was not found. It writes nothing.
CREATE OR REPLACE FUNCTION f_inserir_cliente_padrao(p_cliparcod integer)
RETURNS TABLE(fccpmens varchar(254))
LANGUAGE plpgsql STABLE
AS $$
BEGIN
    IF EXISTS (SELECT 1 FROM cli WHERE cliparcod = p_cliparcod) THEN
        fccpmens := '';
    ELSE
        fccpmens := 'Cliente não encontrado: ' || coalesce(p_cliparcod::text, 'nulo');
    END IF;
    RETURN NEXT;
END;
$$;
