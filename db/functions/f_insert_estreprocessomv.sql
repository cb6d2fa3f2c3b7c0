-- One movement of a product's reprocessing stock est.estqtdereprocesso in a company; arguments
-- as the first thirteen of f_insert_estmv (the status is recorded: this stock has one
-- quantity); one estreprocessomv row with the balance before. Returns its code.
CREATE OR REPLACE FUNCTION f_insert_estreprocessomv(p_empresa integer, p_produto integer,
                                                    p_uvecod integer, p_uvedes text,
                                                    p_uveun text, p_uvemult numeric,
                                                    p_natureza text, p_status text,
                                                    p_qtde numeric, p_origem text,
                                                    p_historico text, p_documento integer,
                                                    p_usuario integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    RETURN f_insert_estsaldomv('estqtdereprocesso', 'estreprocessomv', p_empresa, p_produto,
                               p_uvecod, p_uvedes, p_uveun, p_uvemult, p_natureza, p_status,
                               p_qtde, p_origem, p_historico, p_documento, p_usuario);
END;
$$;
