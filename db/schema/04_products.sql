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
    CONSTRAINT est_pkey PRIMARY KEY (estempparcod, estprocod)
);

-- Price books.
CREATE TABLE lp (
    lpcod serial NOT NULL,                  -- drawn from "lp_lpcod_seq"
    lpdes varchar(80) NOT NULL,
    lpuf varchar(2) NOT NULL,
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

-- Products. Only the columns the core rules read so far: the product screens add theirs.
CREATE TABLE pro (
    procod integer NOT NULL,
    prodes varchar(254) NOT NULL,           -- description
    proncm varchar(254),                    -- NCM code: eight digits when valid
    CONSTRAINT pro_pkey PRIMARY KEY (procod)
);

-- Packagings of a product, one row per packaging and no company. Programs read and write them
-- through the view uve (db/views), which adds the names of the per-company reading: the
-- packaging code as uvessegcod, the product as uveestprocod and the session's company as
-- uveestempparcod.
CREATE TABLE uve_base (
    uvecod integer NOT NULL,
    uveprocod integer NOT NULL,
    CONSTRAINT uve_base_pkey PRIMARY KEY (uvecod),
    CONSTRAINT uve_base_uveprocod_fkey FOREIGN KEY (uveprocod) REFERENCES pro (procod)
);
