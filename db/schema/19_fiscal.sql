-- Fiscal books: the tax groups as the registrations read them so far. The tax-group register
-- adds its columns to this CREATE TABLE.

-- Tax groups.
CREATE SEQUENCE seq_gt;

CREATE TABLE gt (
    gtcod integer NOT NULL DEFAULT nextval('seq_gt'),
    gtcfopcod integer,                      -- CFOP of the group
    gtdes varchar(40),
    gtisento varchar(1),                    -- exempt: "S"/"N"
    gtpauta double precision,               -- guideline value of ICMS and of ICMS-ST
    gtpautaret double precision,
    gtpercrbcicms double precision,         -- ICMS and ICMS-ST base reductions
    gtpercrbcicmsret double precision,
    gtaliqicms double precision,            -- ICMS and ICMS-ST rates
    gtaliqicmsret double precision,
    gtaliqiva double precision,             -- added-value margin of the ST
    gtcst varchar(4),                       -- CST of contributors
    gtlegenda varchar(10),
    gtisentoncontricms varchar(1),          -- the same for non-contributors
    gtpautancontricms double precision,
    gtpautaretncontr double precision,
    gtpercrbcicmsncontricms double precision,
    gtpercrbcicmsretncontr double precision,
    gtaliqicmsncontricms double precision,
    gtaliqicmsretncontr double precision,
    gtaliqivancontr double precision,
    gtcstncontricms varchar(4),
    gtcfopncontricms integer,
    gtpercredbc double precision,           -- ICMS base reduction % (register's name)
    gtstiva double precision,               -- ST added-value margin %
    gtstaliqicms double precision,          -- ST ICMS rate
    gtstpercredbc double precision,         -- ST base reduction %
    gtaliqefet double precision,            -- effective ICMS rate of the sale
    gtbenefredaliqsaida double precision,   -- benefit: % off the sale rate
    gtbenefredaliqentrada double precision, -- benefit: % off the entry credit
    gtperccredicmsbenef double precision,   -- benefit: ICMS credit % on the goods value
    gtibsaliqmun double precision,          -- IBS (municipal and state) and CBS rates and reductions
    gtibspercredmun double precision,
    gtibsaliquf double precision,
    gtibspercreduf double precision,
    gtcbsaliq double precision,
    gtcbspercred double precision,
    CONSTRAINT gt_pkey PRIMARY KEY (gtcod)
);

ALTER SEQUENCE seq_gt OWNED BY gt.gtcod;

-- Tax regimes: whether a company of the regime uses the ICMS credit of its entries.
CREATE SEQUENCE regtrib_regtribcod_seq;
CREATE TABLE regtrib (
    regtribcod integer NOT NULL DEFAULT nextval('regtrib_regtribcod_seq'),
    regtribdes varchar(60),
    regtribtipo varchar(20),                -- kind shown beside the name in listings
    regtribaprovcredicms varchar(1),        -- 'S': the ICMS credit lowers the real cost
    CONSTRAINT regtrib_pkey PRIMARY KEY (regtribcod)
);
ALTER SEQUENCE regtrib_regtribcod_seq OWNED BY regtrib.regtribcod;

-- PIS/COFINS situation codes with their rates.
CREATE TABLE cstpiscofins (
    cstpiscofinscod varchar(4) NOT NULL,
    cstpiscofins_descricao varchar(254),
    cstpiscofins_aliq_pis double precision,
    cstpiscofins_aliq_cofins double precision,
    cstpiscofins_regtribcod integer,        -- tax regime the code is offered in
    cstpiscofins_nat varchar(1),            -- 'E' entries, 'S' exits
    CONSTRAINT cstpiscofins_pkey PRIMARY KEY (cstpiscofinscod),
    CONSTRAINT cstpiscofins_cstpiscofins_regtribcod_fkey
        FOREIGN KEY (cstpiscofins_regtribcod) REFERENCES regtrib (regtribcod)
);
CREATE INDEX cstpiscofins_regtribcod_idx ON cstpiscofins (cstpiscofins_regtribcod);

-- IPI situation codes.
CREATE TABLE cst_ipi (
    cst_ipicod varchar(4) NOT NULL,
    cst_ipides varchar(254),
    CONSTRAINT cst_ipi_pkey PRIMARY KEY (cst_ipicod)
);

-- CEST codes (tax substitution specifiers) and the fiscal genders of goods.
CREATE TABLE cest (
    cestnum varchar(15) NOT NULL,
    cestdes text,
    CONSTRAINT cest_pkey PRIMARY KEY (cestnum)
);

CREATE TABLE genero (
    gencod varchar(2) NOT NULL,
    gendes varchar(254),
    CONSTRAINT genero_pkey PRIMARY KEY (gencod)
);

-- Tax group of an operation by tax regime, origin and destination state: per NCM (trib) and
-- per product (tribpro), the product's rule coming first.
CREATE TABLE trib (
    tribregtribcod integer NOT NULL,
    tribuforig varchar(2) NOT NULL,
    tribufdest varchar(2) NOT NULL,
    tribncm varchar(254) NOT NULL,
    tribgtcod integer,
    CONSTRAINT trib_pkey PRIMARY KEY (tribregtribcod, tribuforig, tribufdest, tribncm),
    CONSTRAINT trib_tribregtribcod_fkey FOREIGN KEY (tribregtribcod) REFERENCES regtrib (regtribcod),
    CONSTRAINT trib_tribgtcod_fkey FOREIGN KEY (tribgtcod) REFERENCES gt (gtcod)
);
CREATE INDEX trib_tribgtcod_idx ON trib (tribgtcod);

CREATE TABLE tribpro (
    tribproprocod integer NOT NULL,
    tribproregtribcod integer NOT NULL,
    tribprouforig varchar(2) NOT NULL,
    tribproufdest varchar(2) NOT NULL,
    tribprogtcod integer,
    CONSTRAINT tribpro_pkey
        PRIMARY KEY (tribproprocod, tribproregtribcod, tribprouforig, tribproufdest),
    CONSTRAINT tribpro_tribproprocod_fkey FOREIGN KEY (tribproprocod) REFERENCES pro (procod),
    CONSTRAINT tribpro_tribproregtribcod_fkey
        FOREIGN KEY (tribproregtribcod) REFERENCES regtrib (regtribcod),
    CONSTRAINT tribpro_tribprogtcod_fkey FOREIGN KEY (tribprogtcod) REFERENCES gt (gtcod)
);
CREATE INDEX tribpro_tribprogtcod_idx ON tribpro (tribprogtcod);

-- Special tax groups of a product in a company, by origin and destination state.
CREATE TABLE estgt (
    estgtestempparcod integer NOT NULL,
    estgtestprocod integer NOT NULL,
    estgtufsiglaorig varchar(2) NOT NULL,
    estgtufsigladest varchar(2) NOT NULL,
    estgtgtcod integer,
    CONSTRAINT estgt_pkey
        PRIMARY KEY (estgtestempparcod, estgtestprocod, estgtufsiglaorig, estgtufsigladest),
    CONSTRAINT estgt_est_fkey FOREIGN KEY (estgtestempparcod, estgtestprocod)
        REFERENCES est (estempparcod, estprocod) ON DELETE CASCADE,
    CONSTRAINT estgt_estgtgtcod_fkey FOREIGN KEY (estgtgtcod) REFERENCES gt (gtcod)
);
CREATE INDEX estgt_estgtgtcod_idx ON estgt (estgtgtcod);

-- Tax benefits a company may hold, with the rate reductions of its entries and exits. So far
-- the columns the company register reads.
CREATE SEQUENCE benef_benefcod_seq;
CREATE TABLE benef (
    benefcod integer NOT NULL DEFAULT nextval('benef_benefcod_seq'),
    benefdes varchar(80),
    benefredaliqentrada double precision DEFAULT 0,
    benefredaliqsaida double precision DEFAULT 0,
    CONSTRAINT benef_pkey PRIMARY KEY (benefcod)
);
ALTER SEQUENCE benef_benefcod_seq OWNED BY benef.benefcod;

-- Entry tax groups (the tax group of goods received from a supplier).
CREATE SEQUENCE seq_gtentr;

CREATE TABLE gtentr (
    gtentrcod integer NOT NULL DEFAULT nextval('seq_gtentr'),
    gtentr_des varchar(60),
    CONSTRAINT gtentr_pkey PRIMARY KEY (gtentrcod)
);
