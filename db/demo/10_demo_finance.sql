-- Finance registers of the demonstration company: the cash-movement types that effectivation,
-- settlement, renegotiation, vouchers, transfers, cheque returns, anticipations, custody and
-- reversals look up by sigla; one cash register (never closed, so open for every date); the
-- accounts that reversals and voucher renegotiation look up by description, in one group.
INSERT INTO tcxmv (tcxmvdes, tcxmvsigla) VALUES
    ('EFETIVACAO', 'EF'),
    ('BAIXA DE CONTAS A RECEBER', 'BR'),
    ('BAIXA DE CONTAS A PAGAR', 'BP'),
    ('ESTORNO', 'EL'),
    ('RENEGOCIACAO', 'RN'),
    ('VALE', 'VL'),
    ('TRANSFERENCIA ENTRE CAIXAS', 'TR'),
    ('ESTORNO DE CHEQUE DEVOLVIDO', 'CHDV'),
    ('ANTECIPACAO DE CHEQUE', 'ANCH'),
    ('ANTECIPACAO DE BOLETO', 'ANBO'),
    ('ANTECIPACAO DE CARTAO', 'ANCR'),
    ('CUSTODIA DE TITULOS A RECEBER', 'CR');

INSERT INTO cx (cxempparcod, cxdes, cxsta, cxtipo, cxsigla) VALUES
    (1, 'CAIXA GERAL', 'A', 'CAIXA', 'CG');

-- The counter/wholesale order's settlement page opens on this register.
UPDATE conf SET conf_cx_pvvarejo = (SELECT cxcod FROM cx WHERE cxempparcod = 1 AND cxsigla = 'CG')
 WHERE confempparcod = 1;

INSERT INTO grupo_conta (gc_codigo, gc_descricao) VALUES ('9', 'MOVIMENTACAO FINANCEIRA');

INSERT INTO conta (conta_codigo, conta_descricao, conta_tipo, conta_tipo_conta, conta_gc_id)
SELECT v.codigo, v.descricao, v.tipo, 'V', g.gc_id
FROM (VALUES ('9.01', 'ESTORNO BAIXA', 'E'),
             ('9.02', 'ESTORNO BAIXA', 'S'),
             ('9.03', 'ESTORNO DE CUSTODIA DE CHEQUE', 'E'),
             ('9.04', 'ESTORNO DE CUSTODIA DE CHEQUE', 'S'),
             ('9.05', 'RETORNO DE VALE', 'E')) AS v(codigo, descricao, tipo)
CROSS JOIN grupo_conta g
WHERE g.gc_descricao = 'MOVIMENTACAO FINANCEIRA';

-- The account configuration's accounts without an input on its screen: the simple payroll's
-- payable title, the vouchers and the reversal of returned cheques.
INSERT INTO conta (conta_codigo, conta_descricao, conta_tipo, conta_tipo_conta, conta_gc_id)
SELECT v.codigo, v.descricao, 'S', 'V', g.gc_id
FROM (VALUES ('9.06', 'FOLHA DE PAGAMENTO'),
             ('9.07', 'VALES'),
             ('9.08', 'CHEQUES DEVOLVIDOS')) AS v(codigo, descricao)
CROSS JOIN grupo_conta g
WHERE g.gc_descricao = 'MOVIMENTACAO FINANCEIRA';

INSERT INTO confconta (confcontacod, confcontafolhacontacod, confcontavalecontacod,
                       confcontaestornocheqdev)
SELECT 1,
       (SELECT conta_id FROM conta WHERE conta_codigo = '9.06'),
       (SELECT conta_id FROM conta WHERE conta_codigo = '9.07'),
       (SELECT conta_id FROM conta WHERE conta_codigo = '9.08');

-- Cost centres down to the deepest level the lookups offer (conf_nivel_maximo_cc, 3 unless the
-- company sets another): cash movements, titles and suppliers take a centre of that level.
INSERT INTO centro_custo (cc_codigo, cc_descricao, cc_nivel, cc_pai_id) VALUES
    ('1', 'DISTRIBUIDORA DEMO', 0, NULL);
INSERT INTO centro_custo (cc_codigo, cc_descricao, cc_nivel, cc_pai_id)
SELECT v.codigo, v.descricao, 1, c.cc_id
FROM (VALUES ('1.1', 'COMERCIAL'), ('1.2', 'ADMINISTRATIVO')) AS v(codigo, descricao)
JOIN centro_custo c ON c.cc_codigo = '1';
INSERT INTO centro_custo (cc_codigo, cc_descricao, cc_nivel, cc_pai_id)
SELECT v.codigo, v.descricao, 2, c.cc_id
FROM (VALUES ('1.1.1', 'VENDAS', '1.1'), ('1.2.1', 'FINANCEIRO', '1.2')) AS v(codigo, descricao, pai)
JOIN centro_custo c ON c.cc_codigo = v.pai;
INSERT INTO centro_custo (cc_codigo, cc_descricao, cc_nivel, cc_pai_id)
SELECT v.codigo, v.descricao, 3, c.cc_id
FROM (VALUES ('1.1.1.01', 'VENDAS BALCAO', '1.1.1'), ('1.1.1.02', 'VENDAS EXTERNAS', '1.1.1'),
             ('1.2.1.01', 'TESOURARIA', '1.2.1')) AS v(codigo, descricao, pai)
