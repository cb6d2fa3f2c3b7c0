-- The vouchers of the demonstration company: the collection type their instalments and
-- documents take ("VL") and the employee classification of the vouchers' account, the two
-- things the voucher screen's lookups ask for.
INSERT INTO tc (tcdes, tctdoc, tccom) VALUES ('VALE', 'VL', 'N');

UPDATE conta SET contaclassif = 'FUNCIONARIO' WHERE conta_codigo = '9.07';
