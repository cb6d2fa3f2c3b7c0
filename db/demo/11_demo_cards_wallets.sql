-- Card reconciliation and wallets of the demonstration company: a bank account that receives
-- the card administrators' payments, two card collection types (one posting the net value,
-- one posting the value and the fee apart), a factoring type, the card-fee account of the
-- account configuration, and two wallets of titles beside the simple one.
INSERT INTO cx (cxempparcod, cxdes, cxsta, cxtipo, cxsigla) VALUES
    (1, 'BANCO CONTA MOVIMENTO', 'A', 'BANCO', 'BM');

INSERT INTO tc (tccod, tcdes, tctdoc, tccom, tctipo, tctaxacartao, tclancvlliquido, tclancx) VALUES
    (11, 'CARTAO DE CREDITO', 'POSC', 'S', 'CARTAO', 2.5, 'S', 'S'),
    (12, 'CARTAO DE DEBITO', 'POSD', 'S', 'CARTAO', 1.2, 'N', 'S'),
    (13, 'FACTORING', 'DC', 'N', 'FACTORY', 0, 'N', 'S');

INSERT INTO conta (conta_codigo, conta_descricao, conta_tipo, conta_tipo_conta, conta_gc_id)
SELECT '9.09', 'TAXA DE CARTAO', 'S', 'V', g.gc_id
FROM grupo_conta g WHERE g.gc_descricao = 'MOVIMENTACAO FINANCEIRA';

UPDATE confconta SET confcontataxacartao = (SELECT conta_id FROM conta WHERE conta_codigo = '9.09');

INSERT INTO carteiras (cart_descricao) VALUES ('COBRANCA BANCARIA'), ('COBRANCA JURIDICA');
SELECT setval('seq_tc', (SELECT max(tccod) FROM tc));
