-- Orders for the reporting and information queries: one row per order with its value and the
-- type and status of its fiscal operation.
CREATE VIEW sd.vw_pv AS
SELECT p.pvcod AS pv_cod,
       p.pvempparcod AS pv_emp_cod,
       p.pvsta AS pv_sta,
       p.pvcadhorario AS pv_dtlan,
       p.pvopnfcod AS pv_opnf_cod,
       o.opnftopnfcod AS pv_opnf_tipo,
       o.opnfsta AS pv_opnf_sta,
       p.pvvltotal AS pv_vl
FROM pv p
LEFT JOIN opnf o ON o.opnfcod = p.pvopnfcod;
