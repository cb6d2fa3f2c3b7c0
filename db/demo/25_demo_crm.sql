-- Visit scheduling: Rafael (22) is in criterion group 1; a client who buys more is visited
-- sooner.
UPDATE rca SET rca_cva_id = 1 WHERE rcaparcod = 22;
INSERT INTO crit_agendamento (cra_cva_id, cra_valor1, cra_valor2, cra_prazo) VALUES
    (1, 0, 999.99, 30),
    (1, 1000, 9999.99, 15),
    (1, 10000, 99999999.99, 7);
