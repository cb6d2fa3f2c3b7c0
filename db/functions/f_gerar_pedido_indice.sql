-- The order derived from one with a price index (pvindice > 0, a management operation): a copy
-- of the order under a new code of the order series ("pv_pvcod_seq"), approved ('AA',
-- 'APROVADO'), without index and in the same loading, referring to its source (pvrefpvcod), whose
-- lines are the source's lines at the index's share of their prices (price x pvindice; the
-- quantities stay), with totals to match, and a status row. Returns the new order's code;
-- an order without index, or unknown, refuses.
CREATE OR REPLACE FUNCTION f_gerar_pedido_indice(p_pedido integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    v pv%ROWTYPE;
    novo integer;
    fator numeric;
BEGIN
    SELECT * INTO v FROM pv WHERE pvcod = p_pedido;
    IF NOT FOUND OR coalesce(v.pvindice, 0) <= 0 THEN
        RAISE EXCEPTION 'O pedido % não tem índice para gerar um pedido derivado.',
            coalesce(p_pedido::text, '') USING ERRCODE = 'invalid_parameter_value';
    END IF;
    fator := v.pvindice::numeric;
    novo := nextval('pv_pvcod_seq');
    INSERT INTO pv (pvempparcod, pvcod, pvnumped, pvopnfcod, pvsta, pvsit, pvbloq, pvcanal,
                    pvcliparcod, pvrcaparcod, pvrcaauxparcod, pvsupparcod, pvplpgcod, pvtccod,
                    pvcol, pvclpcod, pvindice, pvcadhorario, pvcadusuparcod, pvdtprog,
                    pvcarcod, pvrefpvcod, pvtipofrete, pvufmf, pvavalparcod, pvclippprorrog,
                    pv_av_codigo, pv_cg_codigo, pv_tipo_venda, pvobsnf, pvvlfrete, pvvlseguro,
                    pvvldesc)
    VALUES (v.pvempparcod, novo, novo, v.pvopnfcod, 'AA', 'APROVADO', 'N', v.pvcanal,
            v.pvcliparcod, v.pvrcaparcod, v.pvrcaauxparcod, v.pvsupparcod, v.pvplpgcod, v.pvtccod,
            v.pvcol, v.pvclpcod, 0, now(), v.pvcadusuparcod, v.pvdtprog, v.pvcarcod, v.pvcod,
            v.pvtipofrete, v.pvufmf, v.pvavalparcod, v.pvclippprorrog, v.pv_av_codigo,
            v.pv_cg_codigo, v.pv_tipo_venda, v.pvobsnf, 0, 0, 0);
    INSERT INTO pvi (pvipvempparcod, pvipvcod, pviseq, pviprocod, pviuvecod, pviuvedes, pviuveun,
                     pviuvemult, pviqtde, pviqtdeate, pviqtdeatecar, pvivltab, pvivlven,
                     pvivltotal, pvivv, pvicustoreal)
    SELECT i.pvipvempparcod, novo, i.pviseq, i.pviprocod, i.pviuvecod, i.pviuvedes, i.pviuveun,
           i.pviuvemult, i.pviqtde, i.pviqtdeate, i.pviqtdeatecar,
           round(i.pvivltab * fator, 4), round(i.pvivlven * fator, 4),
           round(coalesce(i.pviqtde, 0)::numeric * round(i.pvivlven * fator, 4), 2),
           round(i.pvivv * fator, 4), i.pvicustoreal
    FROM pvi i WHERE i.pvipvempparcod = v.pvempparcod AND i.pvipvcod = v.pvcod;
    UPDATE pv SET pvvltotal = t.total, pvvltotalate = t.atendido, pvvltotalatecar = t.carregado
    FROM (SELECT sum(coalesce(pviqtde, 0)::numeric * pvivlven) AS total,
                 sum(coalesce(pviqtdeate, 0)::numeric * pvivlven) AS atendido,
                 sum(coalesce(pviqtdeatecar, 0)::numeric * pvivlven) AS carregado
          FROM pvi WHERE pvipvempparcod = v.pvempparcod AND pvipvcod = novo) t
    WHERE pvempparcod = v.pvempparcod AND pvcod = novo;
    INSERT INTO pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsobs, pvspvtccod,
                     pvspvppcod)
    VALUES (v.pvempparcod, novo, v.pvcadusuparcod, 'AA', now(),
            'Pedido derivado do pedido ' || v.pvcod || ' pelo índice.', v.pvtccod, v.pvplpgcod);
    RETURN novo;
END;
$$;
