-- Stock, purchasing and production: the stock counts as the application shell reads them so far.
-- The stock-count screens add their columns to this CREATE TABLE.

-- Stock counts (inventories) of a company. While one is open ("AB") stock-moving screens refuse
-- to open: a full count ("N" in inv_parcial) stops all of them, a partial one only some.
CREATE TABLE inventario (
    inv_id serial NOT NULL,
    inv_empparcod integer NOT NULL,         -- company
    inv_dt timestamp,                       -- opened (closed, once applied)
    inv_usrid integer,                      -- user who opened it
    inv_sta varchar(2),                     -- AB open, FA finished and applied, FN not applied
    inv_ultcont integer,
    inv_parcial varchar(1),                 -- "S" rotating (partial), "N" full
    CONSTRAINT inventario_pkey PRIMARY KEY (inv_id),
    CONSTRAINT inventario_inv_empparcod_fkey FOREIGN KEY (inv_empparcod) REFERENCES emp (empparcod)
);

-- Purchase-order items, so far the columns the product rules read (is a product or a
-- packaging on order). The purchase-order screens add theirs.
CREATE TABLE pci (
    pcipccod integer NOT NULL,              -- purchase order
    pciseq integer NOT NULL,
    pciprocod integer NOT NULL,             -- product
    pciuvecod integer,                      -- packaging
    CONSTRAINT pci_pkey PRIMARY KEY (pcipccod, pciseq),
    CONSTRAINT pci_pciprocod_fkey FOREIGN KEY (pciprocod) REFERENCES pro (procod),
    CONSTRAINT pci_pciuvecod_fkey FOREIGN KEY (pciuvecod) REFERENCES uve_base (uvecod)
);
CREATE INDEX pci_pciprocod_idx ON pci (pciprocod);
CREATE INDEX pci_pciuvecod_idx ON pci (pciuvecod);

-- Lot stock per company and product: moved only through f_insert_estlotemv (estloteqtde)
-- and f_insert_estlotependmv (estloteqtdepend); f_apontar_lote takes from what is left.
CREATE TABLE estlote (
    estloteempparcod integer NOT NULL,
    estloteprocod integer NOT NULL,
    estlotelotecod integer NOT NULL,
    estloteqtde double precision,
    estloteqtdepend double precision,       -- of it, pending (damaged) and not to be taken
    CONSTRAINT estlote_pkey PRIMARY KEY (estloteempparcod, estloteprocod, estlotelotecod),
    CONSTRAINT estlote_estloteprocod_fkey FOREIGN KEY (estloteprocod) REFERENCES pro (procod),
    CONSTRAINT estlote_estlotelotecod_fkey FOREIGN KEY (estlotelotecod) REFERENCES lote (lotecod)
);
CREATE INDEX estlote_estloteprocod_idx ON estlote (estloteprocod);
CREATE INDEX estlote_estlotelotecod_idx ON estlote (estlotelotecod);

-- Stock movements of a product in a company: one row per call of the stock functions
-- (f_insert_estmv), and likewise for the damaged (estpendmv), reprocessing (estreprocessomv)
-- and lot stocks (estlotemv, estlotependmv). estmvnatcod is "E" entry or "S" exit, estmvesp
-- the stock moved ("G" managerial, "C" accounting, "GC" both), estmvqtde the quantity in the
-- packaging of estmvuvemult units, estmvestqtde the balance before the movement (the
-- managerial one, or the accounting one for "C").
CREATE TABLE estmv (
    estmvcod serial NOT NULL,
    estmvempparcod integer NOT NULL,
    estmvprocod integer NOT NULL,
    estmvcadhorario timestamp,
    estmvcadusuparcod integer,
    estmvnatcod varchar(10),                -- nature of the movement
    estmvesp varchar(4),                    -- stock moved
    estmvdoccod integer,                    -- document of the movement
    estmvopnfcod integer,                   -- fiscal operation
    estmvparcod integer,                    -- partner of the document
    estmvuvecod integer,
    estmvuvedes varchar(60),
    estmvuveun varchar(10),
    estmvuvemult double precision,
    estmvqtde double precision,             -- quantity moved
    estmvestqtde double precision,          -- balance before the movement
    estmvrotina varchar(100),               -- routine that moved it
    estmvhistorico text,
    estmvtipo varchar(60),                  -- kind of movement given by the caller
    CONSTRAINT estmv_pkey PRIMARY KEY (estmvcod),
    CONSTRAINT estmv_estmvprocod_fkey FOREIGN KEY (estmvprocod) REFERENCES pro (procod)
);
CREATE INDEX estmv_estmvprocod_idx ON estmv (estmvprocod, estmvempparcod);
CREATE INDEX estmv_estmvdoccod_idx ON estmv (estmvdoccod);

