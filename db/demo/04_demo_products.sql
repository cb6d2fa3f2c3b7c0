-- A small product catalogue in the demonstration company: the tax regime and its PIS/COFINS
-- situations, commission categories, NCMs, units, brands, the resale application, sections,
-- categories and subcategories below the department MERCEARIA, two suppliers and a few products
-- with their stock rows, packagings (one main each) and main supplier.

INSERT INTO regtrib (regtribdes, regtribaprovcredicms) VALUES ('LUCRO REAL', 'S');
UPDATE emp SET empregtribcod = (SELECT max(regtribcod) FROM regtrib) WHERE empparcod = 1;

INSERT INTO cstpiscofins (cstpiscofinscod, cstpiscofins_descricao, cstpiscofins_regtribcod,
                          cstpiscofins_nat, cstpiscofins_aliq_pis, cstpiscofins_aliq_cofins)
SELECT c, d, (SELECT max(regtribcod) FROM regtrib), n, p, f
  FROM (VALUES ('01', 'OPERACAO TRIBUTAVEL COM ALIQUOTA BASICA', 'S', 1.65, 7.6),
               ('06', 'OPERACAO TRIBUTAVEL A ALIQUOTA ZERO', 'S', NULL, NULL),
               ('50', 'OPERACAO COM DIREITO A CREDITO', 'E', NULL, NULL)) AS v (c, d, n, p, f)
ON CONFLICT DO NOTHING;

INSERT INTO ce (cecod, cedes, cesigla) VALUES (1, 'NORMAL', 'N'), (2, 'PROMOCIONAL', 'P')
ON CONFLICT DO NOTHING;

INSERT INTO ncm (ncmnum, ncmdes) VALUES
    ('10063021', 'ARROZ SEMIBRANQUEADO OU BRANQUEADO, POLIDO OU BRUNIDO'),
    ('07133399', 'FEIJAO COMUM, SECO, EM GRAOS'),
    ('22029900', 'OUTRAS BEBIDAS NAO ALCOOLICAS')
ON CONFLICT DO NOTHING;

INSERT INTO unidade (uncod, undes) VALUES ('UN', 'UNIDADE'), ('FD', 'FARDO'), ('PC', 'PACOTE')
ON CONFLICT DO NOTHING;

INSERT INTO marcas (marcasdes) VALUES ('TIO JOAO'), ('CAMIL'), ('GUARANA ANTARCTICA');

INSERT INTO app (appdes, appsigla) VALUES ('REVENDA', 'RE');

WITH s AS (INSERT INTO secp (secpdes, secpdeppcod)
           SELECT 'GRAOS', deppcod FROM depp WHERE deppdes = 'MERCEARIA' RETURNING secpcod),
     c AS (INSERT INTO cat (catdes, catsecpcod)
           SELECT x, secpcod FROM s, (VALUES ('ARROZ'), ('FEIJAO')) AS v (x)
           RETURNING catcod, catdes)
INSERT INTO scat (scatdes, scatcatcod)
SELECT d, catcod FROM c JOIN (VALUES ('ARROZ', 'ARROZ BRANCO'), ('FEIJAO', 'FEIJAO CARIOCA'))
    AS v (cat, d) ON cat = c.catdes;
INSERT INTO scat (scatdes, scatcatcod)
SELECT 'REFRIGERANTE COLA', catcod FROM cat WHERE catdes = 'REFRIGERANTES';

INSERT INTO par (parcod, pardes, parfan, parcnpjcpf, parsit) VALUES
    (70, 'CEREALISTA PAULISTA LTDA', 'CEREALISTA PAULISTA', '60701190000104', 'A'),
    (71, 'BEBIDAS DO VALE LTDA', 'BEBIDAS DO VALE', '33000167000101', 'A');
INSERT INTO forn (forparcod) VALUES (70), (71);

-- Products: code, description, short description, subcategory, brand, NCM, supplier.
CREATE TEMPORARY TABLE demo_pro (procod integer, prodes text, reduzida text, subcat text,
                                 marca text, ncm text, forn integer, emb text, mult integer);
INSERT INTO demo_pro VALUES
    (1, 'ARROZ BRANCO TIPO 1 TIO JOAO 5KG', 'ARROZ T1 TJ 5KG', 'ARROZ BRANCO', 'TIO JOAO',
     '10063021', 70, 'FARDO 6X5KG', 6),
    (2, 'ARROZ BRANCO TIPO 1 CAMIL 1KG', 'ARROZ T1 CAMIL 1KG', 'ARROZ BRANCO', 'CAMIL',
     '10063021', 70, 'FARDO 10X1KG', 10),
    (3, 'FEIJAO CARIOCA TIPO 1 CAMIL 1KG', 'FEIJAO CAR CAMIL 1K', 'FEIJAO CARIOCA', 'CAMIL',
     '07133399', 70, 'FARDO 10X1KG', 10),
    (4, 'REFRIGERANTE GUARANA ANTARCTICA 2L', 'GUARANA ANT 2L', 'REFRIGERANTE COLA',
     'GUARANA ANTARCTICA', '22029900', 71, 'FARDO 6X2L', 6);

