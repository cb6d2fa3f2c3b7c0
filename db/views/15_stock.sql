-- Stock rows for the purchase suggestion: one row per stock row (est) with the product, its
-- principal packaging (uvetipo 'P', the lowest code), its principal supplier in the company (the
-- rule of sd.vw_fat's fat_forn_cod), its department codes, the last entry, the quantities in base
-- units and the costs. est_girodia is the units sold in the company over the last 90 days
-- (invoices not "EX" of operation types VE, VI, VV) divided by 90; est_duracao and
-- est_duracaodisp are the stock and the available stock divided by it (0 without turnover);
-- est_qtmin is the registered minimum when above 0, else the principal supplier's lead time
-- times the turnover, else 0; est_qtmin_cad is the registered minimum alone. The sub-selects run
-- only for the rows a reader keeps, so the company and supplier conditions of a reader filter the
-- stock rows first; the turnover's is an aggregate of one row joined on true, which the planner
-- drops for a reader that names none of the four columns made from it (the purchase suggestion
-- takes the turnover from its own sales aggregate instead of reading the invoices twice).
CREATE VIEW sd.vw_est AS
SELECT e.estempparcod AS est_emp_cod,
       e.estprocod AS est_pro_cod,
       p.prodes AS est_pro_des,
       u.uvecod AS est_uve_cod,
       u.uvedes AS est_uve_des,
       u.uveun AS est_uve_un,
       f.forparcod AS est_forn_cod,
       p.prodeppcod AS est_depp_cod,
       p.prosecpcod AS est_secp_cod,
       p.procatcod AS est_cat_cod,
       p.proscatcod AS est_scat_cod,
       e.estforalinha AS est_foralinha,
       e.estdtultentr AS est_dtultentr,
       e.estqtdeultentr AS est_qtultentr,
       e.estvlnfultentr AS est_vlultentr,
       coalesce(e.estqtde, 0) AS est_qt,
       d.disp AS est_qtdisp,
       g.girodia AS est_girodia,
       CASE WHEN g.girodia > 0 THEN coalesce(e.estqtde, 0) / g.girodia ELSE 0 END AS est_duracao,
       CASE WHEN g.girodia > 0 THEN d.disp / g.girodia ELSE 0 END AS est_duracaodisp,
       CASE WHEN e.estqtdemin > 0 THEN e.estqtdemin
            ELSE coalesce(f.forpze * g.girodia, 0) END AS est_qtmin,
       coalesce(e.estqtdecompra, 0) AS est_qtcompra,
       e.estaprovcredicms AS est_aprovcredicms,
       e.estcustoreal AS est_custoreal,
       e.estcustocompra AS est_custocompra,
       e.estqtdemin AS est_qtmin_cad
FROM est e
JOIN pro p ON p.procod = e.estprocod
CROSS JOIN LATERAL (
    SELECT coalesce(e.estqtde, 0) - coalesce(e.estqtderes, 0) - coalesce(e.estqtdebloq, 0)
           - coalesce(e.estqtdepend, 0) - coalesce(e.estqtdediverg, 0) AS disp
) d
LEFT JOIN LATERAL (
    SELECT x.uvecod, x.uvedes, x.uveun FROM uve_base x
    WHERE x.uveprocod = e.estprocod AND x.uvetipo = 'P'
    ORDER BY x.uvecod
    LIMIT 1
) u ON true
LEFT JOIN LATERAL (
    SELECT x.fpeforparcod AS forparcod, fo.forpze FROM fpe x
    LEFT JOIN forn fo ON fo.forparcod = x.fpeforparcod
    WHERE x.fpeempparcod = e.estempparcod AND x.fpeprocod = e.estprocod
    ORDER BY x.fpetipo = 'P' DESC, x.fpeforparcod
    LIMIT 1
) f ON true
LEFT JOIN LATERAL (
    SELECT coalesce(sum(i.nfiqtde * i.nfiuvemult), 0) / 90.0 AS girodia
    FROM nfi i
    JOIN nf n ON n.nfcod = i.nfinfcod
    JOIN opnf o ON o.opnfcod = n.nfopnfcod
    WHERE i.nfiprocod = e.estprocod
      AND n.nfempparcod = e.estempparcod
      AND n.nfsta <> 'EX'
      AND o.opnftopnfcod IN ('VE', 'VI', 'VV')
      AND n.nfdtemi >= current_date - 90
) g ON true;
