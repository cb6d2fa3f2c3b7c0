-- Stock of the demo company: a product with units set aside as pending (damaged), for the
-- pending-stock screen.
UPDATE est SET estqtde = 24, estqtdepend = 6 WHERE estempparcod = 1 AND estprocod = 1;
