-- One movement of the pending (damaged) part estlote.estloteqtdepend of a lot's stock of a
-- product in a company; arguments as f_insert_estlotemv; one estlotependmv row with the
-- pending balance before (f_insert_estlotesaldomv). Returns its code.
CREATE OR REPLACE FUNCTION f_insert_estlotependmv(p_empresa integer, p_produto integer,
                                                  p_uvecod integer, p_uvedes text, p_uveun text,
                                                  p_uvemult numeric, p_lote integer,
                                                  p_natureza text, p_status text, p_qtde numeric,
                                                  p_origem text, p_historico text,
                                                  p_documento integer, p_usuario integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    RETURN f_insert_estlotesaldomv('estloteqtdepend', 'estlotependmv', p_empresa, p_produto,
                                   p_uvecod, p_uvedes, p_uveun, p_uvemult, p_lote, p_natureza,
                                   p_status, p_qtde, p_origem, p_historico, p_documento,
                                   p_usuario);
END;
$$;
