-- Loading and transport: the loadings as the core rules read them so far. The loading screens
-- add their columns to this CREATE TABLE.

-- Loadings, keyed by code and company.
CREATE TABLE car (
    carcod integer NOT NULL,
    carempparcod integer NOT NULL,          -- company
    carsta varchar(2),                      -- MT assembled, MP mapped, FT invoiced, AT expedited …
    car_conf_cega_liberado varchar(1),      -- released by the blind check: "S"/"N"
    cartmecod integer,                      -- exclusion reason (tme)
    CONSTRAINT car_pkey PRIMARY KEY (carcod, carempparcod),
    CONSTRAINT car_carempparcod_fkey FOREIGN KEY (carempparcod) REFERENCES emp (empparcod),
    CONSTRAINT car_cartmecod_fkey FOREIGN KEY (cartmecod) REFERENCES tme (tmecod)
);

-- CT-e (freight documents): so far what effectivation writes.
CREATE TABLE cte (
    ctecod serial NOT NULL,                 -- drawn from "cte_ctecod_seq"
    cteempparcod integer,                   -- company
    cteefetusuparcod integer,               -- user who effectivated the CT-e
    cteefetdt timestamp,                    -- when it was effectivated
    CONSTRAINT cte_pkey PRIMARY KEY (ctecod),
    CONSTRAINT cte_cteempparcod_fkey FOREIGN KEY (cteempparcod) REFERENCES emp (empparcod)
);
