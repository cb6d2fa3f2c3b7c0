-- Next invoice number of a fiscal operation's layout in a company, as one text: number, ';',
-- series. Draws from the invoice numbering tables of the invoicing subsystem; until they exist
-- the function refuses to answer.
CREATE OR REPLACE FUNCTION f_elseqserie(p_empresa integer, p_opnfcod integer)
RETURNS text
LANGUAGE plpgsql
AS $$
BEGIN
    RAISE EXCEPTION 'Função ainda não disponível: f_elseqserie' USING ERRCODE = 'feature_not_supported';
END;
$$;