CREATE TABLE estpendmv (
    estpendmvcod serial NOT NULL,
    estpendmvempparcod integer NOT NULL,
    estpendmvprocod integer NOT NULL,
    estpendmvcadhorario timestamp,
    estpendmvcadusuparcod integer,
    estpendmvnatcod varchar(10),
    estpendmvesp varchar(4),
    estpendmvdoccod integer,
    estpendmvuvecod integer,
    estpendmvuvedes varchar(60),
    estpendmvuveun varchar(10),
    estpendmvuvemult double precision,
    estpendmvqtde double precision,
    estpendmvestqtde double precision,      -- pending balance before the movement
    estpendmvrotina varchar(100),
    estpendmvhistorico text,
    CONSTRAINT estpendmv_pkey PRIMARY KEY (estpendmvcod),
    CONSTRAINT estpendmv_estpendmvprocod_fkey FOREIGN KEY (estpendmvprocod) REFERENCES pro (procod)
);
CREATE INDEX estpendmv_estpendmvprocod_idx ON estpendmv (estpendmvprocod, estpendmvempparcod);

CREATE TABLE estreprocessomv (
    estreprocessomvcod serial NOT NULL,
    estreprocessomvempparcod integer NOT NULL,
    estreprocessomvprocod integer NOT NULL,
    estreprocessomvcadhorario timestamp,
    estreprocessomvcadusuparcod integer,
    estreprocessomvnatcod varchar(10),
    estreprocessomvesp varchar(4),
    estreprocessomvdoccod integer,
    estreprocessomvuvecod integer,
    estreprocessomvuvedes varchar(60),
    estreprocessomvuveun varchar(10),
    estreprocessomvuvemult double precision,
    estreprocessomvqtde double precision,
    estreprocessomvestqtde double precision, -- reprocessing balance before the movement
    estreprocessomvrotina varchar(100),
    estreprocessomvhistorico text,
    CONSTRAINT estreprocessomv_pkey PRIMARY KEY (estreprocessomvcod),
    CONSTRAINT estreprocessomv_estreprocessomvprocod_fkey
        FOREIGN KEY (estreprocessomvprocod) REFERENCES pro (procod)
);
CREATE INDEX estreprocessomv_estreprocessomvprocod_idx
    ON estreprocessomv (estreprocessomvprocod, estreprocessomvempparcod);

CREATE TABLE estlotemv (
    estlotemvcod serial NOT NULL,
    estlotemvempparcod integer NOT NULL,
    estlotemvprocod integer NOT NULL,
    estlotemvlotecod integer NOT NULL,
    estlotemvcadhorario timestamp,
    estlotemvcadusuparcod integer,
    estlotemvnatcod varchar(10),
    estlotemvesp varchar(4),
    estlotemvdoccod integer,
    estlotemvuvecod integer,
    estlotemvuvedes varchar(60),
    estlotemvuveun varchar(10),
    estlotemvuvemult double precision,
    estlotemvqtde double precision,         -- quantity moved
    estlotemvqtdelote double precision,     -- lot stock before the movement
    estlotemvrotina varchar(100),
    estlotemvhistorico text,
    CONSTRAINT estlotemv_pkey PRIMARY KEY (estlotemvcod),
    CONSTRAINT estlotemv_estlotemvprocod_fkey
        FOREIGN KEY (estlotemvprocod) REFERENCES pro (procod),
    CONSTRAINT estlotemv_estlotemvlotecod_fkey
        FOREIGN KEY (estlotemvlotecod) REFERENCES lote (lotecod)
);
CREATE INDEX estlotemv_lote_idx
    ON estlotemv (estlotemvempparcod, estlotemvprocod, estlotemvlotecod);
