-- Where the goods of an order's items go, for the item tax rules of invoicing: the company's
-- state (its municipality), the destination state — the order's manifest state (pvufmf) for an
-- operation of type 'MF', the client's delivery state for 'AC', otherwise its registration
-- state when the company's conf_faturar_end_cad is 'S', else its delivery state —, whether the
-- client is an ICMS contributor (clicontricms 'S'), its product benefit (clibeneficio, the
-- benefit the product links of ben_trib are keyed by) and its price book (f_livro_do_cliente).
-- A state that cannot be found is NULL.
CREATE OR REPLACE FUNCTION f_fat_destino(p_empresa integer, p_opnfcod integer,
                                         p_cliente integer, p_ufmf text)
RETURNS TABLE (uf_empresa varchar, uf_destino varchar, contribuinte boolean, beneficio integer,
               livro integer)
LANGUAGE plpgsql STABLE ROWS 1
AS $$
DECLARE
    tipo text;
    uf_entrega varchar;
    uf_cadastro varchar;
BEGIN
    SELECT o.opnftopnfcod INTO tipo FROM opnf o WHERE o.opnfcod = p_opnfcod;
    SELECT m.munufsigla INTO uf_empresa
    FROM par p JOIN mun m ON m.muncod = p.parmuncod WHERE p.parcod = p_empresa;
    SELECT coalesce(c.clicontricms = 'S', false), c.clibeneficio, me.munufsigla, mc.munufsigla
    INTO contribuinte, beneficio, uf_entrega, uf_cadastro
    FROM cli c
    JOIN par p ON p.parcod = c.cliparcod
    LEFT JOIN mun me ON me.muncod = c.climuncodent
    LEFT JOIN mun mc ON mc.muncod = p.parmuncod
    WHERE c.cliparcod = p_cliente;
    uf_destino := CASE
        WHEN tipo = 'MF' THEN p_ufmf
        WHEN tipo = 'AC' THEN uf_entrega
        WHEN EXISTS (SELECT 1 FROM conf WHERE confempparcod = p_empresa
                                          AND conf_faturar_end_cad = 'S') THEN uf_cadastro
        ELSE uf_entrega END;
    contribuinte := coalesce(contribuinte, false);
    livro := f_livro_do_cliente(p_cliente);
    RETURN NEXT;
END;
$$;
