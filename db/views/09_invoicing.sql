-- Invoicing for the reporting and information queries: one row per invoice item, with the
-- invoice's columns repeated on each of its rows; an invoice without items has one row with
-- NULL item columns. fat_vl is the invoice total on the invoice's first row (its lowest item,
-- or its only row) and 0 on the others, so sums of fat_vl over the view are invoice totals;
-- fat_vl_tr and fat_vl_bo are the line's goods value on exchange (TR) and bonus (BV, BO)
-- invoices, 0 on the others. fat_forn_cod is the supplier of the line's product in the
-- invoice's company (its main supplier, fpetipo 'P', else the lowest code; NULL when none), a
-- sub-select that only the readers naming it pay for. fat_qtmult is the line's quantity in base
-- units (NULL on an invoice without items); fat_opnftipo_cod repeats fat_opnf_tipo under the
-- name the purchase suggestion reads.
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
       CASE WHEN i.nfiseq IS NULL
                 OR i.nfiseq = (SELECT min(x.nfiseq) FROM nfi x WHERE x.nfinfcod = n.nfcod)
            THEN n.nfvl ELSE 0 END AS fat_vl,
       CASE WHEN o.opnftopnfcod = 'TR' THEN coalesce(i.nfivl, 0) ELSE 0 END AS fat_vl_tr,
       CASE WHEN o.opnftopnfcod IN ('BV', 'BO') THEN coalesce(i.nfivl, 0) ELSE 0 END AS fat_vl_bo,
       (SELECT x.fpeforparcod FROM fpe x
         WHERE x.fpeempparcod = n.nfempparcod AND x.fpeprocod = i.nfiprocod
         ORDER BY x.fpetipo = 'P' DESC, x.fpeforparcod
         LIMIT 1) AS fat_forn_cod,
       i.nfiqtde * i.nfiuvemult AS fat_qtmult,
       o.opnftopnfcod AS fat_opnftipo_cod
FROM nf n
LEFT JOIN opnf o ON o.opnfcod = n.nfopnfcod
LEFT JOIN par p ON p.parcod = n.nfparcod
LEFT JOIN nfi i ON i.nfinfcod = n.nfcod;
