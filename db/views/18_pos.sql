-- The registered fiscal printers of each company, under the names the printer readers use: the
-- register's row (maq_ecf) with its company and its manufacture serial, which is both the
-- printer's serial number and its series.
CREATE VIEW ecf AS
SELECT maq_ecf_id AS ecfcod,
       maq_empparcod AS ecfempparcod,
       maq_ecf_fab AS ecfnumserie,
       maq_ecf_fab AS ecfserie,
       maq_ecf_mod AS ecfmodelo,
       maq_ecf_cx AS ecfcaixa
FROM maq_ecf;
