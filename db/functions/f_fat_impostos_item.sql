-- The taxes of one invoice item of an order (the item rules both billing roads use), from its
-- tax group, the client's variant (ICMS contributor or not), the operation and the product's
-- stock row. Arguments: company, operation, tax group, contributor, product, the client's
-- price book, company state, destination state, quantity and value (quantity x price) of the
-- item. One row:
-- - the item's value and exemption discount (nfivt, nfivdesc: the group's
--   gt_perc_desconto_isencao % of the value added to the value and given back as discount);
-- - the group copies the item keeps (CST of the client's variant, CSOSN, message, ST mode,
--   pauta, MVA, base share and rate);
-- - ICMS: exempt (the variant's flag 'S'): the item's whole value exempt, no ICMS nor IPI;
--   otherwise with a base reduction (share of the value kept in the base), a pauta (base per
--   unit) or the value as base, when the rate is above 0 — else the value is "other"; IPI at
--   the variant's rate on the item's value;
-- - Simples Nacional credit (contributors, operation status 'C'/'GC') and ICMS substitution
--   (status 'C'/'GC', rate above 0): base = the ST pauta, or (value + IPI when the group's
--   formula flag is not 0) x share % x (1 + MVA %); value = rate % x base − the own ICMS,
--   in cents half to even (a negative value is kept as computed);
-- - PIS/COFINS rates, CSTs, pautas and reductions from the operation when it fixes them
--   (opnfpiscofins 'S'), else from the stock row; CSA; the Federal District TARE rate of the
--   item class (inside or across states; 0 without a row); the extra credit (the product's
--   properccredextra when the client's book prices the product, else 0);
-- - the header's increments: goods, discount, ICMS base and value, exempt, other, IPI, ST base
--   and value (the ICMS value summed unrounded: the item keeps only base and rate).
-- Money is computed exactly (numeric) and left unrounded except the ST value.
CREATE OR REPLACE FUNCTION f_fat_impostos_item(p_empresa integer, p_opnfcod integer,
                                               p_gtcod integer, p_contribuinte boolean,
                                               p_produto integer, p_livro integer,
                                               p_uf_empresa text, p_uf_destino text,
                                               p_qtde numeric, p_valortotal numeric)
RETURNS TABLE (nfivt numeric, nfivdesc numeric, nfigtcst varchar, nfigtcsosncod varchar,
               nfigtmens varchar, nfimodbcicms integer, nfigtpercrbcicms double precision,
               nfigtpauta numeric, nfivbcicms numeric, nfialiqicms double precision,
               nfivisento numeric, nfivoutros numeric, nfivipi numeric, nfiipi_cst varchar,
               nfipercipi double precision, nfimodbcicmsret integer, nfigtpautaret numeric,
               nfigtaliqiva double precision, nfigtpercrbcicmsret double precision,
               nfigtaliqicmsret double precision, nfivbcicmsret numeric, nfivret numeric,
               nfipcredsn double precision, nfivcredicmssn numeric, nfipis double precision,
               nfipis_cst varchar, nfipis_aliqvalor numeric, nfipis_percred double precision,
               nficofins double precision, nficofins_cst varchar, nficofins_aliqvalor numeric,
               nficofins_percred double precision, nficcsa varchar,
               nfialiqtare double precision, nfi_tp_perc_cred_extra double precision,
               nfiitem integer, cab_vp numeric, cab_vodesc numeric, cab_bcicms numeric,
               cab_vicms numeric, cab_visento numeric, cab_voutros numeric, cab_vipi numeric,
               cab_bcicmssub numeric, cab_vicmssub numeric)
LANGUAGE plpgsql STABLE ROWS 1
AS $$
DECLARE
    g gt%ROWTYPE;
    o opnf%ROWTYPE;
    e est%ROWTYPE;
    valor numeric := coalesce(p_valortotal, 0);
    qtde numeric := coalesce(p_qtde, 0);
    reducao numeric;
    pauta numeric;
    aliq numeric;
    aliqipi numeric;
    st_aliq numeric;
    st_pauta numeric;
    st_formula integer;
    st_parte numeric;
    st_mva numeric;
    base_st numeric;
    desconto numeric := 0;
BEGIN
    SELECT * INTO g FROM gt t WHERE t.gtcod = p_gtcod;
    SELECT * INTO o FROM opnf WHERE opnfcod = p_opnfcod;
    SELECT * INTO e FROM est WHERE estempparcod = p_empresa AND estprocod = p_produto;
    IF coalesce(g.gt_perc_desconto_isencao, 0) > 0 THEN
        desconto := valor * g.gt_perc_desconto_isencao::numeric / 100;
    END IF;
    nfivt := valor + desconto;
    nfivdesc := desconto;
    cab_vp := valor + desconto;
    cab_vodesc := desconto;
    nfigtcst := CASE WHEN p_contribuinte THEN g.gtcst ELSE g.gtcstncontricms END;
    nfigtcsosncod := g.gtcsosncod;
    nfigtmens := g.gtmens;
    nfimodbcicmsret := g.gtmodbcicmsret;
    nfigtpautaret := g.gtpautaret;
    nfigtaliqiva := g.gtaliqiva;
    nfigtpercrbcicmsret := g.gtpercrbcicmsret;
    nfigtaliqicmsret := g.gtaliqicmsret;
    IF p_contribuinte THEN
        nfimodbcicms := g.gtmodbcicms;
        reducao := coalesce(g.gtpercrbcicms, 0);
        pauta := coalesce(g.gtpauta, 0);
        aliq := coalesce(g.gtaliqicms, 0);
        aliqipi := coalesce(g.gtpercipi, 0);
        nfiipi_cst := g.gtipi_cst;
        st_aliq := coalesce(g.gtaliqicmsret, 0);
        st_pauta := coalesce(g.gtpautaret, 0);
        st_formula := coalesce(g.gt_formula_st, 0);
        st_parte := coalesce(g.gtpercrbcicmsret, 0);
        st_mva := coalesce(g.gtaliqiva, 0);
    ELSE
        nfimodbcicms := g.gtmodbcicmsncontr;
        reducao := coalesce(g.gtpercrbcicmsncontricms, 0);
        pauta := coalesce(g.gtpautancontricms, 0);
        aliq := coalesce(g.gtaliqicmsncontricms, 0);
        aliqipi := coalesce(g.gtpercipincontricms, 0);
        nfiipi_cst := g.gtipi_cstncontricms;
        st_aliq := coalesce(g.gtaliqicmsretncontr, 0);
        st_pauta := coalesce(g.gtpautaretncontr, 0);
        st_formula := coalesce(g.gt_formula_stncontr, 0);
        st_parte := coalesce(g.gtpercrbcicmsretncontr, 0);
        st_mva := coalesce(g.gtaliqivancontr, 0);
    END IF;
    nfigtpercrbcicms := reducao;
    nfigtpauta := pauta;
    nfivbcicms := 0;
    nfialiqicms := 0;
    nfivisento := 0;
    nfivoutros := 0;
    nfivipi := 0;
    nfipercipi := 0;
    cab_bcicms := 0;
    cab_vicms := 0;
    cab_visento := 0;
    cab_voutros := 0;
    IF (CASE WHEN p_contribuinte THEN g.gtisento ELSE g.gtisentoncontricms END) = 'S' THEN
        cab_visento := valor;
        nfivisento := nfivt;
    ELSE
        IF aliq > 0 THEN
            nfivbcicms := CASE WHEN reducao > 0 THEN reducao / 100 * valor
                               WHEN pauta > 0 THEN pauta * qtde
                               ELSE valor END;
            nfialiqicms := aliq;
            cab_bcicms := nfivbcicms;
            cab_vicms := aliq / 100 * nfivbcicms;
            IF reducao > 0 THEN
                nfivoutros := valor - nfivbcicms;
                cab_voutros := valor - nfivbcicms;
            END IF;
        ELSE
            nfivoutros := nfivt;
            cab_voutros := valor;
        END IF;
        nfivipi := aliqipi / 100 * nfivt;
        nfipercipi := aliqipi;
    END IF;
    cab_vipi := nfivipi;
    nfipcredsn := 0;
    nfivcredicmssn := 0;
    nfivbcicmsret := 0;
    nfivret := 0;
    IF o.opnfsta IN ('C', 'GC') THEN
        IF p_contribuinte THEN
            nfipcredsn := coalesce(g.gtpcredsn, 0);
            nfivcredicmssn := coalesce(g.gtpcredsn, 0)::numeric * valor / 100;
        END IF;
        IF st_aliq > 0 THEN
            IF st_pauta > 0 THEN
                base_st := st_pauta;
            ELSE
                base_st := valor + CASE WHEN st_formula <> 0 THEN nfivipi ELSE 0 END;
                IF st_parte > 0 THEN
                    base_st := base_st * st_parte / 100;
                END IF;
                base_st := base_st * (1 + st_mva / 100);
            END IF;
            nfivbcicmsret := base_st;
            nfivret := f_arredonda_par(st_aliq / 100 * base_st
                                       - nfialiqicms::numeric / 100 * nfivbcicms, 2);
        END IF;
    END IF;
    cab_bcicmssub := nfivbcicmsret;
    cab_vicmssub := nfivret;
    IF o.opnfpiscofins = 'S' THEN
        nfipis := o.opnfpis;
        nfipis_cst := o.opnfpis_cst;
        nfipis_aliqvalor := o.opnfpis_aliqvalor;
        nfipis_percred := o.opnfpis_percred;
        nficofins := o.opnfcofins;
        nficofins_cst := o.opnfcofins_cst;
        nficofins_aliqvalor := o.opnfcofins_aliqvalor;
        nficofins_percred := o.opnfcofins_percred;
    ELSE
        nfipis := e.estpis;
        nfipis_cst := e.estpis_cst;
        nfipis_aliqvalor := e.estpis_aliqvalor;
        nfipis_percred := e.estpis_percred;
        nficofins := e.estcofins;
        nficofins_cst := e.estcofins_cst;
        nficofins_aliqvalor := e.estcofins_aliqvalor;
        nficofins_percred := e.estcofins_percred;
    END IF;
    nficcsa := e.estccsa;
    nfiitem := e.estitem;
    SELECT CASE WHEN p_uf_empresa = p_uf_destino THEN t.tare_df_aliq_icms_tare_e
                ELSE t.tare_df_aliq_icms_tare_i END
    INTO nfialiqtare FROM tare_df t WHERE t.tare_df_item = e.estitem;
    nfialiqtare := coalesce(nfialiqtare, 0);
    SELECT coalesce(p.properccredextra, 0) INTO nfi_tp_perc_cred_extra
    FROM preco x JOIN pro p ON p.procod = x.precoprocod
    WHERE x.precolpcod = p_livro AND x.precoprocod = p_produto;
    nfi_tp_perc_cred_extra := coalesce(nfi_tp_perc_cred_extra, 0);
    RETURN NEXT;
END;
$$;
