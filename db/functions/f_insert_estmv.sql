-- One stock movement of a product in a company: the quantity (in packages of p_uvemult units,
-- NULL counts as 1) enters ("E") or leaves ("S") the managerial stock estqtde ("G"), the
-- accounting stock estqtdecont ("C") or both ("GC"), under the product's stock-row lock, and
-- one estmv row records it with the balance before. Returns the movement's code. The
-- thirteen-argument form is the same without partner, operation and kind.
CREATE OR REPLACE FUNCTION f_insert_estmv(p_empresa integer, p_produto integer, p_uvecod integer,
                                          p_uvedes text, p_uveun text, p_uvemult numeric,
                                          p_natureza text, p_status text, p_qtde numeric,
                                          p_origem text, p_historico text, p_documento integer,
                                          p_usuario integer, p_parceiro integer, p_opnfcod integer,
                                          p_tipo text)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    sinal integer := f_estoque_sinal(p_natureza);
    sta text := f_estoque_status(p_status);
    e est%ROWTYPE := f_estoque_travar(p_empresa, p_produto);
    base double precision := coalesce(p_qtde, 0) * coalesce(p_uvemult, 1) * sinal;
    codigo integer;
BEGIN
    UPDATE est SET estqtde = CASE WHEN sta <> 'C' THEN coalesce(estqtde, 0) + base ELSE estqtde END,
                   estqtdecont = CASE WHEN sta <> 'G' THEN coalesce(estqtdecont, 0) + base
                                      ELSE estqtdecont END
    WHERE estempparcod = p_empresa AND estprocod = p_produto;
    INSERT INTO estmv (estmvempparcod, estmvprocod, estmvcadhorario, estmvcadusuparcod,
                       estmvnatcod, estmvesp, estmvdoccod, estmvopnfcod, estmvparcod, estmvuvecod,
                       estmvuvedes, estmvuveun, estmvuvemult, estmvqtde, estmvestqtde,
                       estmvrotina, estmvhistorico, estmvtipo)
    VALUES (p_empresa, p_produto, now(), p_usuario, CASE WHEN sinal > 0 THEN 'E' ELSE 'S' END,
            sta, p_documento, p_opnfcod, p_parceiro, p_uvecod, left(p_uvedes, 60),
            left(p_uveun, 10), coalesce(p_uvemult, 1), p_qtde,
            coalesce(CASE WHEN sta = 'C' THEN e.estqtdecont ELSE e.estqtde END, 0),
            left(p_origem, 100), p_historico, left(p_tipo, 60))
    RETURNING estmvcod INTO codigo;
    RETURN codigo;
END;
$$;

CREATE OR REPLACE FUNCTION f_insert_estmv(p_empresa integer, p_produto integer, p_uvecod integer,
                                          p_uvedes text, p_uveun text, p_uvemult numeric,
                                          p_natureza text, p_status text, p_qtde numeric,
                                          p_origem text, p_historico text, p_documento integer,
                                          p_usuario integer)
RETURNS integer
LANGUAGE sql
AS $$
    SELECT f_insert_estmv(p_empresa, p_produto, p_uvecod, p_uvedes, p_uveun, p_uvemult,
                          p_natureza, p_status, p_qtde, p_origem, p_historico, p_documento,
                          p_usuario, NULL::integer, NULL::integer, NULL::text);
$$;
