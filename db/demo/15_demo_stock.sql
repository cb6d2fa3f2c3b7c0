-- Stock of the demo company: a product with units set aside as pending (damaged), for the
-- pending-stock screen.
UPDATE est SET estqtde = 24, estqtdepend = 6 WHERE estempparcod = 1 AND estprocod = 1;

-- Purchasing: an entry operation for purchases, a charge type offered on purchase orders and
-- the first demo supplier's defaults (lead time, freight, charge type, payment condition).
INSERT INTO tforn (tforcod, tfordes) VALUES ('CO', 'COMERCIO') ON CONFLICT DO NOTHING;
INSERT INTO topnf (topnfcod, topnfdes) VALUES ('CO', 'COMPRA') ON CONFLICT DO NOTHING;
INSERT INTO opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) VALUES
    (40, 'COMPRA DE MERCADORIA', 'E', 'CO', 'GC', 'A', 'NF');
-- Paying it moves money out of a register, so its settlement posts a cash movement.
INSERT INTO tc (tccod, tcdes, tctdoc, tcdispcompra, tclancx)
VALUES (40, 'BOLETO FORNECEDOR', 'BO', 'S', 'S');
UPDATE forn SET fortforcod = 'CO', fortf = 'F', forpze = 7, fortccod = 40, forcpg = '30;60;90'
WHERE forparcod = 70;

-- Goods receipt ("Notas Fiscais" of "Entrada"): a purchase is the supplier's own invoice (its
-- number and series typed), brings its goods into stock and owes the supplier a payable, on the
-- purchases account and cost centre; the taxed products take the credit situation 50 of
-- PIS/COFINS on a purchase; the cerealist supplies the priced products, received in their main
-- packagings.
INSERT INTO grupo_conta (gc_codigo, gc_descricao) VALUES ('4', 'CUSTOS E DESPESAS');
INSERT INTO conta (conta_codigo, conta_descricao, conta_tipo, conta_tipo_conta, conta_gc_id)
SELECT '4.01', 'COMPRA DE MERCADORIAS', 'D', 'V', gc_id FROM grupo_conta
WHERE gc_descricao = 'CUSTOS E DESPESAS';
INSERT INTO centro_custo (cc_codigo, cc_descricao, cc_nivel, cc_pai_id)
SELECT '1.1.2', 'COMPRAS', 2, cc_id FROM centro_custo WHERE cc_codigo = '1.1';
INSERT INTO centro_custo (cc_codigo, cc_descricao, cc_nivel, cc_pai_id)
SELECT '1.1.2.01', 'COMPRAS DE MERCADORIAS', 3, cc_id FROM centro_custo WHERE cc_codigo = '1.1.2';
UPDATE opnf SET opnftipoemissaonf = 'T', opnfcpr = 'S', opnf_nao_mov_est = 'N',
                opnf_conta_id = (SELECT conta_id FROM conta WHERE conta_codigo = '4.01'),
                opnf_cc_id = (SELECT cc_id FROM centro_custo WHERE cc_codigo = '1.1.2.01')
 WHERE opnfcod = 40;
UPDATE cstpiscofins SET cstpiscofins_cstcompra = '50'
  FROM emp WHERE empparcod = 1 AND cstpiscofins_regtribcod = empregtribcod
   AND cstpiscofinscod = '01';
UPDATE cstpiscofins SET cstpiscofins_aliq_pis = 1.65, cstpiscofins_aliq_cofins = 7.6
  FROM emp WHERE empparcod = 1 AND cstpiscofins_regtribcod = empregtribcod
   AND cstpiscofinscod = '50';
UPDATE uve_base SET uvedispentr = 'S' WHERE uveprocod BETWEEN 9101 AND 9105;
INSERT INTO fpe (fpeempparcod, fpeprocod, fpeforparcod, fpetipo, fpemult, fpecodproforn,
                 fpeqtmaster)
SELECT 1, uveprocod, 70, 'P', uvemult, 'C' || uveprocod, 1
  FROM uve_base WHERE uveprocod BETWEEN 9101 AND 9105 AND uvetipo = 'P'
ON CONFLICT DO NOTHING;

-- Transfers: a branch of the group (company 3, in the same city) with stock rows of the demo
-- products, the transfer operations (an exit with its corresponding entry) and the pair rules
-- that offer them between the two companies.
INSERT INTO par (parcod, pardes, parfan, parcnpjcpf, parsit, parmuncod, parpaiscod) VALUES
    (3, 'ORVALEK DISTRIBUIDORA DEMONSTRACAO LTDA - FILIAL', 'FILIAL DEMO', '11222333000262', 'A',
     3550308, 1);
INSERT INTO emp (empparcod, empsta, empregtribcod)
SELECT 3, 'F', empregtribcod FROM emp WHERE empparcod = 1;
SELECT f_criar_series_empresa(3);
INSERT INTO conf (confempparcod, confrelease, confmenu, confpvstadisp, confchlimcredpzmaior,
                  confpercdescpv, conf_trab_sabado, conf_usa_dv_vux_par)
SELECT 3, confrelease, confmenu, confpvstadisp, confchlimcredpzmaior, confpercdescpv,
       conf_trab_sabado, conf_usa_dv_vux_par
  FROM conf WHERE confempparcod = 1;
