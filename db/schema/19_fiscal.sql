-- Fiscal books: the tax groups as the registrations read them so far. The tax-group register
-- adds its columns to this CREATE TABLE.

-- Tax groups.
CREATE SEQUENCE seq_gt;

CREATE TABLE gt (
    gtcod integer NOT NULL DEFAULT nextval('seq_gt'),
    gtcfopcod integer,                      -- CFOP of the group
    CONSTRAINT gt_pkey PRIMARY KEY (gtcod)
);

ALTER SEQUENCE seq_gt OWNED BY gt.gtcod;

-- Tax regimes: whether a company of the regime uses the ICMS credit of its entries.
CREATE SEQUENCE regtrib_regtribcod_seq;
CREATE TABLE regtrib (
    regtribcod integer NOT NULL DEFAULT nextval('regtrib_regtribcod_seq'),
    regtribdes varchar(60),
    regtribaprovcredicms varchar(1),        -- 'S': the ICMS credit lowers the real cost
    CONSTRAINT regtrib_pkey PRIMARY KEY (regtribcod)
);
ALTER SEQUENCE regtrib_regtribcod_seq OWNED BY regtrib.regtribcod;

-- PIS/COFINS situation codes with their rates.
CREATE TABLE cstpiscofins (
    cstpiscofinscod varchar(4) NOT NULL,
    cstpiscofinsdes varchar(254),
    cstpiscofins_aliq_pis double precision,
    cstpiscofins_aliq_cofins double precision,
    CONSTRAINT cstpiscofins_pkey PRIMARY KEY (cstpiscofinscod)
);