JOIN centro_custo c ON c.cc_codigo = v.pai;

-- One effectivated receivable title of the demo supermarket (client 30, seller 22), as a title
-- typed on "Contas a Receber - Lançamento" is saved: one instalment in the wallet collection type
-- with its open document ("LA"), so "Baixar" and the settlement screens have something to settle
-- while the titles of billed orders wait for effectivation.
INSERT INTO cpr (cprempparcod, cprcod, cprtipo, cprmodg, cprparcod, cprdevparcod, cprdocnum,
                 cprprev, cprdemi, cprdlan, cprvt, cprobs, cprfunparcod, cprnat, cprrcaparcod,
                 cpr_conta_id, cpr_cc_id, cpr_notafiscal, cpr_d_competencia)
SELECT 1, nextval('seq_cpr1'), 'CRO', 'MA', 30, 30, 1001, 'N', current_date, current_date, 250.00,
       'TITULO DE DEMONSTRACAO', 2, 'A', 22, conta_id,
       (SELECT cc_id FROM centro_custo WHERE cc_codigo = '1.1.1.01'), '1001', current_date
FROM conta WHERE conta_codigo = '3.01';
INSERT INTO cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgdvenco, cprpgv,
                   cprpgtccod, cprpgtccodo, cprpgsta, cprpg_d_lanc, cprpg_d_competencia,
                   cprpgfunparcod, cprpgparc)
SELECT 1, cprcod, 1, current_date + 30, current_date + 30, 250.00, 3, 3, 'E', current_date,
       current_date, 2, '1'
FROM cpr WHERE cprempparcod = 1 AND cprobs = 'TITULO DE DEMONSTRACAO';
INSERT INTO doc (docempparcod, doctipo, docsta, docdsta, docfunparcod, docdlan, docdemi, docdvenc,
                 docdvenco, docv, doctccod, docnum, docdevparcod, docobs, doc_d_competencia,
                 doc_notafiscal, doc_conta_id, doc_cc_id, docrcaparcod, docparc)
SELECT 1, cprtipo, 'LA', cprdlan, 2, cprdlan, cprdemi, cprpgdvenc, cprpgdvenco, cprpgv,
       cprpgtccod, '1001', cprdevparcod, cprobs, cprpg_d_competencia, '1001', cpr_conta_id,
       cpr_cc_id, cprrcaparcod, cprpgparc
FROM cpr JOIN cprpg ON cprpgcprempparcod = cprempparcod AND cprpgcprcod = cprcod
WHERE cprempparcod = 1 AND cprobs = 'TITULO DE DEMONSTRACAO';
INSERT INTO docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod)
SELECT docempparcod, doccod, 'LA', docdlan, 2 FROM doc WHERE docobs = 'TITULO DE DEMONSTRACAO';
INSERT INTO cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod)
SELECT 1, cprcod, 1, doccod
FROM cpr JOIN doc ON docempparcod = cprempparcod AND docobs = cprobs
WHERE cprempparcod = 1 AND cprobs = 'TITULO DE DEMONSTRACAO';

-- A portfolio, which every new document of a renegotiation names.
INSERT INTO carteiras (cart_descricao) VALUES ('CARTEIRA SIMPLES');

-- The change handed back at the counter when typed documents replace instalments.
INSERT INTO conta (conta_codigo, conta_descricao, conta_tipo, conta_tipo_conta, conta_gc_id)
SELECT '9.30', 'TROCO', 'S', 'V', g.gc_id FROM grupo_conta g
WHERE g.gc_descricao = 'MOVIMENTACAO FINANCEIRA';
UPDATE conf SET confcontatroco = (SELECT conta_id FROM conta WHERE conta_codigo = '9.30')
 WHERE confempparcod = 1;
-- The counter's titles take the sales cost centre from their fiscal operation, as the typed
-- documents that replace them at effectivation need one.
UPDATE opnf SET opnf_cc_id = (SELECT cc_id FROM centro_custo WHERE cc_codigo = '1.1.1.01')
 WHERE opnf_cc_id IS NULL;

-- Instructions of the Banco do Brasil slip form: 2% fine, 6% a month, protest after 5 days.
INSERT INTO bol2 (bolcod, bolmulta, boljuros, boldiasprot, bollin4)
VALUES (1, 0.02, 0.06, 5, 'NAO RECEBER APOS 30 DIAS DO VENCIMENTO.')
ON CONFLICT (bolcod) DO NOTHING;