INSERT INTO usuemp (usuempfunparcod, usuempempparcod) VALUES (2, 3);
INSERT INTO lp (lpdes, lpuf, lpempparcod) VALUES ('LIVRO FILIAL', 'SP', 3);
INSERT INTO preco (precolpcod, precoprocod, precodisp, precovlvendaatual, precodesc, precoaum)
SELECT f.lpcod, p.precoprocod, 'S', p.precovlvendaatual, 0, 0
  FROM preco p JOIN lp l ON l.lpcod = p.precolpcod AND l.lpdes = 'LIVRO PADRAO'
  CROSS JOIN lp f
 WHERE f.lpdes = 'LIVRO FILIAL';
INSERT INTO est (estempparcod, estprocod, estqtde, estforalinha, estdispven, estcstpiscofinscod,
                 estaliqipi, estcustocompra, estcustoreal)
SELECT 3, estprocod, 10, 'N', 'S', estcstpiscofinscod, estaliqipi, estcustocompra, estcustoreal
  FROM est WHERE estempparcod = 1 AND estprocod BETWEEN 9101 AND 9105;

INSERT INTO topnf (topnfcod, topnfdes) VALUES ('TF', 'TRANSFERENCIA') ON CONFLICT DO NOTHING;
INSERT INTO cfop (cfopcod, cfopdes) VALUES (1152, 'ENTRADA DE TRANSFERENCIA'),
    (2152, 'ENTRADA DE TRANSFERENCIA DE OUTRO ESTADO') ON CONFLICT DO NOTHING;
INSERT INTO opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp,
                  opnfcfopcode, opnfcfopcodi, opnfpis_cst, opnfbloqest) VALUES
    (42, 'TRANSFERENCIA ENTRE FILIAIS - ENTRADA', 'E', 'TF', 'GC', 'A', 'NF', 1152, 2152, '50',
     'S');
INSERT INTO opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp,
                  opnfcorresp) VALUES
    (41, 'TRANSFERENCIA ENTRE FILIAIS - SAIDA', 'S', 'TF', 'GC', 'A', 'NF', 42);
INSERT INTO tribtransf (tribtransforigempparcod, tribtransfdestempparcod, tribtransfprincopnfcod)
VALUES (1, 3, 41), (3, 1, 41);
-- The transfer exit is numbered in the demo company's NF-e sequence.
INSERT INTO eol (eolempparcod, eolopnfcod, eollaycod) VALUES (1, 41, 1);

-- Production: the raw-material application, a flour bought by the kilo (a raw material with a
-- cost), the half-kilo flour it is converted into, and a home-made pasta whose composition
-- takes the flour.
INSERT INTO app (appdes, appsigla) VALUES ('MATERIA PRIMA', 'MP');
INSERT INTO pro (procod, prodes, prodesreduzida, proref, prodeppcod, prosecpcod, procatcod,
                 proscatcod, promarcascod, proncm, prouvenf, protipo, procadhorario,
                 procadusuparcod)
SELECT v.procod, v.prodes, v.reduzida, v.ref, prodeppcod, prosecpcod, procatcod, proscatcod,
       promarcascod, '11010010', 'V', 'PR', now(), 2
  FROM pro
 CROSS JOIN (VALUES (9601, 'FARINHA DE TRIGO 1KG', 'FARINHA TRIGO 1KG', 'FT-1KG'),
                    (9602, 'FARINHA DE TRIGO 500G', 'FARINHA TRIGO 500G', 'FT-500G'),
                    (9603, 'MACARRAO CASEIRO 500G', 'MACARRAO CAS 500G', 'MC-500G'))
             AS v (procod, prodes, reduzida, ref)
 WHERE pro.procod = 2;
INSERT INTO est (estempparcod, estprocod, estappcod, estcecod, estdispven, estdispfv,
                 estforalinha, estusacontrolelote, estqtde, estqtdecont, estqtdemin,
                 estqtdepontoped, estgenero, estcstpiscofinscod, estaprovcredicms,
                 estcustocompra, estcustoreal)
SELECT 1, v.procod, (SELECT max(appcod) FROM app WHERE appsigla = v.sigla), 1, 'S', 'S', 'N', 'N',
       v.qtde, v.qtde, 0, 0, '11', '01', 'S', v.custo, v.custo
  FROM (VALUES (9601, 'MP', 200, 3.20), (9602, 'RE', 0, 1.60),
               (9603, 'RE', 0, 0)) AS v (procod, sigla, qtde, custo);
INSERT INTO uve (uveprocod, uvetipo, uvedes, uveun, uvemult, uvedivunit, uvepesoliq,
                 uvepesobruto, uvevolume, uvelitro, uvepercdifpreco, uvedispven, uvedispfv,
                 uvedispentr, uvedispetiq, uvepermitirvendafracionada, uvecodbar)
SELECT v.procod, 'P', v.emb, 'UN', 1, 1, v.peso, v.peso, 0, 0, 0, 'S', 'S', 'S', 'N', 'N',
       v.codbar
  FROM (VALUES (9601, 'PACOTE 1KG', 1, '7890000096010'), (9602, 'PACOTE 500G', 0.5,
                '7890000096027'), (9603, 'PACOTE 500G', 0.5, '7890000096034'))
       AS v (procod, emb, peso, codbar);
INSERT INTO proconvert (proconvertprocod, proconvertmpprocod, proconvertmult) VALUES
    (9602, 9601, 2);

-- The accounting stock of the demo company holds what its managerial stock holds: the NF-e sale
-- (status "GC", the orders' default) takes its goods from both.
UPDATE est SET estqtdecont = estqtde WHERE estempparcod = 1 AND coalesce(estqtdecont, 0) = 0;