INSERT INTO pro (procod, prodes, prodesreduzida, prodeppcod, prosecpcod, procatcod, proscatcod,
                 promarcascod, proncm, prouvenf, protipo, procadhorario, procadusuparcod)
SELECT p.procod, p.prodes, p.reduzida, secpdeppcod, secpcod, catcod, scatcod, marcascod, p.ncm,
       'V', 'PR', now(), 2
  FROM demo_pro p
  JOIN scat ON scatdes = p.subcat
  JOIN cat ON catcod = scatcatcod
  JOIN secp ON secpcod = catsecpcod
  JOIN marcas ON marcasdes = p.marca;
SELECT setval('seq_pro', 4);

INSERT INTO est (estempparcod, estprocod, estappcod, estcecod, estdispven, estdispfv,
                 estforalinha, estusacontrolelote, estqtde, estqtdemin, estqtdepontoped,
                 estgenero, estcstpiscofinscod, estaprovcredicms)
SELECT 1, procod, (SELECT max(appcod) FROM app WHERE appsigla = 'RE'), 1, 'S', 'S', 'N', 'N', 0,
       0, 0, left(ncm, 2), '01', 'S'
  FROM demo_pro;

INSERT INTO uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvepesoliq,
                 uvepesobruto, uvevolume, uvelitro, uvepercdifpreco, uvedispven, uvedispfv,
                 uvedispentr, uvedispetiq, uvepermitirvendafracionada)
SELECT procod, 'P', emb, 'FD', mult, 1, 0, 0, 0, 0, 0, 'S', 'S', 'S', 'N', 'N' FROM demo_pro
UNION ALL
SELECT procod, 'A', 'UNIDADE', 'UN', 1, 1, 0, 0, 0, 0, 0, 'S', 'S', 'S', 'N', 'N' FROM demo_pro;

INSERT INTO fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn,
                 fpeqtmaster)
SELECT 1, procod, forn, 'P', mult, 'F' || lpad(procod::text, 4, '0'), 1 FROM demo_pro;

DROP TABLE demo_pro;

-- Barcodes of the main packagings, for the quick search of the product screens.
UPDATE uve_base SET uvecodbar = v.codbar
  FROM (VALUES (1, '7897000000016'), (2, '7897000000023'), (3, '7897000000030'),
               (4, '7897000000047')) AS v (procod, codbar)
 WHERE uveprocod = v.procod AND uvetipo = 'P';

-- The suppliers' city (the product administration lists a product with its supplier's state)
-- and two product families.
UPDATE par SET parmuncod = 3550308 WHERE parcod IN (70, 71) AND parmuncod IS NULL;
INSERT INTO fam (famdes) VALUES ('GRAOS'), ('BEBIDAS');

-- The basic-basket line: application "CB", the company's defaults for new baskets and one basket
-- of the priced rice, beans and oil, the reference basket of the demo's proposals.
INSERT INTO app (appdes, appsigla) VALUES ('CESTA BASICA', 'CB');
INSERT INTO confcb (confcbempparcod, confcbpromarcascod, confcbproemb, confcbproun,
                    confcbproembmaster, confcbproncm, confcbuvedes, confcbuveun, confcbuvemult,
                    confcbuvedivunit, confcbestappcod, confcbestcecod, contcbfpeforparcod,
                    contcbestdispven, contcbestdispfv)
SELECT 1, (SELECT marcascod FROM marcas WHERE marcasdes = 'CAMIL'), 'CESTA', 'UN', 1, '19059090',
       'CESTA', 'UN', 1, 1, (SELECT max(appcod) FROM app WHERE appsigla = 'CB'), 1, 70, 'S', 'S';
INSERT INTO pro (procod, prodes, prodesreduzida, promarcascod, proncm, prouvenf, protipo,
                 procadhorario, procadusuparcod)
SELECT 9500, 'CESTA BASICA ESCOLAR', 'CESTA ESCOLAR', marcascod, '19059090', 'V', 'PR', now(), 2
  FROM marcas WHERE marcasdes = 'CAMIL';
INSERT INTO est (estempparcod, estprocod, estappcod, estcecod, estdispven, estdispfv,
                 estforalinha, estusacontrolelote, estqtde, estqtdemin, estqtdepontoped,
                 estcstpiscofinscod, estaprovcredicms)
SELECT 1, 9500, (SELECT max(appcod) FROM app WHERE appsigla = 'CB'), 1, 'S', 'S', 'N', 'N', 0, 0,
       0, '01', 'S';
INSERT INTO uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvepesoliq,
                 uvepesobruto, uvevolume, uvelitro, uvepercdifpreco, uvedispven, uvedispfv,
                 uvedispentr, uvedispetiq, uvepermitirvendafracionada)
VALUES (9500, 'P', 'CESTA', 'UN', 1, 1, 0, 0, 0, 0, 0, 'S', 'S', 'S', 'N', 'N');
INSERT INTO cbi (cbicbprocod, cbiitemprocod, cbiqtde) VALUES (9500, 9101, 1), (9500, 9102, 2),
    (9500, 9103, 1);
