-- The demo's tax groups as a new user finds them: every CFOP told exit or entry by its first
-- digit (the tax-group lookups offer only their own), an interstate outgoing group, an entry
-- group and the special groups of the first demo product from São Paulo to two states.
UPDATE cfop SET cfopnat = CASE WHEN cfopcod >= 5000 THEN 'S' ELSE 'E' END WHERE cfopnat IS NULL;
INSERT INTO cfop (cfopcod, cfopdes, cfopnat) VALUES (1102, 'COMPRA PARA COMERCIALIZACAO', 'E')
ON CONFLICT DO NOTHING;

INSERT INTO gt (gtcod, gtdes, gtcfopcod, gtcstcod, gtisento, gtmodalidbcicms, gtaliqicms,
                gtpercredbc, gtaliqefet, gtncontribcfopcod, gtncontribcstcod, gtncontribaliqicms)
VALUES (9004, 'ICMS 12% INTERESTADUAL', 6102, '000', 'N', 3, 12, 100, 12, 6102, '000', 12);
SELECT setval('seq_gt', greatest(9004, (SELECT max(gtcod) FROM gt)));

INSERT INTO gtentr (gtentrcod, gtentr_des, gtentr_aliqicms, gtentr_percrbcicms, gtentr_isento,
                    gtentr_cfopcod, gtentr_cst, gtentr_modbcicms, gtentr_modbcicmsret)
VALUES (1, 'COMPRA TRIBUTADA 18%', 18, 100, 'N', 1102, '000', 3, 4);
SELECT setval('seq_gtentr', greatest(1, (SELECT max(gtentrcod) FROM gtentr)));

INSERT INTO estgt (estgtestempparcod, estgtestprocod, estgtufsiglaorig, estgtufsigladest,
                   estgtgtcod)
VALUES (1, 1, 'SP', 'RJ', 9004), (1, 1, 'SP', 'MG', 9004);
