-- Cash and payables: the tables read so far. The cash screens add their columns to these
-- CREATE TABLEs.

-- Cash closings: one row per cash register and closed day. A register is closed for every date
-- up to its latest cxfdfech.
CREATE TABLE cxf (
    cxfcxempparcod integer NOT NULL,        -- company
    cxfcxcod integer NOT NULL,              -- cash register (cx.cxcod)
    cxfdfech date NOT NULL,                 -- closed day
    CONSTRAINT cxf_pkey PRIMARY KEY (cxfcxempparcod, cxfcxcod, cxfdfech)
);

-- Cash movements; the cash screens add their columns here.
CREATE SEQUENCE seq_cxmv;

CREATE TABLE cxmv (
    cxmvcod integer NOT NULL DEFAULT nextval('seq_cxmv'),
    cxmvtmecod integer,                     -- exclusion reason (tme)
    CONSTRAINT cxmv_pkey PRIMARY KEY (cxmvcod),
    CONSTRAINT cxmv_cxmvtmecod_fkey FOREIGN KEY (cxmvtmecod) REFERENCES tme (tmecod)
);
