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
