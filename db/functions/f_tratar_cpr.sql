-- Called with each new payable document inside the saving transaction (after the document, its
-- history, its link and the split were written): refuses, and so rolls the save back, a code
-- that is not a payable document (kinds CPF, CPO, CPC, CPV). Nothing else is kept in step with
-- the document, so an accepted one returns without writing.
CREATE OR REPLACE FUNCTION f_tratar_cpr(p_doccod integer)
RETURNS void
LANGUAGE plpgsql
AS $$
DECLARE
    v_tipo text;
BEGIN
    SELECT doctipo INTO v_tipo FROM doc WHERE doccod = p_doccod;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Documento não encontrado: %', coalesce(p_doccod::text, '(nenhum)')
            USING ERRCODE = 'no_data_found';
    END IF;
    IF coalesce(v_tipo, '') NOT IN ('CPF', 'CPO', 'CPC', 'CPV') THEN
        RAISE EXCEPTION 'O documento % não é um documento a pagar (tipo "%").', p_doccod,
            coalesce(v_tipo, '') USING ERRCODE = 'invalid_parameter_value';
    END IF;
END;
$$;
