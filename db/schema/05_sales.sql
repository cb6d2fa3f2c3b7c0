-- Sales orders: the order header and its items as the core rules read them so far. The order
-- screens add their columns to these CREATE TABLEs.

-- Order headers, keyed by company and order code.
CREATE TABLE pv (
    pvempparcod integer NOT NULL,           -- company
    pvcod integer NOT NULL,
    pvopnfcod integer,                      -- fiscal operation
    pvsta varchar(2),                       -- AP, AB, AA, EP, MP, MT, FT, EX
    pvsit varchar(20),                      -- "DIGITANDO", "BLOQUEADO", "APROVADO"
    pvbloq varchar(1),                      -- blocked: "S"/"N"
    pvdtprog timestamp,                     -- scheduled date ("Programado p/")
    pvcadhorario timestamp,                 -- entry date and time
    pvvltotal numeric(15,2),                -- order total
    pvtmecod integer,                       -- exclusion reason (tme)
    pvplpgcod integer,                      -- payment plan (plpg)
    pvusuparcodalterando integer NOT NULL DEFAULT 0, -- party code of the user editing it, 0 none
    CONSTRAINT pv_pkey PRIMARY KEY (pvempparcod, pvcod),
    CONSTRAINT pv_pvempparcod_fkey FOREIGN KEY (pvempparcod) REFERENCES emp (empparcod)
);

-- Order items, one row per line; a product may appear on two lines of one order.
CREATE TABLE pvi (
    pvipvempparcod integer NOT NULL,
    pvipvcod integer NOT NULL,
    pviseq integer NOT NULL,                -- line number inside the order
    pviprocod integer NOT NULL,             -- product
    pviuvecod integer NOT NULL,             -- packaging
    CONSTRAINT pvi_pkey PRIMARY KEY (pvipvempparcod, pvipvcod, pviseq),
    CONSTRAINT pvi_pv_fkey FOREIGN KEY (pvipvempparcod, pvipvcod)
        REFERENCES pv (pvempparcod, pvcod) ON DELETE CASCADE,
    CONSTRAINT pvi_pviprocod_fkey FOREIGN KEY (pviprocod) REFERENCES pro (procod),
    CONSTRAINT pvi_pviuvecod_fkey FOREIGN KEY (pviuvecod) REFERENCES uve_base (uvecod)
);
CREATE INDEX pvi_pviprocod_idx ON pvi (pviprocod);
CREATE INDEX pvi_pviuvecod_idx ON pvi (pviuvecod);
