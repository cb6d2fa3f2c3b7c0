-- Next invoice number of a fiscal operation's layout in a company, as one text: number, ';',
-- series. Drawn by f_seqnf (row-locked until the caller's transaction ends, undone with it);
-- without a sequence for the operation it refuses.
CREATE OR REPLACE FUNCTION f_elseqserie(p_empresa integer, p_opnfcod integer)
RETURNS text
LANGUAGE plpgsql
AS $$
DECLARE
    s record;
BEGIN
    SELECT * INTO s FROM f_seqnf(p_empresa, p_opnfcod);
    IF s.numero <= 0 THEN
        RAISE EXCEPTION 'Nenhuma sequência de nota fiscal para a operação % na empresa %.',
            coalesce(p_opnfcod::text, ''), coalesce(p_empresa::text, '')
            USING ERRCODE = 'no_data_found';
    END IF;
    RETURN s.numero || ';' || s.serie;
END;
$$;
