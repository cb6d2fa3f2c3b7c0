-- Invoicing for the reporting and information queries: one row per invoice item, with the
-- invoice's columns repeated on each of its rows; an invoice without items has one row with
-- NULL item columns. fat_vl is the invoice total spread over its items by their goods value
-- (nfivl), in cents, the rounding remainder on the invoice's first item (all of it there when
-- the items have no value; the whole total on the only row of an invoice without items), so
-- sums of fat_vl over the view are invoice totals and sums by product group share them out
-- (the invoice's goods value, first item and remainder come from a lateral aggregate read once
-- per invoice, which the planner drops for readers not naming fat_vl);
-- fat_vl_tr and fat_vl_bo are the line's goods value on exchange (TR) and bonus (BV, BO)
-- invoices, 0 on the others. fat_forn_cod is the supplier of the line's product in the
-- invoice's company (its main supplier, fpetipo 'P', else the lowest code; NULL when none), a
-- sub-select that only the readers naming it pay for. fat_qtmult is the line's quantity in base
-- units (NULL on an invoice without items); fat_opnftipo_cod repeats fat_opnf_tipo under the
-- name the purchase suggestion reads. fat_custo is the line's real cost as the invoice
-- writers store it (nficustoreal); the names and codes after it (representative, client's
-- trade name, locality, plan, collection type, the product's department, section, category and
-- subcategory, supplier, company, operation) are sub-selects or columns of joined rows, so
-- readers that do not name them do not pay for them.
CREATE VIEW sd.vw_fat AS
SELECT n.nfcod AS fat_nf_cod,
       n.nfempparcod AS fat_emp_cod,
       n.nfparcod AS fat_par_cod,
       p.pardes AS fat_par_des,
       n.nfrcaparcod AS fat_rca_cod,
       n.nfnum AS fat_nf_num,
       n.nfserie AS fat_nf_serie,
       n.nfsta AS fat_nf_sta,
       n.nfdtemi AS fat_nf_dtemi,
       n.nfcadhorario AS fat_nf_dtlan,
       n.nfdtsai AS fat_nf_dtsai,
       n.nfopnfcod AS fat_opnf_cod,
       o.opnftopnfcod AS fat_opnf_tipo,
       o.opnfsta AS fat_opnf_sta,
       i.nfiseq AS fat_nfi_seq,
       i.nfiprocod AS fat_pro_cod,
       CASE WHEN i.nfiseq IS NULL THEN n.nfvl
            ELSE CASE WHEN r.total > 0 THEN round(n.nfvl * coalesce(i.nfivl, 0) / r.total, 2)
                      ELSE 0 END
                 + CASE WHEN i.nfiseq = r.primeiro THEN r.resto ELSE 0 END END AS fat_vl,
       CASE WHEN o.opnftopnfcod = 'TR' THEN coalesce(i.nfivl, 0) ELSE 0 END AS fat_vl_tr,
       CASE WHEN o.opnftopnfcod IN ('BV', 'BO') THEN coalesce(i.nfivl, 0) ELSE 0 END AS fat_vl_bo,
       (SELECT x.fpeforparcod FROM fpe x
         WHERE x.fpeempparcod = n.nfempparcod AND x.fpeprocod = i.nfiprocod
         ORDER BY x.fpetipo = 'P' DESC, x.fpeforparcod
         LIMIT 1) AS fat_forn_cod,
       i.nfiqtde * i.nfiuvemult AS fat_qtmult,
       o.opnftopnfcod AS fat_opnftipo_cod,
       i.nficustoreal AS fat_custo,
       (SELECT x.pardes FROM par x WHERE x.parcod = n.nfrcaparcod) AS fat_rca_des,
       (SELECT x.parfan FROM par x WHERE x.parcod = n.nfrcaparcod) AS fat_rca_fan,
       p.parfan AS fat_par_fan,
       (SELECT c.cliloccod FROM cli c WHERE c.cliparcod = n.nfparcod) AS fat_loc_cod,
       (SELECT l.locdes FROM cli c JOIN loc l ON l.loccod = c.cliloccod
         WHERE c.cliparcod = n.nfparcod) AS fat_loc_des,
       n.nfplpgcod AS fat_plpg_cod,
       (SELECT x.plpgdes FROM plpg x WHERE x.plpgcod = n.nfplpgcod) AS fat_plpg_des,
       n.nftccod AS fat_tc_cod,
       (SELECT x.tcdes FROM tc x WHERE x.tccod = n.nftccod) AS fat_tc_des,
       (SELECT x.prodeppcod FROM pro x WHERE x.procod = i.nfiprocod) AS fat_depp_cod,
       (SELECT d.deppdes FROM pro x JOIN depp d ON d.deppcod = x.prodeppcod
         WHERE x.procod = i.nfiprocod) AS fat_depp_des,
       (SELECT x.prosecpcod FROM pro x WHERE x.procod = i.nfiprocod) AS fat_secp_cod,
       (SELECT d.secpdes FROM pro x JOIN secp d ON d.secpcod = x.prosecpcod
         WHERE x.procod = i.nfiprocod) AS fat_secp_des,
       (SELECT x.procatcod FROM pro x WHERE x.procod = i.nfiprocod) AS fat_cat_cod,
       (SELECT d.catdes FROM pro x JOIN cat d ON d.catcod = x.procatcod
         WHERE x.procod = i.nfiprocod) AS fat_cat_des,
       (SELECT x.proscatcod FROM pro x WHERE x.procod = i.nfiprocod) AS fat_scat_cod,
       (SELECT d.scatdes FROM pro x JOIN scat d ON d.scatcod = x.proscatcod
         WHERE x.procod = i.nfiprocod) AS fat_scat_des,
       (SELECT f.pardes FROM par f
         WHERE f.parcod = (SELECT x.fpeforparcod FROM fpe x
                            WHERE x.fpeempparcod = n.nfempparcod AND x.fpeprocod = i.nfiprocod
                            ORDER BY x.fpetipo = 'P' DESC, x.fpeforparcod
                            LIMIT 1)) AS fat_forn_des,
       (SELECT f.parfan FROM par f
         WHERE f.parcod = (SELECT x.fpeforparcod FROM fpe x
                            WHERE x.fpeempparcod = n.nfempparcod AND x.fpeprocod = i.nfiprocod
                            ORDER BY x.fpetipo = 'P' DESC, x.fpeforparcod
                            LIMIT 1)) AS fat_forn_fan,
       (SELECT x.pardes FROM par x WHERE x.parcod = n.nfempparcod) AS fat_emp_des,
       (SELECT x.parfan FROM par x WHERE x.parcod = n.nfempparcod) AS fat_emp_fan,
       o.opnfdes AS fat_opnf_des,
       -- What the sales reports read besides: the line's list value (list unit price times
       -- quantity) and goods value, the invoice's supervisor and the representative's category,
       -- the client's group, sales area, activity branch, promoter and state, the product's
       -- name, brand, family and application in the invoice's company, the operation type's
       -- name and the coupon's fiscal printer.
       CASE WHEN i.nfiseq IS NOT NULL
            THEN round(cast(coalesce(i.nfivltabunit, 0) * coalesce(i.nfiqtde, 0) AS numeric), 2)
       END AS fat_vltab,
       i.nfivl AS fat_vlpro,
       n.nfsupparcod AS fat_sup_cod,
       (SELECT x.pardes FROM par x WHERE x.parcod = n.nfsupparcod) AS fat_sup_des,
       (SELECT r.rcacrcod FROM rca r WHERE r.rcaparcod = n.nfrcaparcod) AS fat_cr_cod,
       (SELECT c.cli_cg_codigo FROM cli c WHERE c.cliparcod = n.nfparcod) AS fat_cg_cod,
       (SELECT g.cg_descricao FROM cli c JOIN cliente_grupo g ON g.cg_codigo = c.cli_cg_codigo
         WHERE c.cliparcod = n.nfparcod) AS fat_cg_des,
       (SELECT c.cli_av_codigo FROM cli c WHERE c.cliparcod = n.nfparcod) AS fat_av_cod,
       (SELECT a.av_descricao FROM cli c JOIN area_venda a ON a.av_codigo = c.cli_av_codigo
         WHERE c.cliparcod = n.nfparcod) AS fat_av_des,
       (SELECT c.cliracod FROM cli c WHERE c.cliparcod = n.nfparcod) AS fat_ra_cod,
       (SELECT a.rades FROM cli c JOIN ra a ON a.racod = c.cliracod
         WHERE c.cliparcod = n.nfparcod) AS fat_ra_des,
       (SELECT c.clipromparcod FROM cli c WHERE c.cliparcod = n.nfparcod) AS fat_prom_cod,
       (SELECT m.munufsigla FROM mun m WHERE m.muncod = p.parmuncod) AS fat_uf,
       (SELECT x.prodes FROM pro x WHERE x.procod = i.nfiprocod) AS fat_pro_des,
       (SELECT x.promarcascod FROM pro x WHERE x.procod = i.nfiprocod) AS fat_marca_cod,
       (SELECT d.marcasdes FROM pro x JOIN marcas d ON d.marcascod = x.promarcascod
         WHERE x.procod = i.nfiprocod) AS fat_marca_des,
       (SELECT x.profamcod FROM pro x WHERE x.procod = i.nfiprocod) AS fat_fam_cod,
       (SELECT d.famdes FROM pro x JOIN fam d ON d.famcod = x.profamcod
         WHERE x.procod = i.nfiprocod) AS fat_fam_des,
       (SELECT e.estappcod FROM est e
         WHERE e.estempparcod = n.nfempparcod AND e.estprocod = i.nfiprocod) AS fat_app_cod,
       (SELECT a.appdes FROM est e JOIN app a ON a.appcod = e.estappcod
         WHERE e.estempparcod = n.nfempparcod AND e.estprocod = i.nfiprocod) AS fat_app_des,
       (SELECT t.topnfdes FROM topnf t WHERE t.topnfcod = o.opnftopnfcod) AS fat_topnf_des,
       n.nf_numserieecf AS fat_ecf_serie,
       -- What the commission screen reads: the line's goods value on return (DC) invoices (0 on
       -- the others); the representative's rate billing copied onto the line, on sales lines
       -- (fat_rca_perccom) and on return lines (fat_rca_perccom_dc) apart, so that a return
       -- never adds commission to the sales (a return line without its own rate takes the
       -- rate of the same product's line on the invoice it returns, since the returns copy
       -- none); the return reason's penalty (% on returns only);
       -- rates and penalty as numeric, so that sums of them round to a number of places;
       -- the client's name as the screens show it, its trade name or else its name.
       CASE WHEN o.opnftopnfcod = 'DC' THEN coalesce(i.nfivl, 0) ELSE 0 END AS fat_vl_dc,
       CASE WHEN o.opnftopnfcod IS DISTINCT FROM 'DC' THEN i.nfipcrceperccom::numeric END
           AS fat_rca_perccom,
       CASE WHEN o.opnftopnfcod = 'DC'
            THEN coalesce(i.nfipcrceperccom,
                          (SELECT v.nfipcrceperccom FROM nfi v
                            WHERE v.nfinfcod = n.nfdevolnfcod AND v.nfiprocod = i.nfiprocod
                            ORDER BY v.nfiuvecod IS NOT DISTINCT FROM i.nfiuvecod DESC, v.nfiseq
                            LIMIT 1))::numeric
       END AS fat_rca_perccom_dc,
       CASE WHEN o.opnftopnfcod = 'DC'
            THEN (SELECT t.tdvnf_penalidade::numeric FROM tdvnf t
                   WHERE t.tdvnf_id = n.nfmotivdevolnfcod)
       END AS fat_penalidade_dc,
       coalesce(nullif(trim(p.parfan), ''), p.pardes) AS fat_par_despadrao
FROM nf n
LEFT JOIN opnf o ON o.opnfcod = n.nfopnfcod
LEFT JOIN par p ON p.parcod = n.nfparcod
LEFT JOIN nfi i ON i.nfinfcod = n.nfcod
-- The invoice's share-out, once per invoice: its goods value, its first item and the rounding
-- remainder. A lateral aggregate returns one row, so the planner drops it for readers that do
-- not name fat_vl.
LEFT JOIN LATERAL (
    SELECT max(y.total) AS total,
           min(y.nfiseq) AS primeiro,
           n.nfvl - CASE WHEN max(y.total) > 0
                         THEN sum(round(n.nfvl * y.vl / nullif(y.total, 0), 2))
                         ELSE 0 END AS resto
      FROM (SELECT x.nfiseq, coalesce(x.nfivl, 0) AS vl,
                   sum(coalesce(x.nfivl, 0)) OVER () AS total
              FROM nfi x WHERE x.nfinfcod = n.nfcod) y) r ON true
WHERE n.nfcod > 0;
