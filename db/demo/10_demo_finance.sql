-- Finance registers of the demonstration company: the cash-movement types that effectivation,
-- settlement and reversal look up by sigla, and one cash register (never closed, so open for
-- every date).
INSERT INTO tcxmv (tcxmvdes, tcxmvsigla) VALUES
    ('EFETIVACAO', 'EF'),
    ('BAIXA DE CONTAS A RECEBER', 'BR'),
    ('BAIXA DE CONTAS A PAGAR', 'BP'),
    ('ESTORNO', 'EL');

INSERT INTO cx (cxempparcod, cxdes, cxsta, cxtipo, cxsigla) VALUES
    (1, 'CAIXA GERAL', 'A', 'CAIXA', 'CG');
