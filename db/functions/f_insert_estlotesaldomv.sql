-- Shared body of f_insert_estlotemv and f_insert_estlotependmv: moves the lot-stock quantity
-- p_coluna (estloteqtde, estloteqtdepend) of a product's lot in a company by the quantity in
-- base units, under the product's stock-row lock (the lot-stock row is created on its first
-- movement), and records it in the movement table p_tabela (estlotemv, estlotependmv: columns
-- named after the table). Lot stock has one quantity whatever the status, which is recorded.
-- A movement of estloteqtde also sets the lot's lote.ltestoque, its stock over the companies,
-- to the sum of its estlote rows: the lot row is locked before the lot stock moves, so every
-- movement of a lot, in any company, waits for the one before it, and the sum is read after
-- the lock. A lot that does not exist or is not the product's refuses. Both names come from
-- those two callers only. Returns the movement's code.
CREATE OR REPLACE FUNCTION f_insert_estlotesaldomv(p_coluna text, p_tabela text,
                                                   p_empresa integer, p_produto integer,
                                                   p_uvecod integer, p_uvedes text, p_uveun text,
                                                   p_uvemult numeric, p_lote integer,
                                                   p_natureza text, p_status text,
                                                   p_qtde numeric, p_origem text,
                                                   p_historico text, p_documento integer,
                                                   p_usuario integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    sinal integer := f_estoque_sinal(p_natureza);
    sta text := f_estoque_status(p_status);
    produto_lote integer;
    antes double precision;
    codigo integer;
BEGIN
    SELECT loteprocod INTO produto_lote FROM lote WHERE lotecod = p_lote;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Lote % não cadastrado.', coalesce(p_lote::text, '')
            USING ERRCODE = 'no_data_found';
    ELSIF produto_lote IS DISTINCT FROM p_produto THEN
        RAISE EXCEPTION 'O lote % não é do produto %.', p_lote, coalesce(p_produto::text, '')
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    PERFORM f_estoque_travar(p_empresa, p_produto);
    IF p_coluna = 'estloteqtde' THEN
        PERFORM 1 FROM lote WHERE lotecod = p_lote FOR NO KEY UPDATE;
    END IF;
    INSERT INTO estlote (estloteempparcod, estloteprocod, estlotelotecod)
    VALUES (p_empresa, p_produto, p_lote)
    ON CONFLICT DO NOTHING;
    EXECUTE format('UPDATE estlote SET %1$I = coalesce(%1$I, 0) + $1 WHERE estloteempparcod = $2 '
                   'AND estloteprocod = $3 AND estlotelotecod = $4 '
                   'RETURNING coalesce(%1$I, 0) - $1', p_coluna)
        INTO antes
        USING coalesce(p_qtde, 0) * coalesce(p_uvemult, 1) * sinal, p_empresa, p_produto, p_lote;
    IF p_coluna = 'estloteqtde' THEN
        UPDATE lote SET ltestoque = (SELECT coalesce(sum(estloteqtde), 0) FROM estlote
                                     WHERE estlotelotecod = p_lote)
        WHERE lotecod = p_lote;
    END IF;
    EXECUTE format('INSERT INTO %1$I (%1$sempparcod, %1$sprocod, %1$slotecod, %1$scadhorario, '
                   '%1$scadusuparcod, %1$snatcod, %1$sesp, %1$sdoccod, %1$suvecod, %1$suvedes, '
                   '%1$suveun, %1$suvemult, %1$sqtde, %1$sqtdelote, %1$srotina, %1$shistorico) '
                   'VALUES ($1, $2, $3, now(), $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, '
                   '$15) RETURNING %1$scod', p_tabela)
        INTO codigo
        USING p_empresa, p_produto, p_lote, p_usuario, CASE WHEN sinal > 0 THEN 'E' ELSE 'S' END,
              sta, p_documento, p_uvecod, left(p_uvedes, 60), left(p_uveun, 10),
              coalesce(p_uvemult, 1), p_qtde, antes, left(p_origem, 100), p_historico;
    RETURN codigo;
END;
$$;
