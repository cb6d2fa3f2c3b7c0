-- Products and pricing: the tables the application shell reads so far. The product and pricing
-- screens add their columns to these CREATE TABLEs.

-- Stock per company and product. estcustoreal is the physical name of a column pair (the other
-- name, estcre, comes with the stock screens), so it has no default: the pair's trigger sets it.
CREATE TABLE est (
    estempparcod integer NOT NULL,
    estprocod integer NOT NULL,
    estqtde double precision,               -- physical stock
    estqtdecont double precision,           -- accounting quantity
    estqtdemin double precision,            -- minimum stock
    estcustocompra double precision,        -- purchase cost
    estcustoreal double precision,          -- real (accounting) cost
    estdispven varchar(1),                  -- 'S' when the product may be sold in the company
    CONSTRAINT est_pkey PRIMARY KEY (estempparcod, estprocod)
);

-- Price books. A book may derive from a base book (lplpcod, 0 or NULL for none): its prices
-- are copied from the base with lplpperc percent of majoration, and the three flags say whether
-- the base's ideal margin, discount and increase percentages come along ('S'/'N').
CREATE TABLE lp (
    lpcod serial NOT NULL,                  -- drawn from "lp_lpcod_seq"
    lpdes varchar(80) NOT NULL,
    lpuf varchar(2) NOT NULL,
    lppercfrete double precision NOT NULL DEFAULT 0, -- freight percentage
    lpempparcod integer,                    -- company (emp), optional
    lplpcod integer,                        -- base book
    lplpperc double precision,              -- majoration over the base book
    lpaplicmgideallpbase varchar(1) DEFAULT 'N',
    lpaplicdesclpbase varchar(1) DEFAULT 'N',
    lpaplicaumlpbase varchar(1) DEFAULT 'N',
    CONSTRAINT lp_pkey PRIMARY KEY (lpcod)
);

-- Price-book columns and the columns each price book uses.
CREATE TABLE clp (
    clpcod integer NOT NULL,
    clpdes varchar(60) NOT NULL,
    CONSTRAINT clp_pkey PRIMARY KEY (clpcod)
);

CREATE TABLE lpclp (
    lpclplpcod integer NOT NULL,            -- price book
    lpclpclpcod integer NOT NULL,           -- price-book column
    CONSTRAINT lpclp_pkey PRIMARY KEY (lpclplpcod, lpclpclpcod)
);

-- Brands.
CREATE SEQUENCE seq_marcas;
CREATE TABLE marcas (
    marcascod integer NOT NULL DEFAULT nextval('seq_marcas'),
    marcasdes varchar(60) NOT NULL,
    CONSTRAINT marcas_pkey PRIMARY KEY (marcascod)
);

-- Products. Only the columns the core rules read so far: the product screens add theirs.
-- prosegcod is the product's own code: the statements that name a product through its section
-- (view seg) find the product's description there.
CREATE TABLE pro (
    procod integer NOT NULL,
    prodes varchar(254) NOT NULL,           -- description
    proncm varchar(254),                    -- NCM code: eight digits when valid
    proref varchar(60),                     -- the product's own reference
    promarcascod integer,                   -- brand
    prosegcod integer GENERATED ALWAYS AS (procod) STORED,
    CONSTRAINT pro_pkey PRIMARY KEY (procod),
    CONSTRAINT pro_promarcascod_fkey FOREIGN KEY (promarcascod) REFERENCES marcas (marcascod)
);
CREATE INDEX pro_proref_idx ON pro (proref);
CREATE INDEX pro_proncm_idx ON pro (proncm);   -- is an NCM number in use

-- Packagings of a product, one row per packaging and no company. Programs read and write them
-- through the view uve (db/views), which adds the names of the per-company reading: the
-- packaging code as uvessegcod, the product as uveestprocod and the session's company as
-- uveestempparcod.
CREATE TABLE uve_base (
    uvecod integer NOT NULL,
    uveprocod integer NOT NULL,
    uvedes varchar(60),                     -- name of the packaging (view sseg)
    uvedispven varchar(1),                  -- 'S' when the packaging is sold (uvecom in uve)
    uvecodbar varchar(30),                  -- barcode (uve_cod_barras in uve), kept as typed
    CONSTRAINT uve_base_pkey PRIMARY KEY (uvecod),
    CONSTRAINT uve_base_uveprocod_fkey FOREIGN KEY (uveprocod) REFERENCES pro (procod)
);
CREATE INDEX uve_base_uvecodbar_idx ON uve_base (uvecodbar);

-- Suppliers of a product in a company; fpetipo 'A' marks an alternative supplier (view fae).
CREATE TABLE fpe (
    fpeempparcod integer NOT NULL,          -- company
    fpeforparcod integer NOT NULL,          -- supplier
    fpeprocod integer NOT NULL,             -- product
    fpetipo varchar(1),
    fpecodproforn varchar(60),              -- the supplier's own code of the product
    CONSTRAINT fpe_pkey PRIMARY KEY (fpeempparcod, fpeforparcod, fpeprocod),
    CONSTRAINT fpe_fpeprocod_fkey FOREIGN KEY (fpeprocod) REFERENCES pro (procod)
);

-- Product sections, each under a department (depp), and categories, each under a section. The
-- section and category screens add their columns here.
CREATE SEQUENCE seq_secp;

CREATE TABLE secp (
    secpcod integer NOT NULL DEFAULT nextval('seq_secp'),
    secpdes varchar(254) NOT NULL,
    secpdeppcod integer NOT NULL,           -- department
    CONSTRAINT secp_pkey PRIMARY KEY (secpcod),
    CONSTRAINT secp_secpdeppcod_fkey FOREIGN KEY (secpdeppcod) REFERENCES depp (deppcod)
);

ALTER SEQUENCE seq_secp OWNED BY secp.secpcod;

CREATE SEQUENCE seq_cat;

CREATE TABLE cat (
    catcod integer NOT NULL DEFAULT nextval('seq_cat'),
    catdes varchar(254) NOT NULL,
    catsecpcod integer NOT NULL,            -- section
    CONSTRAINT cat_pkey PRIMARY KEY (catcod),
    CONSTRAINT cat_catsecpcod_fkey FOREIGN KEY (catsecpcod) REFERENCES secp (secpcod)
);

ALTER SEQUENCE seq_cat OWNED BY cat.catcod;
