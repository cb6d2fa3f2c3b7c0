-- The demonstration fleet: the employee who drives (party 24) as a driver, one fleet category
-- and one truck of the demo company that he usually drives, and the office assistant (party 23)
-- as the loadings' checker.

INSERT INTO mot (motparcod, motcrcod, motcnhcat, motcnhreg, motcnhemissao, motcnhvalidade)
VALUES (24, 1, 'E', '04512378901', '2021-03-10', '2031-03-10');

INSERT INTO categoriafrota (categfrotacod, categfrotades, categfrotacapacidade) VALUES
    (1, 'TRUCK', 14000);
SELECT setval('categoriafrota_categfrotacod_seq', 1);

INSERT INTO vei (veicod, veides, veiplaca, veimotcod, vei_capacidade, vei_volume, veiufplaca,
                 veiativo, veiempparcod, veicategfrotacod, veitipofrota, veimodelo)
VALUES (1, 'TRUCK BAU 14T', 'BRA2E19', 24, 14000, 48, 'SP', 'A', 1, 1, 'P', 'TRUCK 4X2');
SELECT setval('seq_vei', 1);

INSERT INTO conferente (conferenteparcod, conferentecrcod) VALUES (23, 1);
