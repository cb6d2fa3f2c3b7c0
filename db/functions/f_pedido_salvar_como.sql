-- "Salvar como" of an order: a copy under a new code of the one order series (pv_pvcod_seq),
-- blocked ("AP", "BLOQUEADO") for the user to review, referring to its source (pvrefpvcod), with
-- the source's lines (same products, packagings, quantities and values; nothing on a loading) and
-- its negotiated instalments; entered by the given user now. No stock is reserved ("AP" holds
-- none) and no discount request is filed.
-- One row: fpscpvcod the new order's code and fpscmens the text to show; fpscpvcod 0 and the
-- reason when nothing was made: the source does not exist, or a live order (not "EX") already
-- refers to it. The source's row is locked first, so two workstations copying one order at
-- once wait for each other and the second one is refused.
CREATE OR REPLACE FUNCTION f_pedido_salvar_como(p_pedido integer, p_usuario integer)
RETURNS TABLE (fpscpvcod integer, fpscmens text)
LANGUAGE plpgsql
AS $$
DECLARE
    v pv%ROWTYPE;
    v_copia integer;
    novo integer;
BEGIN
    SELECT * INTO v FROM pv WHERE pvcod = p_pedido FOR UPDATE;
    IF NOT FOUND THEN
        RETURN QUERY SELECT 0, 'Pedido ' || coalesce(p_pedido::text, '') || ' não encontrado.';
        RETURN;
    END IF;
    SELECT pvcod INTO v_copia FROM pv
     WHERE pvrefpvcod = p_pedido AND coalesce(pvsta, '') <> 'EX'
     ORDER BY pvcod LIMIT 1;
    IF v_copia IS NOT NULL THEN
        RETURN QUERY SELECT 0, 'Pedido já reaproveitado no pedido: ' || v_copia;
        RETURN;
    END IF;

    novo := nextval('pv_pvcod_seq');
    INSERT INTO pv (pvempparcod, pvcod, pvnumped, pvopnfcod, pvsta, pvsit, pvbloq, pvcanal,
                    pvcliparcod, pvrcaparcod, pvrcaauxparcod, pvsupparcod, pvplpgcod, pvtccod,
                    pvcol, pvclpcod, pvindice, pvpedcli, pvdtprog, pvcadhorario, pvcadusuparcod,
                    pvnomecliente, pv_apelido, pvecfcpf, pvtipofrete, pvcliendcod,
                    pvmetrocubico, pvrefpvcod, pvobsnf, pvobsmapa, pvobsped,
                    pvpesobruto, pvpesoliq, pvvol, pvvlfrete, pvvlseguro, pvvldesc,
                    pvtranspparcod, pvvlfreteentrega, pv_av_codigo, pv_cg_codigo,
                    pv_canal_atendimento, pv_qtde_cestas, pv_tipo_venda, pvavalparcod,
                    pvclippprorrog, pvdadoscob, pvufmf, pvacao)
    VALUES (v.pvempparcod, novo, novo, v.pvopnfcod, 'AP', 'BLOQUEADO', 'N', v.pvcanal,
            v.pvcliparcod, v.pvrcaparcod, v.pvrcaauxparcod, v.pvsupparcod, v.pvplpgcod, v.pvtccod,
            v.pvcol, v.pvclpcod, v.pvindice, v.pvpedcli, v.pvdtprog, now(), p_usuario,
            v.pvnomecliente, v.pv_apelido, v.pvecfcpf, v.pvtipofrete, v.pvcliendcod,
            v.pvmetrocubico, v.pvcod, v.pvobsnf, v.pvobsmapa, v.pvobsped,
            v.pvpesobruto, v.pvpesoliq, v.pvvol, v.pvvlfrete, v.pvvlseguro, v.pvvldesc,
            v.pvtranspparcod, v.pvvlfreteentrega, v.pv_av_codigo, v.pv_cg_codigo,
            v.pv_canal_atendimento, v.pv_qtde_cestas, v.pv_tipo_venda, v.pvavalparcod,
            v.pvclippprorrog, v.pvdadoscob, v.pvufmf,
            'SALVAR COMO DO PEDIDO ' || v.pvcod);
    INSERT INTO pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, pviuveun,
                     pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven,
                     pvivltotal, pvivldesc, pvipromcod, pvicanal, pvicustoreal, pvivv,
                     pvipercdesc, pvibasedebcred, pvidescflex, pvidescqtdecod, pviinfadprod,
                     pvimetrocubico, pvipedcli, pvivlipi, pvivlst, pvicustocompra, pvivlfrete,
                     pvi_cesta_id, pviprodes, pviproref, pvipesob, pvicadusuparcod, pvicadhorario)
    SELECT v.pvempparcod, novo, i.pviseq, i.pviprocod, i.pviuvecod, i.pviuvedes, i.pviuveun,
           i.pviuvemult, i.pviqtde, i.pviqtdeate, 0, i.pvivltab, i.pvivlven,
           i.pvivltotal, i.pvivldesc, i.pvipromcod, i.pvicanal, i.pvicustoreal, i.pvivv,
           i.pvipercdesc, i.pvibasedebcred, i.pvidescflex, i.pvidescqtdecod, i.pviinfadprod,
           i.pvimetrocubico, i.pvipedcli, i.pvivlipi, i.pvivlst, i.pvicustocompra, i.pvivlfrete,
           i.pvi_cesta_id, i.pviprodes, i.pviproref, i.pvipesob, p_usuario, now()
    FROM pvi i
    WHERE i.pvipvempparcod = v.pvempparcod AND i.pvipvcod = v.pvcod;
    INSERT INTO pvplpg (pvplpgpvcod, pvplpgparc, pvplpgtccod, pvplpgdtvenc, pvplpgv)
    SELECT novo, pvplpgparc, pvplpgtccod, pvplpgdtvenc, pvplpgv
    FROM pvplpg WHERE pvplpgpvcod = v.pvcod;
    PERFORM f_pv_copia_concluir(v.pvempparcod, novo, p_usuario,
                                'Pedido copiado do pedido ' || v.pvcod || '.');
    RETURN QUERY SELECT novo, 'Pedido ' || v.pvcod || ' reaproveitado';
END;
$$;
