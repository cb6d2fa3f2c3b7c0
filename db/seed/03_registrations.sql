-- Reference rows of the registrations that every installation starts with: the continents, the
-- regions of the states, Brazil (country 1) and its 27 states with their IBGE codes. States of
-- Brazil are never added on the state screen; other countries and their states are.

INSERT INTO cont (contcod, contdes) VALUES
    (1, 'AMERICA DO SUL'),
    (2, 'AMERICA CENTRAL'),
    (3, 'AMERICA DO NORTE'),
    (4, 'EUROPA'),
    (5, 'AFRICA'),
    (6, 'ASIA'),
    (7, 'OCEANIA'),
    (8, 'ANTARTIDA');

INSERT INTO tufreg (tufregcod, tufregdes) VALUES
    (1, 'NORTE'),
    (2, 'NORDESTE'),
    (3, 'SUDESTE'),
    (4, 'SUL'),
    (5, 'CENTRO-OESTE');

INSERT INTO pais (paiscod, paisdes, paiscodibge, paismoe, paiscontcod, paiscodsiscomex)
VALUES (1, 'BRASIL', 1058, 'REAL', 1, 105);

-- New countries draw their codes after Brazil.
SELECT setval('seq_pais', 1);

INSERT INTO uf (ufsigla, ufcodibge, ufdes, ufpaiscod, uftufregcod) VALUES
    ('RO', 11, 'RONDONIA', 1, 1),
    ('AC', 12, 'ACRE', 1, 1),
    ('AM', 13, 'AMAZONAS', 1, 1),
    ('RR', 14, 'RORAIMA', 1, 1),
    ('PA', 15, 'PARA', 1, 1),
    ('AP', 16, 'AMAPA', 1, 1),
    ('TO', 17, 'TOCANTINS', 1, 1),
    ('MA', 21, 'MARANHAO', 1, 2),
    ('PI', 22, 'PIAUI', 1, 2),
    ('CE', 23, 'CEARA', 1, 2),
    ('RN', 24, 'RIO GRANDE DO NORTE', 1, 2),
    ('PB', 25, 'PARAIBA', 1, 2),
    ('PE', 26, 'PERNAMBUCO', 1, 2),
    ('AL', 27, 'ALAGOAS', 1, 2),
    ('SE', 28, 'SERGIPE', 1, 2),
    ('BA', 29, 'BAHIA', 1, 2),
    ('MG', 31, 'MINAS GERAIS', 1, 3),
    ('ES', 32, 'ESPIRITO SANTO', 1, 3),
    ('RJ', 33, 'RIO DE JANEIRO', 1, 3),
    ('SP', 35, 'SAO PAULO', 1, 3),
    ('PR', 41, 'PARANA', 1, 4),
    ('SC', 42, 'SANTA CATARINA', 1, 4),
    ('RS', 43, 'RIO GRANDE DO SUL', 1, 4),
    ('MS', 50, 'MATO GROSSO DO SUL', 1, 5),
    ('MT', 51, 'MATO GROSSO', 1, 5),
    ('GO', 52, 'GOIAS', 1, 5),
    ('DF', 53, 'DISTRITO FEDERAL', 1, 5);
