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

-- A portfolio, which every new document of a renegotiation names.
INSERT INTO carteiras (cart_descricao) VALUES ('CARTEIRA SIMPLES');
