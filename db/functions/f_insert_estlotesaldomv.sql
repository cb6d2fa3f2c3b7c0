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
    base double precision;
    natureza text;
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
    base := coalesce(p_qtde, 0) * coalesce(p_uvemult, 1) * sinal;
    natureza := CASE WHEN sinal > 0 THEN 'E' ELSE 'S' END;
    -- static statements per table (plans kept for the session): the lot-stock row created on
    -- its first movement and moved in one statement, the balance before returned
    IF p_tabela = 'estlotemv' AND p_coluna = 'estloteqtde' THEN
        PERFORM 1 FROM lote WHERE lotecod = p_lote FOR NO KEY UPDATE;
        INSERT INTO estlote AS l (estloteempparcod, estloteprocod, estlotelotecod, estloteqtde)
        VALUES (p_empresa, p_produto, p_lote, base)
        ON CONFLICT (estloteempparcod, estloteprocod, estlotelotecod)
        DO UPDATE SET estloteqtde = coalesce(l.estloteqtde, 0) + base
        RETURNING coalesce(l.estloteqtde, 0) - base INTO antes;
        UPDATE lote SET ltestoque = (SELECT coalesce(sum(estloteqtde), 0) FROM estlote
                                     WHERE estlotelotecod = p_lote)
        WHERE lotecod = p_lote;
        INSERT INTO estlotemv (estlotemvempparcod, estlotemvprocod, estlotemvlotecod,
                               estlotemvcadhorario, estlotemvcadusuparcod, estlotemvnatcod,
                               estlotemvesp, estlotemvdoccod, estlotemvuvecod, estlotemvuvedes,
                               estlotemvuveun, estlotemvuvemult, estlotemvqtde, estlotemvqtdelote,
                               estlotemvrotina, estlotemvhistorico)
        VALUES (p_empresa, p_produto, p_lote, now(), p_usuario, natureza, sta, p_documento,
                p_uvecod, left(p_uvedes, 60), left(p_uveun, 10), coalesce(p_uvemult, 1), p_qtde,
                antes, left(p_origem, 100), p_historico)
        RETURNING estlotemvcod INTO codigo;
    ELSIF p_tabela = 'estlotependmv' AND p_coluna = 'estloteqtdepend' THEN
        INSERT INTO estlote AS l (estloteempparcod, estloteprocod, estlotelotecod,
                                  estloteqtdepend)
        VALUES (p_empresa, p_produto, p_lote, base)
        ON CONFLICT (estloteempparcod, estloteprocod, estlotelotecod)
        DO UPDATE SET estloteqtdepend = coalesce(l.estloteqtdepend, 0) + base
        RETURNING coalesce(l.estloteqtdepend, 0) - base INTO antes;
        INSERT INTO estlotependmv (estlotependmvempparcod, estlotependmvprocod,
                                   estlotependmvlotecod, estlotependmvcadhorario,
                                   estlotependmvcadusuparcod, estlotependmvnatcod,
                                   estlotependmvesp, estlotependmvdoccod, estlotependmvuvecod,
                                   estlotependmvuvedes, estlotependmvuveun,
                                   estlotependmvuvemult, estlotependmvqtde,
                                   estlotependmvqtdelote, estlotependmvrotina,
                                   estlotependmvhistorico)
        VALUES (p_empresa, p_produto, p_lote, now(), p_usuario, natureza, sta, p_documento,
                p_uvecod, left(p_uvedes, 60), left(p_uveun, 10), coalesce(p_uvemult, 1), p_qtde,
                antes, left(p_origem, 100), p_historico)
        RETURNING estlotependmvcod INTO codigo;
    ELSE
        RAISE EXCEPTION 'Movimento de lote desconhecido: % em %.', p_coluna, p_tabela
            USING ERRCODE = 'invalid_parameter_value';
    END IF;
    RETURN codigo;
END;
$$;
