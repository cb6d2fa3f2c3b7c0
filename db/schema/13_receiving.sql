-- Goods receipt: the sale-price suggestions an entry records per item, and the blind checks of
-- what an entry brought (counted later without the invoiced quantities).

-- One row per entry item at its last save (the save replaces them; its rows go out before the
-- entry's, so the key to the entry is checked at commit): the costs before the entry,
-- the current margin and sale price of price book 1 and the price that keeps that margin.
CREATE TABLE nfisugpr (
    nfisugprnfcod integer NOT NULL,         -- entry (nf.nfcod)
    nfisugprseq integer NOT NULL,           -- item (nfi.nfiseq)
    nfisugprprocod integer,                 -- product
    nfisugpruvecod integer,                 -- packaging of the item
    nfisugprcustocompraant numeric(15,4),   -- purchase unit cost before the entry
    nfisugprstp numeric(15,4),              -- taxes and expenses % of book 1's price
    nfisugprmargatual numeric(15,4),        -- current margin %
    nfisugprvlvendasug numeric(15,4),       -- suggested sale price
    nfisugprvlvendaatual numeric(15,4),     -- current sale price of book 1
    nfisugprcustorealant numeric(15,4),     -- accounting unit cost before the entry
    CONSTRAINT nfisugpr_pkey PRIMARY KEY (nfisugprnfcod, nfisugprseq),
    CONSTRAINT nfisugpr_nf_fkey FOREIGN KEY (nfisugprnfcod) REFERENCES nf (nfcod)
        ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
    CONSTRAINT nfisugpr_pro_fkey FOREIGN KEY (nfisugprprocod) REFERENCES pro (procod)
);
CREATE INDEX nfisugpr_pro_idx ON nfisugpr (nfisugprprocod);

-- A blind check of an entry: status 'P' when created, counted by the loading screens.
CREATE TABLE entrcega (
    entrcegacodigo integer NOT NULL,        -- from entrcega_entrcegacodigo_seq
    entrceganfcod integer,                  -- the entry (nf.nfcod)
    entrcegasta char(2),
    entrcegacadusuparcod integer,
    entrcegacadhorario timestamp,
    entrcegaaltusuparcod integer,
    entrcegaalthorario timestamp,
    entrcegaacao text,                      -- the last action on the check
    -- user codes of 0 (no user) kept as written, keyed through these copies
    entrcegacadusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(entrcegacadusuparcod, 0)) STORED,
    entrcegaaltusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(entrcegaaltusuparcod, 0)) STORED,
    CONSTRAINT entrcega_pkey PRIMARY KEY (entrcegacodigo),
    CONSTRAINT entrcega_nf_fkey FOREIGN KEY (entrceganfcod) REFERENCES nf (nfcod)
        ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
    CONSTRAINT entrcega_cadusu_fkey FOREIGN KEY (entrcegacadusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT entrcega_altusu_fkey FOREIGN KEY (entrcegaaltusuparcod_chave) REFERENCES par (parcod)
);
CREATE SEQUENCE entrcega_entrcegacodigo_seq;
CREATE INDEX entrcega_entrceganfcod_idx ON entrcega (entrceganfcod);
CREATE INDEX entrcega_cadusu_idx ON entrcega (entrcegacadusuparcod_chave);
CREATE INDEX entrcega_altusu_idx ON entrcega (entrcegaaltusuparcod_chave);

-- Its lines, one per product and packaging (a product may come in two packagings).
CREATE TABLE entrcegai (
    entrcegaientrcegacodigo integer NOT NULL,
    entrcegaiprocod integer NOT NULL,
    entrcegaiuvecod integer NOT NULL,
    entrcegaiqtdenf double precision,       -- invoiced, in packagings
    entrcegaiqtdeconfer double precision,   -- counted
    entrcegaiqtdedevol double precision,    -- returned
    entrcegaiobs text,
    entrcegaicadusuparcod integer,
    entrcegaicadhorario timestamp,
    entrcegaialtusuparcod integer,
    entrcegaialthorario timestamp,
    entrcegaicadusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(entrcegaicadusuparcod, 0)) STORED,
    entrcegaialtusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(entrcegaialtusuparcod, 0)) STORED,
    CONSTRAINT entrcegai_pkey PRIMARY KEY (entrcegaientrcegacodigo, entrcegaiprocod,
                                           entrcegaiuvecod),
    CONSTRAINT entrcegai_entrcega_fkey FOREIGN KEY (entrcegaientrcegacodigo)
        REFERENCES entrcega (entrcegacodigo) ON DELETE CASCADE,
    CONSTRAINT entrcegai_pro_fkey FOREIGN KEY (entrcegaiprocod) REFERENCES pro (procod),
    CONSTRAINT entrcegai_cadusu_fkey FOREIGN KEY (entrcegaicadusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT entrcegai_altusu_fkey FOREIGN KEY (entrcegaialtusuparcod_chave) REFERENCES par (parcod)
);
CREATE INDEX entrcegai_pro_idx ON entrcegai (entrcegaiprocod);
CREATE INDEX entrcegai_cadusu_idx ON entrcegai (entrcegaicadusuparcod_chave);
CREATE INDEX entrcegai_altusu_idx ON entrcegai (entrcegaialtusuparcod_chave);

-- Payment instalments of an entry made against a purchase order, named by the invoice's four
-- key columns; the trigger fills nfpgnfcod from the live invoice (an excluded one keeps its
-- own rows).
CREATE TABLE nfpg (
    nfpgnfcod integer NOT NULL,             -- entry (nf.nfcod)
    nfpgnfempparcod integer,                -- company
    nfpgnfparcod integer,                   -- supplier
    nfpgnfnum integer,
    nfpgnfserie varchar(4),
    nfpgcod integer NOT NULL,               -- instalment number, from 1
    nfpgv numeric(15,2),
    nfpgdvenc timestamp,
    nfpgtccod integer,                      -- collection type
    CONSTRAINT nfpg_pkey PRIMARY KEY (nfpgnfcod, nfpgcod),
    CONSTRAINT nfpg_nfpgtccod_fkey FOREIGN KEY (nfpgtccod) REFERENCES tc (tccod)
);
CREATE INDEX nfpg_nfpgtccod_idx ON nfpg (nfpgtccod);

CREATE TRIGGER nfpg_completar BEFORE INSERT ON nfpg
    FOR EACH ROW EXECUTE FUNCTION f_nf_chave_filha('nfpgnfcod', 'nfpgnfempparcod', 'nfpgnfparcod',
                                                   'nfpgnfnum', 'nfpgnfserie');
