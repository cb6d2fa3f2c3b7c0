-- The demonstration company's registrations, so that every registration screen can save on the
-- demo database: employees with their job functions (two sales supervisors, one heading the
-- region, one free for a new one; employees without a login for the user screen), places, a
-- route, localities in São Paulo, a region, payment plans, activity branches, company
-- departments and a product category for the category managers. Party codes 20-29 are the
-- employees'.

UPDATE par SET parmuncod = 3550308, parpaiscod = 1 WHERE parcod IN (1, 2);

INSERT INTO func (funccod, funcdes, funcsigla, funccbocod, func_desconto) VALUES
    (1, 'DIRETOR COMERCIAL', 'DC', 142305, 0),
    (2, 'SUPERVISOR DE VENDAS', 'SP', 520110, 5),
    (3, 'VENDEDOR', 'VE', 521105, 3),
    (4, 'MOTORISTA', 'MO', 782510, 0),
    (5, 'AUXILIAR DE ESCRITORIO', 'AE', 411005, 0);
SELECT setval('seq_func', 5);

INSERT INTO par (parcod, pardes, parfan, parcnpjcpf, parsit, parmuncod, parpaiscod) VALUES
    (20, 'CARLOS ALBERTO MENDES', 'CARLOS', '31847026508', 'A', 3550308, 1),
    (21, 'FERNANDA LIMA SOUZA', 'FERNANDA', '27401958341', 'A', 3550308, 1),
    (22, 'RAFAEL COSTA PEREIRA', 'RAFAEL', '50618273921', 'A', 3550308, 1),
    (23, 'JULIANA ALVES ROCHA', 'JULIANA', '19384756075', 'A', 3550308, 1),
    (24, 'MARCOS ANTONIO SILVA', 'MARCOS', '64820531735', 'A', 3550308, 1);

UPDATE fun SET funfunccod = 1 WHERE funparcod = 2;
INSERT INTO fun (funparcod, funfunccod) VALUES (20, 2), (21, 2), (22, 3), (23, 5), (24, 4);

INSERT INTO depe (depecod, depedes) VALUES (1, 'COMERCIAL'), (2, 'ADMINISTRATIVO'),
    (3, 'LOGISTICA');
SELECT setval('seq_depe', 3);
-- The sections of the departments, where employees are placed.
INSERT INTO sece (secedepecod, sececod, secedes) VALUES (1, 1, 'VENDAS INTERNAS'),
    (1, 2, 'VENDAS EXTERNAS'), (2, 1, 'FINANCEIRO'), (3, 1, 'EXPEDICAO');

INSERT INTO prac (praccod, pracdes) VALUES (1, 'CENTRO'), (2, 'ZONA NORTE');
SELECT setval('seq_prac', 2);

INSERT INTO rota (rotacod, rotades) VALUES (1, 'ROTA CENTRO-NORTE');
SELECT setval('seq_rota', 1);

INSERT INTO reg (regcod, regfunparcod) VALUES (1, 20);
SELECT setval('seq_reg', 1);

INSERT INTO ra (racod, rades) VALUES (1, 'MERCEARIA'), (2, 'SUPERMERCADO'), (3, 'BAR E RESTAURANTE');
SELECT setval('seq_ra', 3);

-- The localities of the route, in the demo company's price book.
INSERT INTO loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod, locseq, locdist)
SELECT v.cod, v.des, v.prac, 3550308, 1, lp.lpcod, v.seq, v.dist
  FROM (VALUES (1, 'SE', 1, 1, 3), (2, 'SANTANA', 2, 2, 9)) AS v(cod, des, prac, seq, dist)
  JOIN lp ON lp.lpdes = 'LIVRO PADRAO';
SELECT setval('seq_loc', 2);

INSERT INTO plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, plpgtipo,
                  plpgpercfin, plpgdisp, plpgnegociado, plpgdispfv) VALUES
    (1, 'A VISTA', '0', 1, 0, 1, 'P', 0, 'S', 'N', 'S'),
    (2, '30/60/90 DIAS', '30;60;90', 3, 60, 2, 'P', 1.03, 'S', 'N', 'S');
