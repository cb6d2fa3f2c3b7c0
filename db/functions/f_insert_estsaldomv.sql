-- Shared body of f_insert_estpendmv and f_insert_estreprocessomv: moves the stock-row quantity
-- p_coluna (estqtdepend, estqtdereprocesso) of a product in a company by the quantity in base
-- units, under the product's stock-row lock, and records it in the movement table p_tabela
-- (estpendmv, estreprocessomv: columns named after the table). Both names come from those two
-- callers only. Returns the movement's code.
CREATE OR REPLACE FUNCTION f_insert_estsaldomv(p_coluna text, p_tabela text, p_empresa integer,
                                               p_produto integer, p_uvecod integer,
                                               p_uvedes text, p_uveun text, p_uvemult numeric,
                                               p_natureza text, p_status text, p_qtde numeric,
                                               p_origem text, p_historico text,
                                               p_documento integer, p_usuario integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    sinal integer := f_estoque_sinal(p_natureza);
    sta text := f_estoque_status(p_status);
    e est%ROWTYPE := f_estoque_travar(p_empresa, p_produto);
    antes double precision;
    codigo integer;
BEGIN
    EXECUTE format('UPDATE est SET %1$I = coalesce(%1$I, 0) + $1 WHERE estempparcod = $2 '
                   'AND estprocod = $3 RETURNING coalesce(%1$I, 0) - $1', p_coluna)
        INTO antes
        USING coalesce(p_qtde, 0) * coalesce(p_uvemult, 1) * sinal, p_empresa, p_produto;
    EXECUTE format('INSERT INTO %1$I (%1$sempparcod, %1$sprocod, %1$scadhorario, '
                   '%1$scadusuparcod, %1$snatcod, %1$sesp, %1$sdoccod, %1$suvecod, %1$suvedes, '
                   '%1$suveun, %1$suvemult, %1$sqtde, %1$sestqtde, %1$srotina, %1$shistorico) '
                   'VALUES ($1, $2, now(), $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14) '
                   'RETURNING %1$scod', p_tabela)
        INTO codigo
        USING p_empresa, p_produto, p_usuario, CASE WHEN sinal > 0 THEN 'E' ELSE 'S' END, sta,
              p_documento, p_uvecod, left(p_uvedes, 60), left(p_uveun, 10),
              coalesce(p_uvemult, 1), p_qtde, antes, left(p_origem, 100), p_historico;
    RETURN codigo;
END;
$$;
