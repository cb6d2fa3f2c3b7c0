-- Invoicing for the reporting and information queries. So far one row per invoice; the invoicing
-- work turns it into its rows per item (client, product, supplier) keeping these columns.
CREATE VIEW sd.vw_fat AS
SELECT n.nfcod AS fat_nf_cod,
       n.nfempparcod AS fat_emp_cod,
       n.nfparcod AS fat_par_cod,
       n.nfrcaparcod AS fat_rca_cod,
       n.nfnum AS fat_nf_num,
       n.nfserie AS fat_nf_serie,
       n.nfsta AS fat_nf_sta,
       n.nfdtemi AS fat_nf_dtemi,
       n.nfcadhorario AS fat_nf_dtlan,
       n.nfopnfcod AS fat_opnf_cod,
       o.opnftopnfcod AS fat_opnf_tipo,
       o.opnfsta AS fat_opnf_sta,
       n.nfvl AS fat_vl
FROM nf n
LEFT JOIN opnf o ON o.opnfcod = n.nfopnfcod;