SELECT setval('plpg_plpgcod_seq', 2);

-- A product department, section and category for the category managers (codes from their
-- sequences).
WITH d AS (INSERT INTO depp (deppdes) VALUES ('MERCEARIA') RETURNING deppcod),
     s AS (INSERT INTO secp (secpdes, secpdeppcod) SELECT 'BEBIDAS', deppcod FROM d
           RETURNING secpcod)
INSERT INTO cat (catdes, catsecpcod) SELECT 'REFRIGERANTES', secpcod FROM s;

-- What the representative screen asks of a new representative: a supervisor (the supervisor
-- heading the region) and a commission category.
INSERT INTO supervisor (sup_parcod) VALUES (20);
INSERT INTO cr (crcod, crdes) VALUES (1, 'COMISSAO PADRAO');
SELECT setval('seq_cr', 1);
-- The cash plan (no instalments) that a new client takes when its user may not choose one, and
-- two clients of the route: a head-office supermarket and a person.
INSERT INTO plpg (plpgcod, plpgdes, plpgcondicao, plpgnumparc, plpgpzmedio, plpgcol, plpgtipo,
                  plpgpercfin, plpgdisp, plpgnegociado, plpgdispfv) VALUES
    (3, 'DINHEIRO', '', 0, 0, 1, 'P', 0, 'S', 'N', 'S');
SELECT setval('plpg_plpgcod_seq', 3);

INSERT INTO par (parcod, pardes, parfan, parcnpjcpf, parierg, parsit, parrua, parnro, parbai,
                 parmuncod, parcep, pardddfone, parfone, parpaiscod, parcontricms, pardcad) VALUES
    (30, 'SUPERMERCADO BOA COMPRA LTDA', 'BOA COMPRA', '60746948000112', '110042490114', 'A',
     'RUA VOLUNTARIOS DA PATRIA', '1200', 'SANTANA', 3550308, '02011000', '11', '29590000', 1,
     'S', current_date),
    (31, 'MARIA APARECIDA SANTOS', 'MARIA', '52998224725', 'ISENTO', 'A', 'PRACA DA SE', '10',
     'SE', 3550308, '01001000', '11', '31050000', 1, 'N', current_date);
INSERT INTO cli (cliparcod, clista, cliparcodm, clibloq, clibloqauto, clilim, clipz,
                 cli_plano_pagamento, cliracod, cliloccod, clicontricms, cli_ie_ent, cliruaent,
                 clinroent, clibaient, climuncodent, cliruacob, clinrocob, clibaicob,
                 climuncodcob, clicontcob, clientsab, cli_simplesnacional, clibloqobs,
                 cliimprimeparcelasdanfe, cliimprimedatahorasaidadanfe, cli_usa_multa_remessa,
                 cli_dt_cad, cli_fun_cad) VALUES
    (30, 'M', 30, 'N', 'S', 50000, 30, 2, 2, 2, 'S', '110042490114',
     'RUA VOLUNTARIOS DA PATRIA', '1200', 'SANTANA', 3550308, 'RUA VOLUNTARIOS DA PATRIA',
     '1200', 'SANTANA', 3550308, 'FINANCEIRO', 'N', 'N', '', 'S', 'S', 'S', current_date, 2),
    (31, 'M', 31, 'S', 'S', 0, 15, 3, 1, 1, 'N', 'ISENTO', 'PRACA DA SE', '10', 'SE', 3550308,
     'PRACA DA SE', '10', 'SE', 3550308, 'MARIA', 'N', 'N', 'CLIENTE NAO ANALISADO PELO CREDITO',
     'S', 'S', 'S', current_date, 2);

-- The reasons an order, a loading or a cash entry is deleted for: the order screen's deletion
-- asks for one.
INSERT INTO tme (tmecod, tmedes, tmettme) VALUES
    (1, 'DESISTENCIA DO CLIENTE', 'P'),
    (2, 'PEDIDO DIGITADO EM DUPLICIDADE', 'P'),
    (3, 'CARGA CANCELADA', 'C'),
    (4, 'LANCAMENTO INDEVIDO', 'L');
SELECT setval('seq_tme', 4);