CREATE INDEX estlotemv_estlotemvlotecod_idx ON estlotemv (estlotemvlotecod);

CREATE TABLE estlotependmv (
    estlotependmvcod serial NOT NULL,
    estlotependmvempparcod integer NOT NULL,
    estlotependmvprocod integer NOT NULL,
    estlotependmvlotecod integer NOT NULL,
    estlotependmvcadhorario timestamp,
    estlotependmvcadusuparcod integer,
    estlotependmvnatcod varchar(10),
    estlotependmvesp varchar(4),
    estlotependmvdoccod integer,
    estlotependmvuvecod integer,
    estlotependmvuvedes varchar(60),
    estlotependmvuveun varchar(10),
    estlotependmvuvemult double precision,
    estlotependmvqtde double precision,
    estlotependmvqtdelote double precision, -- pending lot stock before the movement
    estlotependmvrotina varchar(100),
    estlotependmvhistorico text,
    CONSTRAINT estlotependmv_pkey PRIMARY KEY (estlotependmvcod),
    CONSTRAINT estlotependmv_estlotependmvprocod_fkey
        FOREIGN KEY (estlotependmvprocod) REFERENCES pro (procod),
    CONSTRAINT estlotependmv_estlotependmvlotecod_fkey
        FOREIGN KEY (estlotependmvlotecod) REFERENCES lote (lotecod)
);
CREATE INDEX estlotependmv_lote_idx
    ON estlotependmv (estlotependmvempparcod, estlotependmvprocod, estlotependmvlotecod);
CREATE INDEX estlotependmv_estlotependmvprocod_idx ON estlotependmv (estlotependmvprocod);
CREATE INDEX estlotependmv_estlotependmvlotecod_idx ON estlotependmv (estlotependmvlotecod);

-- Purchase orders, so far the columns the registers check before a delete. The purchase-order
-- screens add theirs.
CREATE TABLE pc (
    pccod serial NOT NULL,                  -- drawn from "pc_pccod_seq"
    pcempparcod integer,                    -- company
    pcforparcod integer,                    -- supplier
    pcrepparcod integer,                    -- supplier's representative
    CONSTRAINT pc_pkey PRIMARY KEY (pccod)
);
CREATE INDEX pc_pcforparcod_idx ON pc (pcforparcod);
CREATE INDEX pc_pcrepparcod_idx ON pc (pcrepparcod);

-- The bonuses of purchase orders, so far the columns the finance registers check before a
-- delete (a bonus type, a collection type). The purchase-order screens add theirs.
CREATE TABLE pctbon (
    pctbonpccod integer NOT NULL,           -- purchase order
    pctbontboncod integer NOT NULL,         -- bonus type
    pctbontccod integer,                    -- collection type
    CONSTRAINT pctbon_pkey PRIMARY KEY (pctbonpccod, pctbontboncod),
    CONSTRAINT pctbon_pctbonpccod_fkey FOREIGN KEY (pctbonpccod) REFERENCES pc (pccod),
    CONSTRAINT pctbon_pctbontboncod_fkey FOREIGN KEY (pctbontboncod) REFERENCES tbon (tboncod),
    CONSTRAINT pctbon_pctbontccod_fkey FOREIGN KEY (pctbontccod) REFERENCES tc (tccod)
);
CREATE INDEX pctbon_pctbontboncod_idx ON pctbon (pctbontboncod);
CREATE INDEX pctbon_pctbontccod_idx ON pctbon (pctbontccod);
