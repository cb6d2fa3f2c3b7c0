-- Pricing of the demonstration company: its tax regime and address, a PIS/COFINS code, a tax
-- group with its rules, a few products with their stock rows and last entries, a book linked
-- to the standard one, and the price rows of both books, so that the price grid ("Precificação")
-- shows real figures.

INSERT INTO regtrib (regtribcod, regtribdes, regtribaprovcredicms)
VALUES (9001, 'LUCRO REAL (DEMO)', 'S');
SELECT setval('regtrib_regtribcod_seq', greatest(9001, (SELECT max(regtribcod) FROM regtrib)));

UPDATE par SET parmuncod = 3550308 WHERE parcod = 1;
UPDATE emp SET empregtribcod = 9001, empaprovcredpiscofins = 'S', emppercdespfixa = 3,
               emppercirpj = 1.2, empperccsll = 1.08
 WHERE empparcod = 1;
UPDATE conf SET confnumcasadecpreco = 2 WHERE confempparcod = 1;

INSERT INTO cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, cstpiscofins_regtribcod,
                          cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins)
VALUES ('01', 'OPERACAO TRIBUTAVEL COM ALIQUOTA BASICA', 9001, 1.65, 7.6)
ON CONFLICT DO NOTHING;

-- CST with the goods' origin first (0, national; situation 00), as the invoice's items carry it.
INSERT INTO gt (gtcod, gtdes, gtaliqicms, gtaliqefet, gtcst)
VALUES (9001, 'ICMS 18% SP', 18, 18, '000');
SELECT setval('seq_gt', greatest(9001, (SELECT max(gtcod) FROM gt)));

INSERT INTO marcas (marcasdes) VALUES ('MARCA DA CASA');

INSERT INTO pro (procod, prodes, prodesreduzida, proref, proncm, promarcascod, protipo)
SELECT v.cod, v.des, v.des, v.ref, v.ncm, m.marcascod, 'PR'
  FROM (VALUES (9101, 'ARROZ TIPO 1 5KG', 'AR5', '10063021'),
               (9102, 'FEIJAO CARIOCA 1KG', 'FJ1', '07133319'),
               (9103, 'OLEO DE SOJA 900ML', 'OL9', '15079011'),
               (9104, 'ACUCAR CRISTAL 5KG', 'AC5', '17019900'),
               (9105, 'CAFE TORRADO 500G', 'CF5', '09012100')) AS v(cod, des, ref, ncm)
  JOIN marcas m ON m.marcasdes = 'MARCA DA CASA';

INSERT INTO uve (uvecod, uveprocod, uvetipo, uvedes, uveun, uvemult, uvecodbar)
VALUES (9101, 9101, 'P', 'FARDO 6X5KG', 'FD', 6, '7890000091015'),
       (9102, 9102, 'P', 'FARDO 10X1KG', 'FD', 10, '7890000091022'),
       (9103, 9103, 'P', 'CAIXA 20X900ML', 'CX', 20, '7890000091039'),
       (9104, 9104, 'P', 'FARDO 6X5KG', 'FD', 6, '7890000091046'),
       (9105, 9105, 'P', 'CAIXA 20X500G', 'CX', 20, '7890000091053');

INSERT INTO est (estempparcod, estprocod, estqtde, estforalinha, estdispven,
                 estcstpiscofinscod, estaliqipi, estdtultentr, estvlnfultentr,
                 estvlfreteultentr, estvlipiultentr, estvlstultentr, estvloutrosultentr,
                 estvldescultentr, estperccredicmsultentr, estvlcredicmsultentr,
                 estperccredpiscofinsultentr, estvlcredpiscofinsultentr, estaprovcredicms,
                 estcustocompra, estcustoreal)
VALUES (1, 9101, 120, 'N', 'S', '01', 0, DATE '2026-11-03', 120.00, 3.00, 0, 0, 0, 1.20, 12,
        14.40, 9.25, 11.10, 'S', 121.80, 96.30),
       (1, 9102, 80, 'N', 'S', '01', 0, DATE '2026-11-10', 62.00, 1.50, 0, 0, 0, 0, 12, 7.44,
        9.25, 5.74, 'S', 63.50, 50.32),
       (1, 9103, 200, 'N', 'S', '01', 0, DATE '2026-10-28', 118.00, 2.50, 0, 0, 0.50, 0, 12,
        14.16, 9.25, 10.92, 'S', 121.00, 95.92),
       (1, 9104, 60, 'N', 'S', '01', 0, DATE '2026-11-15', 98.00, 2.00, 0, 0, 0, 2.00, 12,
        11.76, 9.25, 9.07, 'S', 98.00, 77.17),
       (1, 9105, 90, 'N', 'S', '01', 5, DATE '2026-11-20', 210.00, 4.00, 10.50, 0, 0, 0, 12,
        25.20, 9.25, 19.43, 'S', 224.50, 179.87);

-- Coffee keeps its own rule; the other NCMs follow the state rule.
INSERT INTO trib (tribregtribcod, tribuforig, tribufdest, tribncm, tribgtcod)
VALUES (9001, 'SP', 'SP', '10063021', 9001),
       (9001, 'SP', 'SP', '07133319', 9001),
       (9001, 'SP', 'SP', '15079011', 9001),
       (9001, 'SP', 'SP', '17019900', 9001);
INSERT INTO tribpro (tribproprocod, tribproregtribcod, tribprouforig, tribproufdest,
                     tribprogtcod)
VALUES (9105, 9001, 'SP', 'SP', 9001);

UPDATE lp SET lpempparcod = 1, lppercfrete = 2 WHERE lpdes = 'LIVRO PADRAO';
INSERT INTO lp (lpdes, lpuf, lpempparcod, lppercfrete, lplpcod, lplpperc)
SELECT 'LIVRO ATACADO (VINCULADO)', 'SP', 1, 2, lpcod, 5 FROM lp WHERE lpdes = 'LIVRO PADRAO';

INSERT INTO preco (precolpcod, precoprocod, precodisp, precoperccom, precopercncontr,
                   precomargideal, precovlvendafuturo, precovlvendaatual, precodesc, precoaum,
                   acao, precocadusuparcod, precocadhorario)
SELECT lp.lpcod, v.pro, 'S', 3, 5, v.marg,
       round(v.futuro * (CASE WHEN lp.lplpcod > 0 THEN 1.05 ELSE 1 END), 2),
       round(v.atual * (CASE WHEN lp.lplpcod > 0 THEN 1.05 ELSE 1 END), 2), 0, 0,
       'INSERCAO DE PRECO NA TELA DE PRECIFICAÇÃO', 2, TIMESTAMP '2026-11-25 09:00'
  FROM (VALUES (9101, 18, 185.00, 179.90), (9102, 20, 99.00, 95.50),
               (9103, 15, 165.00, 169.90), (9104, 16, 129.90, 124.00),
               (9105, 22, 335.00, 329.00)) AS v(pro, marg, futuro, atual)
  CROSS JOIN lp
 WHERE lp.lpdes IN ('LIVRO PADRAO', 'LIVRO ATACADO (VINCULADO)');

-- The company's own book (a promotion's items are priced by it when it names no client).
UPDATE conf SET conflpcod = (SELECT lpcod FROM lp WHERE lpdes = 'LIVRO PADRAO')
 WHERE confempparcod = 1 AND conflpcod IS NULL;
