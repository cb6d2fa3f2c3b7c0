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
    -- the item tax rules of invoicing (names of the billing statements)
    gtmodbcicms integer,                    -- ICMS base mode, copied to the item
    gtmodbcicmsncontr integer,
    gtmodbcicmsret integer,                 -- ICMS-ST base mode
    gtpercipi double precision,             -- IPI rate
    gtpercipincontricms double precision,
    gtipi_cst varchar(4),                   -- IPI CST
    gtipi_cstncontricms varchar(4),
    gt_formula_st integer,                  -- not 0: the ST base includes the IPI
    gt_formula_stncontr integer,
    gtmens varchar(254),                    -- message added to the invoice notes
    gtcsosncod varchar(4),                  -- CSOSN
    gtpcredsn double precision,             -- Simples Nacional credit %
    gt_perc_desconto_isencao double precision, -- discount of a conditional exemption %
    gtfcpaliqicms double precision,         -- poverty fund (FCP) rates of ICMS and ICMS-ST
    gtfcpaliqicmsst double precision,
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

-- PIS/COFINS situation codes with their rates, per tax regime: one code may carry other rates
-- (and another description) under another regime, so readers name the company's regime.
CREATE TABLE cstpiscofins (
    cstpiscofinscod varchar(4) NOT NULL,
    cstpiscofins_descricao varchar(254),
    cstpiscofins_aliq_pis double precision,
    cstpiscofins_aliq_cofins double precision,
    cstpiscofins_regtribcod integer NOT NULL, -- tax regime the code is offered in
    cstpiscofins_nat varchar(1),            -- 'E' entries, 'S' exits
    cstpiscofins_cstcompra varchar(4),      -- the code a purchase takes (same regime)
    CONSTRAINT cstpiscofins_pkey PRIMARY KEY (cstpiscofinscod, cstpiscofins_regtribcod),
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

-- Tax groups of a product under a client's tax benefit: one inside the state, one across states.
CREATE TABLE ben_trib (
    ben_trib_pro_id integer NOT NULL,       -- product
    ben_trib_ben_id integer NOT NULL,       -- benefit (benef)
    ben_trib_gtest integer,                 -- tax group inside the state
    ben_trib_gtinter integer,               -- tax group across states
    CONSTRAINT ben_trib_pkey PRIMARY KEY (ben_trib_pro_id, ben_trib_ben_id),
    CONSTRAINT ben_trib_ben_trib_pro_id_fkey FOREIGN KEY (ben_trib_pro_id) REFERENCES pro (procod)
        ON DELETE CASCADE,
    CONSTRAINT ben_trib_ben_trib_ben_id_fkey FOREIGN KEY (ben_trib_ben_id) REFERENCES benef (benefcod),
    CONSTRAINT ben_trib_ben_trib_gtest_fkey FOREIGN KEY (ben_trib_gtest) REFERENCES gt (gtcod),
    CONSTRAINT ben_trib_ben_trib_gtinter_fkey FOREIGN KEY (ben_trib_gtinter) REFERENCES gt (gtcod)
);
CREATE INDEX ben_trib_ben_trib_ben_id_idx ON ben_trib (ben_trib_ben_id);
CREATE INDEX ben_trib_ben_trib_gtest_idx ON ben_trib (ben_trib_gtest);
CREATE INDEX ben_trib_ben_trib_gtinter_idx ON ben_trib (ben_trib_gtinter);

-- ICMS rates of the Federal District's TARE regime by item class (est.estitem): for sales
-- inside the district (_e) and to other states (_i).
CREATE TABLE tare_df (
    tare_df_item integer NOT NULL,
    tare_df_aliq_icms_tare_e double precision,
    tare_df_aliq_icms_tare_i double precision,
    CONSTRAINT tare_df_pkey PRIMARY KEY (tare_df_item)
);

-- ICMS retained on freight, by origin and destination state: the share of the invoice value
-- that forms the base, and the rate.
CREATE TABLE freteret (
    freteretcod serial NOT NULL,            -- drawn from "freteret_freteretcod_seq"
    freteret_uforig varchar(2) NOT NULL,
    freteret_ufdest varchar(2) NOT NULL,
    freteret_percbc double precision,
    freteret_aliq double precision,
    CONSTRAINT freteret_pkey PRIMARY KEY (freteretcod),
    CONSTRAINT freteret_estados_key UNIQUE (freteret_uforig, freteret_ufdest),
    CONSTRAINT freteret_freteret_uforig_fkey FOREIGN KEY (freteret_uforig) REFERENCES uf (ufsigla),
    CONSTRAINT freteret_freteret_ufdest_fkey FOREIGN KEY (freteret_ufdest) REFERENCES uf (ufsigla)
);
CREATE INDEX freteret_freteret_ufdest_idx ON freteret (freteret_ufdest);

-- Entry tax groups (the tax group of goods received from a supplier).
CREATE SEQUENCE seq_gtentr;

CREATE TABLE gtentr (
    gtentrcod integer NOT NULL DEFAULT nextval('seq_gtentr'),
    gtentr_des varchar(60),
    CONSTRAINT gtentr_pkey PRIMARY KEY (gtentrcod)
);
