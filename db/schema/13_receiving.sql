-- Goods receipt: the sale-price suggestions an entry records per item, and the blind checks of
-- what an entry brought (counted later without the invoiced quantities).

-- One row per entry item at its last save (the save replaces them): the costs before the entry,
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
    CONSTRAINT nfisugpr_pkey PRIMARY KEY (nfisugprnfcod, nfisugprseq)
);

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
    CONSTRAINT entrcega_pkey PRIMARY KEY (entrcegacodigo)
);
CREATE SEQUENCE entrcega_entrcegacodigo_seq;
CREATE INDEX entrcega_entrceganfcod_idx ON entrcega (entrceganfcod);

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
    CONSTRAINT entrcegai_pkey PRIMARY KEY (entrcegaientrcegacodigo, entrcegaiprocod,
                                           entrcegaiuvecod),
    CONSTRAINT entrcegai_entrcega_fkey FOREIGN KEY (entrcegaientrcegacodigo)
        REFERENCES entrcega (entrcegacodigo) ON DELETE CASCADE
);
