-- Invoicing of the demo company: its NF-e layout and number sequence, the layout its sale
-- operation prints and numbers with, the operation type, and the managerial account the
-- operation posts to.
INSERT INTO topnf (topnfcod, topnfdes) VALUES ('VE', 'VENDA');

INSERT INTO lay (laycod, laydes, laymodelo) VALUES (1, 'NF-E', '55');
INSERT INTO el (elempparcod, ellaycod, elnfnum, elnfserie) VALUES (1, 1, 0, '1');
UPDATE eol SET eollaycod = 1 WHERE eolempparcod = 1 AND eolopnfcod = 1;

INSERT INTO grupo_conta (gc_codigo, gc_descricao) VALUES ('3', 'RECEITAS');
INSERT INTO conta (conta_codigo, conta_descricao, conta_tipo, conta_tipo_conta, conta_gc_id)
SELECT '3.01', 'VENDA DE MERCADORIAS', 'R', 'V', gc_id FROM grupo_conta
WHERE gc_descricao = 'RECEITAS';
UPDATE opnf SET opnf_conta_id = (SELECT conta_id FROM conta WHERE conta_codigo = '3.01')
WHERE opnfcod = 1;
