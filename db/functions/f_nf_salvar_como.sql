-- "Salvar como" of an invoice: a new order, blocked ("AP", "BLOQUEADO") for the user to review,
-- under a new code of the one order series (pv_pvcod_seq), in the invoice's company, with its
-- client, fiscal operation, payment plan, collection type and representative, and one line per
-- invoice item (product, packaging, quantity, list and sold unit values), in item order. It
-- refers to the invoice (pvrefnfcod) and, when the invoice bills an order, to that order
-- (pvrefpvcod), whose channel it keeps. Entered by the given user now; no stock is reserved and
-- no discount request is filed.
-- One row: fnscpvcod the new order's code and fnscmens the text to show; fnscpvcod 0 and the
-- reason when nothing was made: the invoice does not exist or is a work copy (nfcod <= 0).
CREATE OR REPLACE FUNCTION f_nf_salvar_como(p_nf integer, p_usuario integer)
RETURNS TABLE (fnscpvcod integer, fnscmens text)
LANGUAGE plpgsql
AS $$
DECLARE
    n nf%ROWTYPE;
    v_pedido integer;
    novo integer;
BEGIN
    IF coalesce(p_nf, 0) <= 0 THEN
        RETURN QUERY SELECT 0, 'Nota fiscal ' || coalesce(p_nf::text, '')
                               || ' é uma cópia de trabalho e não pode ser copiada.';
        RETURN;
    END IF;
    SELECT * INTO n FROM nf WHERE nfcod = p_nf;
    IF NOT FOUND THEN
        RETURN QUERY SELECT 0, 'Nota fiscal ' || p_nf || ' não encontrada.';
        RETURN;
    END IF;
    v_pedido := (SELECT pvcod FROM pv WHERE pvcod = n.nfpvcod AND coalesce(n.nfpvcod, 0) > 0);

    novo := nextval('pv_pvcod_seq');
    INSERT INTO pv (pvempparcod, pvcod, pvnumped, pvopnfcod, pvsta, pvsit, pvbloq, pvcanal,
                    pvcliparcod, pvrcaparcod, pvplpgcod, pvtccod, pvcadhorario, pvcadusuparcod,
                    pvrefnfcod, pvrefpvcod, pvvlfrete, pvvlseguro, pvvldesc, pvacao)
    VALUES (n.nfempparcod, novo, novo, n.nfopnfcod, 'AP', 'BLOQUEADO', 'N',
            (SELECT pvcanal FROM pv WHERE pvcod = v_pedido),
            n.nfparcod, n.nfrcaparcod, nullif(n.nfplpgcod, 0), nullif(n.nftccod, 0), now(),
            p_usuario, n.nfcod, v_pedido, 0, 0, 0,
            'SALVAR COMO DA NOTA FISCAL ' || n.nfnum || '/' || n.nfserie);
    INSERT INTO pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, pviuveun,
                     pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven,
                     pvivltotal, pvivv, pvicadusuparcod, pvicadhorario)
    SELECT n.nfempparcod, novo, row_number() OVER (ORDER BY i.nfiseq), i.nfiprocod,
           coalesce(i.nfiuvecod, i.nfipuvecod), i.nfiuvedes, i.nfiuveun, i.nfiuvemult,
           i.nfiqtde, i.nfiqtde, 0, coalesce(i.nfivltabunit, i.nfivlunit), i.nfivlunit,
           round(coalesce(i.nfiqtde, 0)::numeric * coalesce(i.nfivlunit, 0), 2),
           coalesce(i.nfivv, i.nfivltabunit, i.nfivlunit), p_usuario, now()
    FROM nfi i
    WHERE i.nfinfcod = n.nfcod;
    PERFORM f_pv_copia_concluir(n.nfempparcod, novo, p_usuario,
                                'Pedido copiado da nota fiscal ' || n.nfnum || '/' || n.nfserie
                                || '.');
    RETURN QUERY SELECT novo, 'Nota fiscal ' || n.nfnum || '/' || n.nfserie || ' copiada';
END;
$$;
