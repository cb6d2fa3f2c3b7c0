-- Registrations: the party record and the registers the application shell needs to log in, to
-- keep users and their employees, and to mark holidays at start-up. Only the columns read or
-- written so far are here; the registration screens add theirs to these CREATE TABLEs.

-- Party codes. Codes below 1000 are kept for the rows an installation starts with (the support
-- user's party 100, a demonstration group), so the series starts above them.
CREATE SEQUENCE seq_par START WITH 1000;

CREATE TABLE par (
    parcod integer NOT NULL,
    pardes varchar(120),                    -- company name / name
    parfan varchar(120),                    -- trade name
    parcnpjcpf varchar(18),                 -- CNPJ or CPF without punctuation, "*" for none
    parmuncod integer,                      -- municipality
    parsit varchar(1) DEFAULT 'A',          -- 'A' active, 'I' inactive
    parrua varchar(80),                     -- street
    parbai varchar(60),                     -- district
    parfone varchar(15),
    parierg varchar(20),                    -- state registration / identity card
    parpaiscod integer,                     -- country (pais)
    parcep varchar(10),                     -- postal code as typed ("99.999-999")
    parfax varchar(15),
    parcel varchar(15),                     -- mobile
    paremail varchar(254),
    parwww varchar(50),
    pardcad date,                           -- registration date
    pardua date,                            -- date of the last change
    pardianasc integer,                     -- birth day, month and year
    parmesnasc integer,
    paranonasc integer,
    par_inscr_produtor varchar(50),         -- rural producer registration
    parrg varchar(254),                     -- identity card, its issuer and issuing state
    parrgorg varchar(254),
    parrguf varchar(254),
    parrgdemi date,                         -- identity card issue date
    pardddfone varchar(10),                 -- area codes
    pardddfax varchar(10),
    pardddcel varchar(10),
    parim varchar(254),                     -- municipal registration
    par_end_numero varchar(254),            -- address number and complement
    par_end_complemento varchar(254),
    pariest varchar(20),
    CONSTRAINT par_pkey PRIMARY KEY (parcod)
);

-- Municipalities (IBGE codes); the company's city heads the listings and printed reports.
CREATE TABLE mun (
    muncod integer NOT NULL,
    mundes varchar(60),
    munufsigla varchar(2),
    CONSTRAINT mun_pkey PRIMARY KEY (muncod)
);

-- Companies of the group.
CREATE TABLE emp (
    empparcod integer NOT NULL,
    empregtribcod integer,                  -- tax regime (regtrib)
    empaprovcredpiscofins varchar(1) DEFAULT 'N', -- 'S': PIS/COFINS credits lower the real cost
    emppercdespfixa double precision DEFAULT 0, -- fixed expense % of the prices
    emppercirpj double precision DEFAULT 0,
    empperccsll double precision DEFAULT 0,
    CONSTRAINT emp_pkey PRIMARY KEY (empparcod),
    CONSTRAINT emp_empparcod_fkey FOREIGN KEY (empparcod) REFERENCES par (parcod)
);

-- Supplier representatives.
CREATE TABLE rep (
    repparcod integer NOT NULL,
    CONSTRAINT rep_pkey PRIMARY KEY (repparcod),
    CONSTRAINT rep_repparcod_fkey FOREIGN KEY (repparcod) REFERENCES par (parcod)
);

-- Company departments.
CREATE SEQUENCE seq_depe;

-- Sales representatives (RCA): one row per representative party; the registration screen adds
-- its columns here. The action rights ask whether the logged user is one.
CREATE TABLE rca (
    rcaparcod integer NOT NULL,
    rcalim numeric(15,2),                   -- credit limit as guarantor of orders
    rcadclimite numeric(15,2),              -- special limit of the debit/credit balance
    rca_d_debcred timestamp,                -- debit/credit counted from this date on
    rcausadebcred varchar(1),               -- uses the debit/credit balance: "S"/"N"
    rca_usa_bonif_troca_dc varchar(1),      -- bonus and exchange count in it: "S"/"N"
    rca_debcred_perc_bonus double precision, -- bonus % on orders/invoices with a credit
    CONSTRAINT rca_pkey PRIMARY KEY (rcaparcod),
    CONSTRAINT rca_rcaparcod_fkey FOREIGN KEY (rcaparcod) REFERENCES par (parcod)
);

CREATE TABLE depe (
    depecod integer NOT NULL DEFAULT nextval('seq_depe'),
    depedes varchar(40) NOT NULL,
    CONSTRAINT depe_pkey PRIMARY KEY (depecod)
);

ALTER SEQUENCE seq_depe OWNED BY depe.depecod;

-- Brazilian occupation codes (C.B.O.), typed by the user (up to six digits).
CREATE TABLE cbo (
    cbocod integer NOT NULL,
    cbodes varchar(200),
    CONSTRAINT cbo_pkey PRIMARY KEY (cbocod)
);

-- NCM codes (the Mercosur goods classification products carry in pro.proncm). The number is
-- kept as typed: eight characters, not necessarily digits; one row per number.
CREATE SEQUENCE ncm_codigo_seq;

CREATE TABLE ncm (
    ncmcod integer NOT NULL DEFAULT nextval('ncm_codigo_seq'),
    ncmnum varchar(10) NOT NULL,
    ncmdes varchar(150),
    CONSTRAINT ncm_pkey PRIMARY KEY (ncmcod),
    CONSTRAINT ncm_ncmnum_key UNIQUE (ncmnum)
);

ALTER SEQUENCE ncm_codigo_seq OWNED BY ncm.ncmcod;

-- Job functions. The screen requires the abbreviation and the occupation code; rows written
-- by other code may leave them empty.
CREATE SEQUENCE seq_func;

CREATE TABLE func (
    funccod integer NOT NULL DEFAULT nextval('seq_func'),
    funcdes varchar(40) NOT NULL,
    funcsigla char(2),                      -- abbreviation
    funccbocod integer,                     -- occupation code (cbo)
    func_desconto double precision,         -- discount percentage
    CONSTRAINT func_pkey PRIMARY KEY (funccod),
    CONSTRAINT func_funccbocod_fkey FOREIGN KEY (funccbocod) REFERENCES cbo (cbocod)
);

ALTER SEQUENCE seq_func OWNED BY func.funccod;

-- Holidays kept by users (fer_fixo 'S') and movable feasts computed at start-up ('N'); inserted by
-- position, so the column order is part of the contract. fer_dia '2D' is the second Sunday.
CREATE SEQUENCE seq_feriados;

CREATE TABLE feriados (
    fer_id integer NOT NULL DEFAULT nextval('seq_feriados'),
    fer_desc varchar(254),
    fer_fixo varchar(1),
    fer_dia varchar(2),
    fer_mes varchar(2),
    fer_ano varchar(4),                     -- NULL: every year
    CONSTRAINT feriados_pkey PRIMARY KEY (fer_id)
);

ALTER SEQUENCE seq_feriados OWNED BY feriados.fer_id;

-- Further holidays by full date.
CREATE SEQUENCE seq_feriadosmv;

CREATE TABLE feriadosmv (
    fermv_id integer NOT NULL DEFAULT nextval('seq_feriadosmv'),
    fermv_data timestamp,
    CONSTRAINT feriadosmv_pkey PRIMARY KEY (fermv_id)
);

ALTER SEQUENCE seq_feriadosmv OWNED BY feriadosmv.fermv_id;

-- Places (praças) and delivery routes, which localities group clients into.
CREATE SEQUENCE seq_prac;

CREATE TABLE prac (
    praccod integer NOT NULL,
    pracdes varchar(40) NOT NULL,
    CONSTRAINT prac_pkey PRIMARY KEY (praccod)
);

CREATE SEQUENCE seq_rota;

CREATE TABLE rota (
    rotacod integer NOT NULL,
    rotades varchar(40) NOT NULL,
    CONSTRAINT rota_pkey PRIMARY KEY (rotacod)
);

-- Regions: the area of a supervisor (an employee whose job function is "SP"), shown as
-- "REGIONAL " and his name. A supervisor heads one region at most.
CREATE SEQUENCE seq_reg;

CREATE TABLE reg (
    regcod integer NOT NULL,
    regfunparcod integer NOT NULL,          -- supervisor (fun)
    CONSTRAINT reg_pkey PRIMARY KEY (regcod),
    CONSTRAINT reg_regfunparcod_key UNIQUE (regfunparcod)
);

-- Activity branches that classify clients.
CREATE SEQUENCE seq_ra;

CREATE TABLE ra (
    racod integer NOT NULL,
    rades varchar(40) NOT NULL,
    CONSTRAINT ra_pkey PRIMARY KEY (racod)
);

-- Localities: the delivery area of a client, with its place, municipality, route (and its
-- position in the route), and price book. Two localities of one route never share a
-- position; a locality without a position is allowed.
CREATE SEQUENCE seq_loc;

CREATE TABLE loc (
    loccod integer NOT NULL,
    locdes varchar(40) NOT NULL,
    locpraccod integer NOT NULL,            -- place (prac)
    locmuncod integer NOT NULL,             -- municipality (mun)
    locrotacod integer NOT NULL,            -- delivery route (rota)
    loclpcod integer NOT NULL,              -- price book (lp)
    locseq integer,                         -- position of the locality in its route
    locdist integer,                        -- distance in km
    CONSTRAINT loc_pkey PRIMARY KEY (loccod),
    CONSTRAINT loc_rota_seq_key UNIQUE (locrotacod, locseq),
    CONSTRAINT loc_locpraccod_fkey FOREIGN KEY (locpraccod) REFERENCES prac (praccod),
    CONSTRAINT loc_locmuncod_fkey FOREIGN KEY (locmuncod) REFERENCES mun (muncod),
    CONSTRAINT loc_locrotacod_fkey FOREIGN KEY (locrotacod) REFERENCES rota (rotacod)
);

-- Clients: one row per client party; the client screen adds its columns here.
CREATE TABLE cli (
    cliparcod integer NOT NULL,
    clista varchar(1),                      -- "M" head office, "F" branch
    clibloq varchar(1),                     -- blocked for sales: "S"/"N"
    clilim numeric(15,2),                   -- credit limit
    clilimd timestamp,                      -- date the credit limit was set
    cli_plano_pagamento integer,            -- payment plan of the client
    cliducomp date,                         -- date of the last purchase
    clircaparcod integer,                   -- sales representative (party code)
    climuncodent integer,                   -- delivery municipality
    cliloccod integer,                      -- locality (loc)
    clilpcod integer,                       -- price book (lp) the client buys from
    cliusuparcodalterando integer NOT NULL DEFAULT 0, -- party code of the user editing it, 0 none
    cli_ie_ent varchar(20),                 -- state registration of the delivery address
    CONSTRAINT cli_pkey PRIMARY KEY (cliparcod),
    CONSTRAINT cli_cliparcod_fkey FOREIGN KEY (cliparcod) REFERENCES par (parcod),
    CONSTRAINT cli_cliloccod_fkey FOREIGN KEY (cliloccod) REFERENCES loc (loccod)
);

-- Collection types a client may use, one row per client and type.
CREATE TABLE clitc (
    clitccliparcod integer NOT NULL,
    clitctccod integer NOT NULL,            -- collection type (tc.tccod)
    clitcseq integer,                       -- order of preference
    CONSTRAINT clitc_pkey PRIMARY KEY (clitccliparcod, clitctccod),
    CONSTRAINT clitc_clitccliparcod_fkey FOREIGN KEY (clitccliparcod) REFERENCES cli (cliparcod)
        ON DELETE CASCADE
);

-- Payment plans; the plan register adds its columns here.
CREATE SEQUENCE plpg_plpgcod_seq;

CREATE TABLE plpg (
    plpgcod integer NOT NULL DEFAULT nextval('plpg_plpgcod_seq'),
    plpgdes varchar(254),                   -- description
    plpgcondicao varchar(254),              -- days of the instalments separated by ";", sorted
    plpgnumparc integer,                    -- number of instalments, from the condition
    plpgpzmedio integer,                    -- average term in days, from the condition
    plpgcol integer,                        -- price column, 1 to 10
    plpgtipo varchar(1),                    -- "P" main, "D" derived, "E" special
    plpgpercfin double precision,           -- financing percentage
    plpgdisp varchar(1),                    -- available: "S"/"N"
    plpgnegociado varchar(1),               -- negotiated: "S"/"N"
    plpgdispfv varchar(1),                  -- offered to the sales force: "S"/"N"
    CONSTRAINT plpg_pkey PRIMARY KEY (plpgcod),
    CONSTRAINT plpg_plpgcol_check CHECK (plpgcol BETWEEN 1 AND 10),
    CONSTRAINT plpg_plpgtipo_check CHECK (plpgtipo IN ('P', 'D', 'E'))
);

ALTER SEQUENCE plpg_plpgcod_seq OWNED BY plpg.plpgcod;

-- Product departments: the top level of the product classification (department > section >
-- category > subcategory). New codes are drawn from seq_depp by the department register.
CREATE SEQUENCE seq_depp;

CREATE TABLE depp (
    deppcod integer NOT NULL DEFAULT nextval('seq_depp'),
    deppdes varchar(254) NOT NULL,
    CONSTRAINT depp_pkey PRIMARY KEY (deppcod)
);

ALTER SEQUENCE seq_depp OWNED BY depp.deppcod;

-- Category managers: the employee who manages a product category in a company, with the
-- category's days of sale and planned margin. One manager per category and company.
CREATE TABLE gce (
    gceempparcod integer NOT NULL,          -- company
    gcefunparcod integer NOT NULL,          -- employee (fun)
    gcecatcod integer NOT NULL,             -- product category (cat)
    gceddvcat integer,                      -- days of sale, up to four digits
    gcemgprevcat double precision,          -- planned margin
    CONSTRAINT gce_pkey PRIMARY KEY (gceempparcod, gcefunparcod, gcecatcod),
    CONSTRAINT gce_categoria_key UNIQUE (gceempparcod, gcecatcod),
    CONSTRAINT gce_gceempparcod_fkey FOREIGN KEY (gceempparcod) REFERENCES emp (empparcod)
);

-- Continents, the country's group in the country register.
CREATE TABLE cont (
    contcod integer NOT NULL,
    contdes varchar(40),
    CONSTRAINT cont_pkey PRIMARY KEY (contcod)
);

-- Countries. Brazil is country 1; its states come with the database.
CREATE SEQUENCE seq_pais;

CREATE TABLE pais (
    paiscod integer NOT NULL,
    paisdes varchar(40) NOT NULL,
    paiscodibge integer,                    -- country code of the IBGE table
    paispop double precision,               -- population
    paismoe varchar(40),                    -- currency
    paiscontcod integer,                    -- continent (cont)
    paiscodsiscomex integer,                -- SISCOMEX country code
    CONSTRAINT pais_pkey PRIMARY KEY (paiscod),
    CONSTRAINT pais_paiscontcod_fkey FOREIGN KEY (paiscontcod) REFERENCES cont (contcod)
);

-- Regions of the states (Norte, Nordeste …).
CREATE TABLE tufreg (
    tufregcod integer NOT NULL,
    tufregdes varchar(40),
    CONSTRAINT tufreg_pkey PRIMARY KEY (tufregcod)
);

-- States (federative units) by their two letters; municipalities refer to them by munufsigla.
CREATE TABLE uf (
    ufsigla varchar(2) NOT NULL,
    ufcodibge integer,                      -- IBGE code of the state
    ufdes varchar(40),
    ufie varchar(40),                       -- state registration as tax substitute
    ufconv varchar(40),                     -- agreement
    ufpaiscod integer,                      -- country (pais)
    uftufregcod integer,                    -- region (tufreg)
    ufmen text,                             -- free message
    CONSTRAINT uf_pkey PRIMARY KEY (ufsigla),
    CONSTRAINT uf_ufpaiscod_fkey FOREIGN KEY (ufpaiscod) REFERENCES pais (paiscod),
    CONSTRAINT uf_uftufregcod_fkey FOREIGN KEY (uftufregcod) REFERENCES tufreg (tufregcod)
);

-- Credit-protection bodies that the clients' credit records point to.
CREATE SEQUENCE seq_pcred;

CREATE TABLE pcred (
    pcredcod integer NOT NULL,
    pcreddes varchar(40) NOT NULL,
    pcredorg varchar(2),                    -- 'GO' government body, 'PR' private body
    CONSTRAINT pcred_pkey PRIMARY KEY (pcredcod)
);

-- Fiscal operation codes (CFOP), typed by the user. The description is a free text written
-- apart from the other columns.
CREATE TABLE cfop (
    cfopcod integer NOT NULL,
    cfopnat varchar(1),                     -- nature: "E" entry, "S" exit
    cfoporig varchar(1),                    -- "E" within the state, "I" between states, "F" abroad
    cfopdes text,                           -- description
    cfop_devolucao integer,                 -- CFOP of the goods coming back
    CONSTRAINT cfop_pkey PRIMARY KEY (cfopcod)
);

-- Supplier types, a two-character code typed by the user ("RE", "SE", "CO", "TR" …).
CREATE TABLE tforn (
    tforcod char(2) NOT NULL,
    tfordes varchar(40),
    CONSTRAINT tforn_pkey PRIMARY KEY (tforcod)
);

-- Distributions that suppliers belong to.
CREATE SEQUENCE seq_distri;

CREATE TABLE distri (
    distri_cod integer NOT NULL,
    distri_des varchar(80),
    CONSTRAINT distri_pkey PRIMARY KEY (distri_cod)
);

-- Suppliers, one row per supplier party; the supplier screen adds its columns here.
CREATE TABLE forn (
    forparcod integer NOT NULL,
    fortforcod char(2),                     -- supplier type (tforn)
    forn_distri_cod integer,                -- distribution (distri)
    CONSTRAINT forn_pkey PRIMARY KEY (forparcod),
    CONSTRAINT forn_forparcod_fkey FOREIGN KEY (forparcod) REFERENCES par (parcod),
    CONSTRAINT forn_fortforcod_fkey FOREIGN KEY (fortforcod) REFERENCES tforn (tforcod),
    CONSTRAINT forn_forn_distri_cod_fkey FOREIGN KEY (forn_distri_cod) REFERENCES distri (distri_cod)
);

-- Reasons an invoice comes back, with the penalty charged and whether damages are handled.
CREATE SEQUENCE seq_tdvnf;

CREATE TABLE tdvnf (
    tdvnf_id integer NOT NULL,
    tdvnf_descricao varchar(254),
    tdvnf_penalidade double precision,      -- % penalty
    tdvnf_trataavaria varchar(1),           -- "S"/"N"
    CONSTRAINT tdvnf_pkey PRIMARY KEY (tdvnf_id)
);

-- Exclusion reasons of orders ("P"), loadings ("C") and cash movements ("L").
CREATE SEQUENCE seq_tme;

CREATE TABLE tme (
    tmecod integer NOT NULL,
    tmedes varchar(40) NOT NULL,
    tmettme varchar(1) NOT NULL,            -- what the reason is used for: P, C or L
    CONSTRAINT tme_pkey PRIMARY KEY (tmecod)
);

-- The product categories a supplier's representative answers for, per company.
CREATE TABLE fcr (
    fcrempparcod integer NOT NULL,          -- company
    fcrforparcod integer NOT NULL,          -- supplier
    fcrcatcod integer NOT NULL,             -- product category (cat)
    fcrrepparcod integer,                   -- representative
    CONSTRAINT fcr_pkey PRIMARY KEY (fcrempparcod, fcrforparcod, fcrcatcod)
);
CREATE INDEX fcr_fcrcatcod_idx ON fcr (fcrcatcod);
CREATE INDEX fcr_fcrrepparcod_idx ON fcr (fcrrepparcod);
