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
