-- Copies a purchase order (header, items and instalments) into a new open order ("AA") numbered
-- from "pc_pccod_seq", created by p_usuario now; the delivery date is kept but never before
-- today; the instalments' due dates move by the days between the source's entry and today. The
-- copy's products get their on-order stock recomputed (their stock rows locked last, in product
-- order). Returns the new number. An order that does not exist is refused.
CREATE OR REPLACE FUNCTION f_pedido_compra_salvar_como(p_pccod integer, p_usuario integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    origem pc%ROWTYPE;
    novo integer;
    dias integer;
    produtos integer[];
BEGIN
    SELECT * INTO origem FROM pc WHERE pccod = p_pccod;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'Pedido de compra não encontrado: %.', p_pccod;
    END IF;
    novo := nextval('pc_pccod_seq');
    dias := greatest(current_date - coalesce(origem.pccadhorario::date, current_date), 0);
    INSERT INTO pc (pccod, pcempparcod, pcsta, pcforparcod, pcrepparcod, pcopnfcod, pcplpgcod,
                    pctccod, pccol, pcdtprog, pctipofrete, pcqtdedias, pcvltotal, pcvlfrete,
                    pcvlst, pcvlipi, pcvloutrasdesp, pcvldespforn, pcvldesc, pcvlicms,
                    pcvlpiscofins, pcobs, pccadusuparcod, pccadhorario)
    VALUES (novo, origem.pcempparcod, 'AA', origem.pcforparcod, origem.pcrepparcod,
            origem.pcopnfcod, origem.pcplpgcod, origem.pctccod, origem.pccol,
            greatest(coalesce(origem.pcdtprog, current_date), current_date), origem.pctipofrete,
            origem.pcqtdedias, origem.pcvltotal, origem.pcvlfrete, origem.pcvlst, origem.pcvlipi,
            origem.pcvloutrasdesp, origem.pcvldespforn, origem.pcvldesc, origem.pcvlicms,
            origem.pcvlpiscofins, origem.pcobs, p_usuario, localtimestamp(0));
    INSERT INTO pci (pcipcempparcod, pcipccod, pciseq, pciprocod, pciuvecod, pciuvedes, pciuveun,
                     pciuvemult, pcimultentr, pciqtde, pcivl, pcivlun, pcipercdesc, pcivldesc,
                     pcivlundesc, pcipercipi, pcivlipi, pcivlunipi, pciperccredicms,
                     pcivlcredicms, pcivluncredicms, pcipercst, pcivlst, pcivlunst,
                     pcipercfrete, pcivlfrete, pcivlunfrete, pcipercoutrasdesp, pcivloutrasdesp,
                     pcivlunoutrasdesp, pcipercoutrasdespforn, pcivloutrasdespforn,
                     pcivlunoutrasdespforn, pciperccredpiscofins, pcivlcredpiscofins,
                     pcivluncredpiscofins, pcicustocompra, pcicustoreal, pcivlvensug,
                     pcicadusuparcod, pcicadhorario)
    SELECT pcipcempparcod, novo, pciseq, pciprocod, pciuvecod, pciuvedes, pciuveun, pciuvemult,
           pcimultentr, pciqtde, pcivl, pcivlun, pcipercdesc, pcivldesc, pcivlundesc, pcipercipi,
           pcivlipi, pcivlunipi, pciperccredicms, pcivlcredicms, pcivluncredicms, pcipercst,
           pcivlst, pcivlunst, pcipercfrete, pcivlfrete, pcivlunfrete, pcipercoutrasdesp,
           pcivloutrasdesp, pcivlunoutrasdesp, pcipercoutrasdespforn, pcivloutrasdespforn,
           pcivlunoutrasdespforn, pciperccredpiscofins, pcivlcredpiscofins, pcivluncredpiscofins,
           pcicustocompra, pcicustoreal, pcivlvensug, p_usuario, localtimestamp(0)
    FROM pci WHERE pcipccod = p_pccod;
    INSERT INTO pcpg (pcpgpcempparcod, pcpgpccod, pcpgcod, pcpgtccod, pcpgvl, pcpgdtvenc)
    SELECT pcpgpcempparcod, novo, pcpgcod, pcpgtccod, pcpgvl, pcpgdtvenc + dias
    FROM pcpg WHERE pcpgpccod = p_pccod;
    SELECT array_agg(pciprocod ORDER BY pciprocod) INTO produtos FROM pci WHERE pcipccod = novo;
    IF produtos IS NOT NULL AND origem.pcempparcod IS NOT NULL THEN
        PERFORM f_tratar_estoquecompra(origem.pcempparcod, produtos);
    END IF;
    RETURN novo;
END;
$$;
