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

-- Freight of the company's own deliveries: the CT-e operation of the CT-e screen, a management
-- one (status "G", as the demo's sale of goods), which carries that sale's invoices; taxed by
-- its own groups inside and outside the state (CST 00, 12 %) and numbered in its own CT-e
-- sequence. The certificate and the authority stay each installation's own.
INSERT INTO topnf (topnfcod, topnfdes) VALUES ('CT', 'CONHECIMENTO DE TRANSPORTE')
ON CONFLICT DO NOTHING;
INSERT INTO cfop (cfopcod, cfopdes) VALUES
    (5353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL'),
    (6353, 'PRESTACAO DE SERVICO DE TRANSPORTE A ESTABELECIMENTO COMERCIAL DE OUTRO ESTADO')
ON CONFLICT DO NOTHING;
INSERT INTO gt (gtcod, gtdes, gtaliqicms, gtaliqefet, gtcst, gtcfopcod) VALUES
    (9002, 'ICMS FRETE 12% SP', 12, 12, '00', 5353),
    (9003, 'ICMS FRETE 12% INTERESTADUAL', 12, 12, '00', 6353);
SELECT setval('seq_gt', greatest(9003, (SELECT max(gtcod) FROM gt)));
INSERT INTO opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp, opnfcpr,
                  opnfgtcode, opnfgtcodi) VALUES
    (50, 'PRESTACAO DE SERVICO DE TRANSPORTE', 'S', 'CT', 'G', 'A', 'CT', 'N', 9002, 9003);
INSERT INTO lay (laycod, laydes, laymodelo) VALUES (57, 'CT-E', '57');
INSERT INTO el (elempparcod, ellaycod, elnfnum, elnfserie) VALUES (1, 57, 0, '1');
INSERT INTO eol (eolempparcod, eolopnfcod, eollaycod) VALUES (1, 50, 57);
