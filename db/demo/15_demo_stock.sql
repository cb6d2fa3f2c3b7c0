-- Stock of the demo company: a product with units set aside as pending (damaged), for the
-- pending-stock screen.
UPDATE est SET estqtde = 24, estqtdepend = 6 WHERE estempparcod = 1 AND estprocod = 1;

-- Purchasing: an entry operation for purchases, a charge type offered on purchase orders and
-- the first demo supplier's defaults (lead time, freight, charge type, payment condition).
INSERT INTO tforn (tforcod, tfordes) VALUES ('CO', 'COMERCIO') ON CONFLICT DO NOTHING;
INSERT INTO topnf (topnfcod, topnfdes) VALUES ('CO', 'COMPRA') ON CONFLICT DO NOTHING;
INSERT INTO opnf (opnfcod, opnfdes, opnfnat, opnftopnfcod, opnfsta, opnfsit, opnfesp) VALUES
    (40, 'COMPRA DE MERCADORIA', 'E', 'CO', 'GC', 'A', 'NF');
INSERT INTO tc (tccod, tcdes, tctdoc, tcdispcompra) VALUES (40, 'BOLETO FORNECEDOR', 'BO', 'S');
UPDATE forn SET fortforcod = 'CO', fortf = 'F', forpze = 7, fortccod = 40, forcpg = '30;60;90'
WHERE forparcod = 70;
