-- The unit every new packaging starts with.
INSERT INTO unidade (uncod, undes) VALUES ('UN', 'UNIDADE');
