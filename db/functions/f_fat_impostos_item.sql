-- The taxes of one invoice item of an order (the item rules both billing roads use), from its
-- tax group, the client's variant (ICMS contributor or not), the operation and the product's
-- stock row. Arguments: company, operation, tax group, contributor, product, the client's
-- price book, company state, destination state, quantity and value (quantity x price) of the
-- item, and the product's stock row (NULL when it has none in the company: billing reads the
-- rows of an invoice's products once, under their lock; the form without it reads the row).
-- One row:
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
-- One SQL statement (the steps as nested subqueries), so that the planner inlines it into the
-- billing statement that computes every line of an invoice.
CREATE OR REPLACE FUNCTION f_fat_impostos_item(p_empresa integer, p_opnfcod integer,
                                               p_gtcod integer, p_contribuinte boolean,
                                               p_produto integer, p_livro integer,
                                               p_uf_empresa text, p_uf_destino text,
                                               p_qtde numeric, p_valortotal numeric,
                                               p_est est)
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
LANGUAGE sql STABLE ROWS 1
AS $$
    SELECT c.nfivt, c.desconto, c.cst::varchar, c.gtcsosncod::varchar, c.gtmens::varchar,
           c.modbc::integer, c.reducao::double precision, c.pauta, c.vbc,
           c.aliq_item::double precision,
           CASE WHEN c.isento THEN c.nfivt ELSE 0 END,
           c.voutros_item, c.vipi, c.ipi_cst::varchar,
           (CASE WHEN c.isento THEN 0 ELSE c.aliqipi END)::double precision,
           c.gtmodbcicmsret::integer, c.gtpautaret::numeric, c.gtaliqiva::double precision,
           c.gtpercrbcicmsret::double precision, c.gtaliqicmsret::double precision,
           c.vbcst, c.vst, c.pcredsn::double precision, c.vcredsn,
           c.pis::double precision, c.pis_cst::varchar, c.pis_aliqvalor::numeric,
           c.pis_percred::double precision, c.cofins::double precision,
           c.cofins_cst::varchar, c.cofins_aliqvalor::numeric,
           c.cofins_percred::double precision, c.estccsa::varchar,
           coalesce((SELECT CASE WHEN p_uf_empresa = p_uf_destino
                                 THEN t.tare_df_aliq_icms_tare_e
                                 ELSE t.tare_df_aliq_icms_tare_i END
                     FROM tare_df t WHERE t.tare_df_item = c.estitem), 0)::double precision,
           coalesce((SELECT coalesce(p.properccredextra, 0)
                     FROM preco x JOIN pro p ON p.procod = x.precoprocod
                     WHERE x.precolpcod = p_livro AND x.precoprocod = p_produto),
                    0)::double precision,
           c.estitem::integer,
           c.nfivt, c.desconto, c.vbc,
           CASE WHEN c.aliq_item > 0 THEN c.aliq / 100 * c.vbc ELSE 0 END,
           CASE WHEN c.isento THEN c.valor ELSE 0 END,
           CASE WHEN c.isento THEN 0
                WHEN c.aliq > 0 THEN CASE WHEN c.reducao > 0 THEN c.valor - c.vbc ELSE 0 END
                ELSE c.valor END,
           c.vipi, c.vbcst, c.vst
    FROM (
        -- substitution and the Simples Nacional credit (operation status 'C'/'GC')
        SELECT b.*,
               CASE WHEN b.com_st THEN b.base_st ELSE 0 END AS vbcst,
               CASE WHEN b.com_st
                    THEN f_arredonda_par(b.st_aliq / 100 * b.base_st
                                         - (b.aliq_item::double precision)::numeric / 100
                                           * b.vbc, 2)
                    ELSE 0 END AS vst,
               CASE WHEN b.st_op AND p_contribuinte THEN coalesce(b.gtpcredsn, 0) ELSE 0 END
                   AS pcredsn,
               CASE WHEN b.st_op AND p_contribuinte
                    THEN coalesce(b.gtpcredsn, 0)::numeric * b.valor / 100 ELSE 0 END AS vcredsn
        FROM (
            SELECT i.*,
                   i.st_op AND i.st_aliq > 0 AS com_st,
                   CASE WHEN i.st_pauta > 0 THEN i.st_pauta
                        ELSE CASE WHEN i.st_parte > 0
                                  THEN (i.valor + CASE WHEN i.st_formula <> 0 THEN i.vipi
                                                       ELSE 0 END) * i.st_parte / 100
                                  ELSE i.valor + CASE WHEN i.st_formula <> 0 THEN i.vipi
                                                      ELSE 0 END END
                             * (1 + i.st_mva / 100) END AS base_st
            FROM (
                -- ICMS and IPI: exempt, or a reduced base, a pauta or the value as base
                SELECT h.*,
                       CASE WHEN h.isento OR NOT h.aliq > 0 THEN 0
                            WHEN h.reducao > 0 THEN h.reducao / 100 * h.valor
                            WHEN h.pauta > 0 THEN h.pauta * h.qtde
                            ELSE h.valor END AS vbc,
                       CASE WHEN h.isento OR NOT h.aliq > 0 THEN 0 ELSE h.aliq END AS aliq_item,
                       CASE WHEN h.isento THEN 0
                            WHEN h.aliq > 0 THEN CASE WHEN h.reducao > 0
                                                      THEN h.valor - h.reducao / 100 * h.valor
                                                      ELSE 0 END
                            ELSE h.nfivt END AS voutros_item,
                       CASE WHEN h.isento THEN 0 ELSE h.aliqipi / 100 * h.nfivt END AS vipi
                FROM (
                    SELECT a.*, a.valor + a.desconto AS nfivt
                    FROM (
                        -- the group's figures of the client's variant, the operation's, the
                        -- stock row's
                        SELECT v.valor, v.qtde,
                               CASE WHEN coalesce(g.gt_perc_desconto_isencao, 0) > 0
                                    THEN v.valor * g.gt_perc_desconto_isencao::numeric / 100
                                    ELSE 0 END AS desconto,
                               coalesce((CASE WHEN p_contribuinte THEN g.gtisento
                                              ELSE g.gtisentoncontricms END) = 'S', false)
                                   AS isento,
                               CASE WHEN p_contribuinte THEN g.gtcst ELSE g.gtcstncontricms END
                                   AS cst,
                               g.gtcsosncod, g.gtmens, g.gtmodbcicmsret, g.gtpautaret,
                               g.gtaliqiva, g.gtpercrbcicmsret, g.gtaliqicmsret, g.gtpcredsn,
                               CASE WHEN p_contribuinte THEN g.gtmodbcicms
                                    ELSE g.gtmodbcicmsncontr END AS modbc,
                               coalesce(CASE WHEN p_contribuinte THEN g.gtpercrbcicms
                                             ELSE g.gtpercrbcicmsncontricms END, 0)::numeric
                                   AS reducao,
                               coalesce(CASE WHEN p_contribuinte THEN g.gtpauta
                                             ELSE g.gtpautancontricms END, 0)::numeric AS pauta,
                               coalesce(CASE WHEN p_contribuinte THEN g.gtaliqicms
                                             ELSE g.gtaliqicmsncontricms END, 0)::numeric AS aliq,
                               coalesce(CASE WHEN p_contribuinte THEN g.gtpercipi
                                             ELSE g.gtpercipincontricms END, 0)::numeric
                                   AS aliqipi,
                               CASE WHEN p_contribuinte THEN g.gtipi_cst
                                    ELSE g.gtipi_cstncontricms END AS ipi_cst,
                               coalesce(CASE WHEN p_contribuinte THEN g.gtaliqicmsret
                                             ELSE g.gtaliqicmsretncontr END, 0)::numeric
                                   AS st_aliq,
                               coalesce(CASE WHEN p_contribuinte THEN g.gtpautaret
                                             ELSE g.gtpautaretncontr END, 0)::numeric
                                   AS st_pauta,
                               coalesce(CASE WHEN p_contribuinte THEN g.gt_formula_st
                                             ELSE g.gt_formula_stncontr END, 0) AS st_formula,
                               coalesce(CASE WHEN p_contribuinte THEN g.gtpercrbcicmsret
                                             ELSE g.gtpercrbcicmsretncontr END, 0)::numeric
                                   AS st_parte,
                               coalesce(CASE WHEN p_contribuinte THEN g.gtaliqiva
                                             ELSE g.gtaliqivancontr END, 0)::numeric AS st_mva,
                               coalesce(o.opnfsta IN ('C', 'GC'), false) AS st_op,
                               CASE WHEN o.opnfpiscofins = 'S' THEN o.opnfpis
                                    ELSE p_est.estpis END AS pis,
                               CASE WHEN o.opnfpiscofins = 'S' THEN o.opnfpis_cst
                                    ELSE p_est.estpis_cst END AS pis_cst,
                               CASE WHEN o.opnfpiscofins = 'S' THEN o.opnfpis_aliqvalor::numeric
                                    ELSE p_est.estpis_aliqvalor::numeric END AS pis_aliqvalor,
                               CASE WHEN o.opnfpiscofins = 'S' THEN o.opnfpis_percred
                                    ELSE p_est.estpis_percred END AS pis_percred,
                               CASE WHEN o.opnfpiscofins = 'S' THEN o.opnfcofins
                                    ELSE p_est.estcofins END AS cofins,
                               CASE WHEN o.opnfpiscofins = 'S' THEN o.opnfcofins_cst
                                    ELSE p_est.estcofins_cst END AS cofins_cst,
                               CASE WHEN o.opnfpiscofins = 'S'
                                    THEN o.opnfcofins_aliqvalor::numeric
                                    ELSE p_est.estcofins_aliqvalor::numeric END AS cofins_aliqvalor,
                               CASE WHEN o.opnfpiscofins = 'S' THEN o.opnfcofins_percred
                                    ELSE p_est.estcofins_percred END AS cofins_percred,
                               p_est.estccsa AS estccsa, p_est.estitem AS estitem
                        FROM (SELECT coalesce(p_valortotal, 0) AS valor,
                                     coalesce(p_qtde, 0) AS qtde) v
                        LEFT JOIN gt g ON g.gtcod = p_gtcod
                        LEFT JOIN opnf o ON o.opnfcod = p_opnfcod
                        OFFSET 0
                    ) a
                    OFFSET 0
                ) h
                OFFSET 0
            ) i
            OFFSET 0
        ) b
        OFFSET 0
    ) c
$$;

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
LANGUAGE sql STABLE ROWS 1
AS $$
    SELECT x.*
    FROM (SELECT 1) s
    LEFT JOIN est e ON e.estempparcod = p_empresa AND e.estprocod = p_produto
    CROSS JOIN LATERAL f_fat_impostos_item(p_empresa, p_opnfcod, p_gtcod, p_contribuinte,
                                           p_produto, p_livro, p_uf_empresa, p_uf_destino,
                                           p_qtde, p_valortotal, e) x
$$;
