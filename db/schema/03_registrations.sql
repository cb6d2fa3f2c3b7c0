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
    parnro varchar(10),                     -- address number
    parcontricms varchar(1),                -- ICMS contributor: "S", "N" or "I" exempt
    parconsfinal varchar(1),                -- final consumer: "S"/"N"
    par_dt_abertura_sefaz timestamp,        -- opening date in the company register
    parusaexportsorvani varchar(1),         -- exported to the accounting integration: "S"/"N"
    CONSTRAINT par_pkey PRIMARY KEY (parcod)
);

-- Municipalities (IBGE codes); the company's city heads the listings and printed reports.
-- muncod is the seven-digit IBGE code every invoice writer reads; a typed municipality is keyed
-- by the IBGE code its register asks for, which muncodibge repeats (the loader fills it for the
-- loaded list). One name per state, whatever its case (typed names are upper case, the loaded
-- ones are not), among the municipalities the program writes (those with muncodibge: the loaded
-- list and the register's); rows written by hand without it are left out.
CREATE TABLE mun (
    muncod integer NOT NULL,
    mundes varchar(60),
    munufsigla varchar(2),
    muncodibge integer,
    CONSTRAINT mun_pkey PRIMARY KEY (muncod)
);

CREATE UNIQUE INDEX mun_mundes_munufsigla_key ON mun (upper(mundes), munufsigla)
    WHERE muncodibge IS NOT NULL;

-- Companies of the group.
CREATE TABLE emp (
    empparcod integer NOT NULL,
    empregtribcod integer,                  -- tax regime (regtrib)
    empaprovcredpiscofins varchar(1) DEFAULT 'N', -- 'S': PIS/COFINS credits lower the real cost
    emppercdespfixa double precision DEFAULT 0, -- fixed expense % of the prices
    emppercirpj double precision DEFAULT 0,
    empperccsll double precision DEFAULT 0,
    empsta varchar(1) DEFAULT 'F',          -- 'M' head office, 'F' branch
    empmatrizempparcod integer,             -- a branch's head office (emp)
    empcontdes varchar(80),                 -- accounting firm, accountant's CRC and phone
    empcontcrc varchar(20),
    empconttel varchar(20),
    emp_cont_nome varchar(80),              -- the accountant (SPED files)
    emp_cont_cnpj varchar(18),
    emp_cont_cpf varchar(14),
    emp_cont_crc varchar(20),
    emp_cont_ie varchar(20),
    emp_cont_cep varchar(10),
    emp_cont_rua varchar(80),
    emp_cont_bairro varchar(60),
    emp_cont_fone varchar(15),
    emp_cont_fax varchar(15),
    emp_cont_email varchar(254),
    emp_cont_muncod integer,                -- accountant's municipality (mun)
    emp_cont_uf varchar(2),
    empdestacaripistdevolforn varchar(1) DEFAULT 'N', -- IPI and ST shown on returns to suppliers
    emp_sped_ramo varchar(1),               -- '0' industrial, '1' others
    emp_sped_perfil varchar(1),             -- 'A', 'B', 'C'
    emp_tipobeneffiscal varchar(1) DEFAULT '0', -- '0' none, '1' REA - DF, '2' TARE - TO
    emp_ind_apur_contr_cred varchar(1),     -- C010: '1' consolidated, '2' per NF-e
    emp_cod_inc_trib varchar(1),            -- 0110: '1', '2', '3'
    emp_cod_tipo_cont varchar(1),           -- '1' basic rate, '2' specific rates
    emp_ind_apro_cred varchar(1),           -- '1' direct, '2' apportionment
    empspedtipoativid varchar(1),           -- predominant activity '0'..'4', '9'
    emp_crt varchar(1),                     -- tax-regime code of the NF-e
    empvlcustofixomensal numeric(15,2) DEFAULT 0,
    empvlnimb numeric(15,2) DEFAULT 0,
    empvlfattrimestral numeric(15,2) DEFAULT 0,
    empvlnimbmax numeric(15,2) DEFAULT 0,
    empvlestproxtrimestre numeric(15,2) DEFAULT 0,
    empbenefcod integer,                    -- tax benefit (benef)
    CONSTRAINT emp_pkey PRIMARY KEY (empparcod),
    CONSTRAINT emp_empmatrizempparcod_fkey FOREIGN KEY (empmatrizempparcod)
        REFERENCES emp (empparcod),
    CONSTRAINT emp_emp_cont_muncod_fkey FOREIGN KEY (emp_cont_muncod) REFERENCES mun (muncod),
    CONSTRAINT emp_empparcod_fkey FOREIGN KEY (empparcod) REFERENCES par (parcod)
);
CREATE INDEX emp_empmatrizempparcod_idx ON emp (empmatrizempparcod);
CREATE INDEX emp_emp_cont_muncod_idx ON emp (emp_cont_muncod);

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
    rcacrcod integer,                       -- representative category (cr)
    rcafili varchar(80),                    -- parents' names
    rcadnasc date,                          -- birth date
    rcabancod integer,                      -- bank (ban) of the account below
    rcaag varchar(10),                      -- bank branch
    rcacc varchar(10),                      -- current account
    rcapis varchar(20),                     -- PIS number
    rcalim numeric(15,2),                   -- limit
    rcaav varchar(1),                       -- sales area kind
    rca_cva_id integer,                     -- seller classification
    rca_d_debcred timestamp,                -- debit/credit counted from this date on
    rca_cv_id integer,
    rca_tipo_comissao varchar(1),           -- commission kind
    rcasupparcod integer,                   -- supervisor (supervisor.sup_parcod)
    rca_debcred numeric(15,2),              -- debit/credit balance
    rcamargempedido double precision,       -- margin on orders
    rcadclimite numeric(15,2),              -- special limit of the debit/credit balance
    rcausadebcred varchar(1),               -- uses the debit/credit balance: "S"/"N"
    rca_usa_bonif_troca_dc varchar(1),      -- bonus and exchange count in it: "S"/"N"
    rca_debcred_perc_bonus double precision, -- bonus % on orders/invoices with a credit
    rca_agdv varchar(1),                    -- check digits of branch and account
    rca_ccdv varchar(1),
    rcapix varchar(60),
    rcacodcont varchar(20),                 -- accounting integration
    rcacodhistcont varchar(20),
    rcaseqcont varchar(20),
    rcaobs1 varchar(254),
    rcaobs2 varchar(254),
    rcaobs3 varchar(254),
    rcalpcod integer,                       -- price book (lp)
    rca_fv_empparcod integer,               -- company of the sales-force settings (emp)
    rca_usa_roterizacao varchar(1),         -- "S"/"N"
    rcaplat integer,                        -- 1 Palm OS, 2 Win Mobile, 3 Android
    CONSTRAINT rca_pkey PRIMARY KEY (rcaparcod),
    CONSTRAINT rca_rcaparcod_fkey FOREIGN KEY (rcaparcod) REFERENCES par (parcod),
    CONSTRAINT rca_rca_fv_empparcod_fkey FOREIGN KEY (rca_fv_empparcod) REFERENCES emp (empparcod)
);
CREATE INDEX rca_rca_fv_empparcod_idx ON rca (rca_fv_empparcod);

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
    cli_usa_juros_desc varchar(1),          -- the client has an own order discount: "S"/"N"
    cli_pv_desc double precision,           -- size of that discount, %
    cliusuparcodalterando integer NOT NULL DEFAULT 0, -- party code of the user editing it, 0 none
    cli_ie_ent varchar(20),                 -- state registration of the delivery address
    cliparcodm integer,                     -- head office of a branch (itself for a head office)
    cliracod integer,                       -- activity branch (ra)
    clipz integer,                          -- term in days
    clitccod integer,                       -- collection type (tc)
    clicontricms varchar(1),                -- ICMS contributor: "S"/"N"
    cliodesp double precision,              -- other charges
    clidespbol double precision,            -- bank-slip charge
    cli_valorminbol double precision,       -- smallest instalment paid by bank slip
    cliultpvcod integer,                    -- the client's last valid order (pv.pvcod)
    clipromparcod integer,                  -- promoter (prom)
    cli_av_codigo integer,                  -- sales area (area_venda)
    cli_cg_codigo integer,                  -- client group (cliente_grupo)
    clilimdvenc date,                       -- expiry of the credit limit
    clicontato varchar(40),                 -- contacts
    clicontent varchar(40),
    clicontcob varchar(40),
    cliruaent varchar(80),                  -- delivery address
    clinroent varchar(20),
    clibaient varchar(60),
    clicepent varchar(10),
    clifoneent varchar(15),
    clifaxent varchar(15),
    cliruacob varchar(80),                  -- billing address
    clinrocob varchar(20),
    clibaicob varchar(60),
    climuncodcob integer,                   -- billing municipality (mun)
    clicepcob varchar(10),
    clifonecob varchar(15),
    clifaxcob varchar(15),
    cliemailcob varchar(254),
    clidnasc date,                          -- birth date
    clihoraent varchar(40),                 -- delivery hours
    clientsab varchar(1),                   -- delivers on Saturdays: "S"/"N"
    cliobs text,                            -- free texts
    cliobsnf text,
    clirefent varchar(254),
    clirefcob varchar(254),
    clibloqobs varchar(254),                -- why the client is blocked
    clidpcomp date,                         -- date of the first purchase
    cli_outra_atividade varchar(254),       -- another activity, free text
    clicodcliimpor integer,                 -- client code in an imported file
    cli_simplesnacional varchar(1),         -- "S"/"N"
    clisuframa varchar(10),                 -- SUFRAMA registration
    cli_dt_cad date,                        -- registered on, by (party code)
    cli_fun_cad integer,
    cli_dt_alt date,                        -- last changed on, by (party code)
    cli_fun_alt integer,
    cli_cabecas_gado integer,               -- number of animals
    clirespabas integer,                    -- supply by: 0 client, 1 deliverer, 2 employee
    clirespabasfunparcod integer,           -- the employee responsible for the supply
    clicodcont varchar(20),                 -- accounting integration codes
    clicodhistcont integer,
    cliseqcont integer,
    clilatitude varchar(20),
    clilongitude varchar(20),
    clicopiaendereco varchar(1),            -- address copied: NULL, "E", "C" or "T"
    cli_ate_seg varchar(1),                 -- visit days: "S"/"N" each
    cli_ate_ter varchar(1),
    cli_ate_qua varchar(1),
    cli_ate_qui varchar(1),
    cli_ate_sex varchar(1),
    cli_ate_sab varchar(1),
    cli_ate_dom varchar(1),
    cli_tipo_visita integer,                -- 0 weekly, 1 odd fortnights, 2 even fortnights
    cliemidup varchar(1),
    cli_aceita_visita varchar(1),
    cliavalparcod integer,                  -- guarantor
    cli_satisfacao integer,
    cliultnfnum integer,
    cliultnfserie varchar(4),
    cli_id_ult_visita integer,
    cli_pv_juros numeric(15,4),
    cli_perc_bon_troca_pv numeric(15,4),    -- exchange/bonus percentage per order, 0 to 100
    cli_perc_desc_pontual_bol numeric(15,4), -- discount for punctual boleto payment (%)
    cli_valorminped numeric(15,2),
    clibenefcod integer,                    -- tax benefit (benef): pricing reductions, rules by benefit
    clibeneficio integer,                   -- product benefit (beneficios): the item rules' ben_trib
    cliclicartcod integer,                  -- portfolio classification (clicart)
    cliopnfcod integer,                     -- fiscal operation of its invoices (opnf)
    cli_perc_fin numeric(15,4),             -- financial discount (%) on "N" the invoice or "P" products
    cli_tipo_perc_fin varchar(1),
    clibloqd timestamp,                     -- blocked on
    clibloqauto varchar(1),                 -- subject to automatic blocking: "S"/"N"
    clinegociacao varchar(1),               -- in negotiation: "S"/"N", since
    clidtnegociacao date,
    cliimprimeparcelasdanfe varchar(1),     -- invoice print flags: "S"/"N"
    cliimprimedatahorasaidadanfe varchar(1),
    clicalcdebcred varchar(1),
    clidiavenc integer,                     -- monthly fee: due day (1 to 31), licences, RCAs
    cliqtdelicencas integer,
    cliqtdercas integer,
    cli_usa_multa_remessa varchar(1),       -- interest and fine sent in the remittance
    clicred numeric(15,2),                  -- credit balance, kept by finance
    CONSTRAINT cli_pkey PRIMARY KEY (cliparcod),
    CONSTRAINT cli_cliparcod_fkey FOREIGN KEY (cliparcod) REFERENCES par (parcod),
    CONSTRAINT cli_cliloccod_fkey FOREIGN KEY (cliloccod) REFERENCES loc (loccod),
    CONSTRAINT cli_cliracod_fkey FOREIGN KEY (cliracod) REFERENCES ra (racod),
    CONSTRAINT cli_climuncodcob_fkey FOREIGN KEY (climuncodcob) REFERENCES mun (muncod)
);
CREATE INDEX cli_cliracod_idx ON cli (cliracod);
CREATE INDEX cli_climuncodcob_idx ON cli (climuncodcob);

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
    forpze integer,                         -- maximum days to deliver a purchase order
    formargsegest integer,                  -- stock safety margin
    forcpg varchar(40),                     -- payment days separated by ";", ascending
    fornvlminpedcompra double precision,    -- minimum purchase-order value
    fortccod integer,                       -- collection type (tc)
    fortf varchar(1) DEFAULT 'F',           -- freight: "C" CIF, "F" FOB
    forn_mod_cob_armaz integer,             -- storage charged by 0 pallet, 1 weight, 2 volume, 3 % invoice
    forncodfornimpor integer,               -- supplier code of the import
    fornzonacod integer,                    -- freight zone (zona)
    forn_simplesnacional varchar(1),        -- "S"/"N"
    forcn text,                             -- negotiation conditions
    forcodcont char(20),                    -- accounting integration code, history code, sequence
    forcodhistcont integer,
    forseqcont integer,
    forconta_id integer,                    -- account (conta)
    forcc_id integer,                       -- cost centre (centro_custo)
    forbolagced varchar(10),                -- drawer's agency and account with check digits
    forboldvag integer,
    forbolccced varchar(10),
    forboldvcc integer,
    forboldesced varchar(80),               -- drawer, agency description, place of payment
    fornbolagceddes varchar(254),
    forbollocalpag varchar(80),
    fortitularconta varchar(120),           -- bank data: holder, bank (ban), agency, account
    forbancod integer,
    foragencia varchar(10),
    forcontacorrente varchar(20),
    foroperacao varchar(10),
    fornpix varchar(50),
    forperccom double precision,            -- commission % and value
    forvcom double precision,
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
CREATE INDEX fcr_fcrforparcod_idx ON fcr (fcrforparcod);
-- The rows belong to the supplier and go with it; a company or representative named here is
-- kept (the category's key is in 99_foreign_keys.sql).
ALTER TABLE fcr ADD CONSTRAINT fcr_fcrempparcod_fkey
    FOREIGN KEY (fcrempparcod) REFERENCES emp (empparcod);
ALTER TABLE fcr ADD CONSTRAINT fcr_fcrforparcod_fkey
    FOREIGN KEY (fcrforparcod) REFERENCES forn (forparcod) ON DELETE CASCADE;
ALTER TABLE fcr ADD CONSTRAINT fcr_fcrrepparcod_fkey
    FOREIGN KEY (fcrrepparcod) REFERENCES rep (repparcod);

-- Banks, by the code the user types (the bank's clearing number).
CREATE TABLE ban (
    bancod integer NOT NULL,
    bandes varchar(40) NOT NULL,
    CONSTRAINT ban_pkey PRIMARY KEY (bancod)
);

-- Representative categories, with their discount and two-letter abbreviation.
CREATE SEQUENCE seq_cr;

CREATE TABLE cr (
    crcod integer NOT NULL,
    crdes varchar(40) NOT NULL,
    crdesc double precision,                -- discount
    crsigla varchar(2),
    CONSTRAINT cr_pkey PRIMARY KEY (crcod)
);

-- Commission categories.
CREATE SEQUENCE seq_ce;

CREATE TABLE ce (
    cecod integer NOT NULL,
    cedes varchar(40) NOT NULL,
    cesigla varchar(1) NOT NULL,
    CONSTRAINT ce_pkey PRIMARY KEY (cecod)
);

-- Campaigns: when and by whom each was entered, and the period it runs.
CREATE SEQUENCE seq_camp;

CREATE TABLE camp (
    campcod integer NOT NULL,
    campdes varchar(40) NOT NULL,
    campsigla varchar(1) NOT NULL,
    campdlanc timestamp,                    -- entered at (server time)
    campfunparcod integer,                  -- entered by (the user's party)
    campdini date,
    campdfim date,
    CONSTRAINT camp_pkey PRIMARY KEY (campcod),
    CONSTRAINT camp_campfunparcod_fkey FOREIGN KEY (campfunparcod) REFERENCES par (parcod)
);
CREATE INDEX camp_campfunparcod_idx ON camp (campfunparcod);

-- Service channels; a new one is active ("S").
CREATE SEQUENCE seq_canal_atendimento;

CREATE TABLE canal_atendimento (
    ca_cod integer NOT NULL,
    ca_des varchar(40) NOT NULL,
    ca_dt_vinc_inicio date NOT NULL,
    ca_dt_vinc_final date,
    ca_ativo varchar(1) DEFAULT 'S',
    CONSTRAINT canal_atendimento_pkey PRIMARY KEY (ca_cod)
);

-- Sales areas and client groups.
CREATE SEQUENCE seq_area_venda;

CREATE TABLE area_venda (
    av_codigo integer NOT NULL,
    av_descricao varchar(80),
    CONSTRAINT area_venda_pkey PRIMARY KEY (av_codigo)
);

CREATE SEQUENCE seq_cliente_grupo;

CREATE TABLE cliente_grupo (
    cg_codigo integer NOT NULL,
    cg_descricao varchar(80) NOT NULL,
    cg_sigla varchar(10) NOT NULL,
    CONSTRAINT cliente_grupo_pkey PRIMARY KEY (cg_codigo)
);

-- Goal types of the sales areas' goals.
CREATE TABLE tm (
    tmcod integer NOT NULL,
    tmdes varchar(40),
    CONSTRAINT tm_pkey PRIMARY KEY (tmcod)
);

-- Goals of a sales area by goal type.
CREATE TABLE tmav (
    tmavavcod integer NOT NULL,             -- sales area
    tmavtmcod integer NOT NULL,             -- goal type
    tmavdi date,
    tmavdf date,
    tmavmetav numeric(15,2),                -- value
    tmavmetaperc double precision,          -- % to reach
    tmavpontos integer,
    CONSTRAINT tmav_pkey PRIMARY KEY (tmavavcod, tmavtmcod),
    CONSTRAINT tmav_tmavavcod_fkey FOREIGN KEY (tmavavcod) REFERENCES area_venda (av_codigo),
    CONSTRAINT tmav_tmavtmcod_fkey FOREIGN KEY (tmavtmcod) REFERENCES tm (tmcod)
);
CREATE INDEX tmav_tmavtmcod_idx ON tmav (tmavtmcod);

-- The person roles saved with their party: drivers, promoters and supervisors.
CREATE TABLE mot (
    motparcod integer NOT NULL,
    motcrcod integer,                       -- category (cr)
    motcnhcat varchar(2),                   -- driving licence category
    motcnhreg varchar(20),                  -- driving licence number
    motbloqauto varchar(1) DEFAULT 'N',     -- 'S': blocked while loadings wait for settlement
    motcnhemissao date,                     -- driving licence issued on
    motcnhvalidade date,                    -- driving licence valid through this day
    CONSTRAINT mot_pkey PRIMARY KEY (motparcod),
    CONSTRAINT mot_motparcod_fkey FOREIGN KEY (motparcod) REFERENCES par (parcod),
    CONSTRAINT mot_motcrcod_fkey FOREIGN KEY (motcrcod) REFERENCES cr (crcod)
);
CREATE INDEX mot_motcrcod_idx ON mot (motcrcod);

CREATE TABLE prom (
    promparcod integer NOT NULL,
    promcrcod integer,                      -- category (cr)
    CONSTRAINT prom_pkey PRIMARY KEY (promparcod),
    CONSTRAINT prom_promparcod_fkey FOREIGN KEY (promparcod) REFERENCES par (parcod),
    CONSTRAINT prom_promcrcod_fkey FOREIGN KEY (promcrcod) REFERENCES cr (crcod)
);
CREATE INDEX prom_promcrcod_idx ON prom (promcrcod);

CREATE TABLE supervisor (
    sup_parcod integer NOT NULL,
    -- The supervisors' screen names the key supparcod: one value under both names, kept equal
    -- by the pair's trigger (24_salesforce.sql).
    supparcod integer,
    supcrcod integer,                       -- category (cr)
    CONSTRAINT supervisor_pkey PRIMARY KEY (sup_parcod),
    CONSTRAINT supervisor_sup_parcod_fkey FOREIGN KEY (sup_parcod) REFERENCES par (parcod),
    CONSTRAINT supervisor_supcrcod_fkey FOREIGN KEY (supcrcod) REFERENCES cr (crcod)
);
CREATE UNIQUE INDEX supervisor_supparcod_key ON supervisor (supparcod);
CREATE INDEX supervisor_supcrcod_idx ON supervisor (supcrcod);

-- The representatives' category, bank and supervisor.
ALTER TABLE rca ADD CONSTRAINT rca_rcacrcod_fkey FOREIGN KEY (rcacrcod) REFERENCES cr (crcod);
ALTER TABLE rca ADD CONSTRAINT rca_rcabancod_fkey FOREIGN KEY (rcabancod) REFERENCES ban (bancod);
ALTER TABLE rca ADD CONSTRAINT rca_rcasupparcod_fkey
    FOREIGN KEY (rcasupparcod) REFERENCES supervisor (sup_parcod);
CREATE INDEX rca_rcacrcod_idx ON rca (rcacrcod);
CREATE INDEX rca_rcabancod_idx ON rca (rcabancod);
CREATE INDEX rca_rcasupparcod_idx ON rca (rcasupparcod);

-- The clients' activity branch, promoter, sales area and group.
ALTER TABLE cli ADD CONSTRAINT cli_clipromparcod_fkey
    FOREIGN KEY (clipromparcod) REFERENCES prom (promparcod);
ALTER TABLE cli ADD CONSTRAINT cli_cli_av_codigo_fkey
    FOREIGN KEY (cli_av_codigo) REFERENCES area_venda (av_codigo);
ALTER TABLE cli ADD CONSTRAINT cli_cli_cg_codigo_fkey
    FOREIGN KEY (cli_cg_codigo) REFERENCES cliente_grupo (cg_codigo);
CREATE INDEX cli_clipromparcod_idx ON cli (clipromparcod);
CREATE INDEX cli_cli_av_codigo_idx ON cli (cli_av_codigo);
CREATE INDEX cli_cli_cg_codigo_idx ON cli (cli_cg_codigo);

-- Commission percentages of a representative category by commission category, per company.
CREATE TABLE crce (
    crceempparcod integer NOT NULL,
    crcecrcod integer NOT NULL,
    crcececod integer NOT NULL,
    crceperccom double precision,
    crcepercded double precision,
    crcepercinter double precision,
    crcepercmin double precision,
    crcepercdesc double precision,
    crcecarencia integer,                   -- grace days of the commission
    CONSTRAINT crce_pkey PRIMARY KEY (crceempparcod, crcecrcod, crcececod),
    CONSTRAINT crce_crceempparcod_fkey FOREIGN KEY (crceempparcod) REFERENCES emp (empparcod),
    CONSTRAINT crce_crcecrcod_fkey FOREIGN KEY (crcecrcod) REFERENCES cr (crcod),
    CONSTRAINT crce_crcececod_fkey FOREIGN KEY (crcececod) REFERENCES ce (cecod)
);
CREATE INDEX crce_crcecrcod_idx ON crce (crcecrcod);
CREATE INDEX crce_crcececod_idx ON crce (crcececod);

-- Commission percentages of a representative category by collection type, per company.
CREATE TABLE crtc (
    crtcempparcod integer NOT NULL,
    crtccrcod integer NOT NULL,
    crtctccod integer NOT NULL,             -- collection type (tc)
    crtcperccom double precision,
    crtcpercdesc double precision,
    crtcpercded double precision,
    CONSTRAINT crtc_pkey PRIMARY KEY (crtcempparcod, crtccrcod, crtctccod),
    CONSTRAINT crtc_crtcempparcod_fkey FOREIGN KEY (crtcempparcod) REFERENCES emp (empparcod),
    CONSTRAINT crtc_crtccrcod_fkey FOREIGN KEY (crtccrcod) REFERENCES cr (crcod)
);
CREATE INDEX crtc_crtccrcod_idx ON crtc (crtccrcod);
CREATE INDEX crtc_crtctccod_idx ON crtc (crtctccod);

-- The client's lists: credit-protection records, references, bank references, partners,
-- alternative representatives and special payment plans. They go with their client.
CREATE TABLE clipcred (
    clipcredcliparcod integer NOT NULL,
    clipcredpcredcod integer NOT NULL,      -- credit-protection body (pcred)
    clipcredobs varchar(254),
    CONSTRAINT clipcred_pkey PRIMARY KEY (clipcredcliparcod, clipcredpcredcod),
    CONSTRAINT clipcred_clipcredcliparcod_fkey
        FOREIGN KEY (clipcredcliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE,
    CONSTRAINT clipcred_clipcredpcredcod_fkey
        FOREIGN KEY (clipcredpcredcod) REFERENCES pcred (pcredcod)
);
CREATE INDEX clipcred_clipcredpcredcod_idx ON clipcred (clipcredpcredcod);

CREATE TABLE clir (
    clircliparcod integer NOT NULL,
    clircod integer NOT NULL,               -- reference number inside the client
    clirtipo varchar(1),
    clircontato varchar(40),
    clirfone varchar(15),
    clircel varchar(15),
    cliremail varchar(50),
    clirlocal varchar(254),
    clir_cli_desde date,
    clir_maior_compra numeric(15,2),
    clir_ult_compra date,
    clir_forma_pag varchar(254),
    clir_limite_credito numeric(15,2),
    clir_media_atraso double precision,
    clir_obs varchar(254),
    -- checked at commit: renumbering a client's references may pass a number between rows
    CONSTRAINT clir_pkey PRIMARY KEY (clircliparcod, clircod) DEFERRABLE INITIALLY DEFERRED,
    CONSTRAINT clir_clircliparcod_fkey
        FOREIGN KEY (clircliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE
);

CREATE SEQUENCE seq_cliban;

CREATE TABLE cliban (
    clibanid integer NOT NULL,
    clibancliparcod integer NOT NULL,
    clibanbancod integer,                   -- bank (ban)
    clibanag varchar(10),
    clibancc varchar(10),
    clibanfone varchar(15),
    clibancontato varchar(40),
    clibanobs text,
    CONSTRAINT cliban_pkey PRIMARY KEY (clibanid),
    CONSTRAINT cliban_clibancliparcod_fkey
        FOREIGN KEY (clibancliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE,
    CONSTRAINT cliban_clibanbancod_fkey FOREIGN KEY (clibanbancod) REFERENCES ban (bancod)
);
CREATE INDEX cliban_clibancliparcod_idx ON cliban (clibancliparcod);
CREATE INDEX cliban_clibanbancod_idx ON cliban (clibanbancod);

CREATE TABLE clisoc (
    clisoccliparcod integer NOT NULL,
    clisoccpf varchar(11) NOT NULL,
    clisocdes varchar(40),
    clisocdnasc date,
    CONSTRAINT clisoc_pkey PRIMARY KEY (clisoccliparcod, clisoccpf),
    CONSTRAINT clisoc_clisoccliparcod_fkey
        FOREIGN KEY (clisoccliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE
);

CREATE TABLE clirca (
    clircacliparcod integer NOT NULL,
    clircarcaparcod integer NOT NULL,       -- representative (rca)
    CONSTRAINT clirca_pkey PRIMARY KEY (clircacliparcod, clircarcaparcod),
    CONSTRAINT clirca_clircacliparcod_fkey
        FOREIGN KEY (clircacliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE,
    CONSTRAINT clirca_clircarcaparcod_fkey
        FOREIGN KEY (clircarcaparcod) REFERENCES rca (rcaparcod)
);
-- A representative's alternative clients, read from the index alone.
CREATE INDEX clirca_clircarcaparcod_idx ON clirca (clircarcaparcod, clircacliparcod);

CREATE TABLE clipp (
    clippcliparcod integer NOT NULL,
    clippppcod integer NOT NULL,            -- payment plan (plpg)
    clippclpcod integer,                    -- price-book column (clp)
    clipppercfin double precision,
    clippdesc double precision,
    clippprorrog integer,
    clipptipo varchar(1),
    clippparc varchar(40),                  -- days of the instalments
    clipp_pp_pz_medio integer,
    CONSTRAINT clipp_pkey PRIMARY KEY (clippcliparcod, clippppcod),
    CONSTRAINT clipp_clippcliparcod_fkey
        FOREIGN KEY (clippcliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE,
    CONSTRAINT clipp_clippppcod_fkey FOREIGN KEY (clippppcod) REFERENCES plpg (plpgcod)
);
CREATE INDEX clipp_clippppcod_idx ON clipp (clippppcod);
CREATE INDEX clipp_clippclpcod_idx ON clipp (clippclpcod);

-- The client's price book in a company: at most one row per client and company; it comes
-- before the client's own and its locality's book.
CREATE TABLE clilp (
    clilpcliparcod integer NOT NULL,
    clilpempparcod integer NOT NULL,        -- company (emp)
    clilplpcod integer NOT NULL,            -- price book (lp)
    clilpcadusuparcod integer,
    clilpcadhorario timestamp,
    clilpaltusuparcod integer,
    clilpalthorario timestamp,
    clilpacao varchar(254),
    CONSTRAINT clilp_pkey PRIMARY KEY (clilpcliparcod, clilpempparcod),
    CONSTRAINT clilp_clilpcliparcod_fkey
        FOREIGN KEY (clilpcliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE,
    CONSTRAINT clilp_clilpempparcod_fkey FOREIGN KEY (clilpempparcod) REFERENCES emp (empparcod)
);
CREATE INDEX clilp_clilpempparcod_idx ON clilp (clilpempparcod);
CREATE INDEX clilp_clilplpcod_idx ON clilp (clilplpcod);

-- Special payment plans of a client, stamped with who inserted and last changed each.
CREATE TABLE cliplpg (
    cliplpgcliparcod integer NOT NULL,
    cliplpgplpgcod integer NOT NULL,        -- payment plan (plpg)
    cliplpgcadusuparcod integer,
    cliplpgcadhorario timestamp,
    cliplpgaltusuparcod integer,
    cliplpgalthorario timestamp,
    cliplpgacao text,
    CONSTRAINT cliplpg_pkey PRIMARY KEY (cliplpgcliparcod, cliplpgplpgcod),
    CONSTRAINT cliplpg_cliplpgcliparcod_fkey
        FOREIGN KEY (cliplpgcliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE,
    CONSTRAINT cliplpg_cliplpgplpgcod_fkey
        FOREIGN KEY (cliplpgplpgcod) REFERENCES plpg (plpgcod)
);
CREATE INDEX cliplpg_cliplpgplpgcod_idx ON cliplpg (cliplpgplpgcod);

-- Further delivery ("E") and billing ("C") addresses of a client; an order's delivery address
-- (pvcliendcod) is one of type "E".
CREATE SEQUENCE cliend_cliendcod_seq;

CREATE TABLE cliend (
    cliendcod integer NOT NULL DEFAULT nextval('cliend_cliendcod_seq'),
    cliendseq integer,
    cliendcliparcod integer NOT NULL,
    cliendtipo varchar(1),
    cliendrua varchar(60),
    cliendnro varchar(10),
    cliendbai varchar(60),
    cliendmuncod integer,                   -- municipality (mun)
    cliendcep varchar(10),
    cliendfone varchar(20),
    cliendloccod integer,                   -- locality (loc)
    cliendinstituicao varchar(120),
    cliendinvestidor varchar(120),
    CONSTRAINT cliend_pkey PRIMARY KEY (cliendcod),
    CONSTRAINT cliend_cliendcliparcod_fkey
        FOREIGN KEY (cliendcliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE,
    CONSTRAINT cliend_cliendloccod_fkey FOREIGN KEY (cliendloccod) REFERENCES loc (loccod),
    CONSTRAINT cliend_cliendmuncod_fkey FOREIGN KEY (cliendmuncod) REFERENCES mun (muncod)
);
CREATE INDEX cliend_cliendcliparcod_idx ON cliend (cliendcliparcod);
CREATE INDEX cliend_cliendloccod_idx ON cliend (cliendloccod);
CREATE INDEX cliend_cliendmuncod_idx ON cliend (cliendmuncod);
CREATE INDEX rca_rcalpcod_idx ON rca (rcalpcod);

-- Changes of a client's credit data (limit, blocking, negotiation, default plan, discounts),
-- one row per save that changed any of them; the client screen writes it in its save.
CREATE SEQUENCE seq_clidglog;

CREATE TABLE clidglog (
    clidglogcod integer NOT NULL DEFAULT nextval('seq_clidglog'),
    clidglogempparcod integer,              -- company
    clidglogcliparcod integer NOT NULL,     -- client (no key: the log outlives the client)
    clidglogdata timestamp,                 -- server date and time
    clidglogfunparcod integer,              -- user (party code)
    clidgloglim numeric(15,0),              -- credit limit, whole (half to even)
    clidglogbloq varchar(1),
    clidglognegociacao varchar(1),
    clidglogplpgcod integer,                -- default payment plan
    clidglogtc varchar(1),                  -- "S" when the collection types changed
    clidglogpvdesc numeric(15,4),
    clidglogpercbontroca numeric(15,4),
    CONSTRAINT clidglog_pkey PRIMARY KEY (clidglogcod)
);

ALTER SEQUENCE seq_clidglog OWNED BY clidglog.clidglogcod;
CREATE INDEX clidglog_clidglogcliparcod_idx ON clidglog (clidglogcliparcod);

-- Portfolio classifications a client may be given (its register adds columns).
CREATE TABLE clicart (
    clicartcod integer NOT NULL,
    clicartdes varchar(254),
    CONSTRAINT clicart_pkey PRIMARY KEY (clicartcod)
);

ALTER TABLE cli ADD CONSTRAINT cli_cliclicartcod_fkey
    FOREIGN KEY (cliclicartcod) REFERENCES clicart (clicartcod);
CREATE INDEX cli_cliclicartcod_idx ON cli (cliclicartcod);
ALTER TABLE cli ADD CONSTRAINT cli_clirespabasfunparcod_fkey
    FOREIGN KEY (clirespabasfunparcod) REFERENCES par (parcod);
CREATE INDEX cli_clirespabasfunparcod_idx ON cli (clirespabasfunparcod);
ALTER TABLE cli ADD CONSTRAINT cli_cliavalparcod_fkey FOREIGN KEY (cliavalparcod) REFERENCES par (parcod);
CREATE INDEX cli_cliavalparcod_idx ON cli (cliavalparcod);

-- Freight zones of suppliers.
CREATE SEQUENCE seq_zona;

CREATE TABLE zona (
    zonacod integer NOT NULL DEFAULT nextval('seq_zona'),
    zonades varchar(254),
    CONSTRAINT zona_pkey PRIMARY KEY (zonacod)
);

-- The representatives (rep) of each supplier.
CREATE TABLE fornrep (
    fornrep_forparcod integer NOT NULL,     -- supplier (forn)
    fornrep_repparcod integer NOT NULL,     -- representative (rep)
    CONSTRAINT fornrep_pkey PRIMARY KEY (fornrep_forparcod, fornrep_repparcod),
    CONSTRAINT fornrep_fornrep_forparcod_fkey FOREIGN KEY (fornrep_forparcod)
        REFERENCES forn (forparcod),
    CONSTRAINT fornrep_fornrep_repparcod_fkey FOREIGN KEY (fornrep_repparcod)
        REFERENCES rep (repparcod)
);
CREATE INDEX fornrep_fornrep_repparcod_idx ON fornrep (fornrep_repparcod);

-- Entry tax group of each product bought from a supplier.
CREATE TABLE fpt (
    fptforparcod integer NOT NULL,          -- supplier
    fptprocod integer NOT NULL,             -- product
    fptgtentrcod integer NOT NULL,          -- entry tax group (gtentr)
    CONSTRAINT fpt_pkey PRIMARY KEY (fptforparcod, fptprocod, fptgtentrcod)
);
CREATE INDEX fpt_fptprocod_idx ON fpt (fptprocod);
CREATE INDEX fpt_fptgtentrcod_idx ON fpt (fptgtentrcod);
-- A supplier's entry tax groups go with the supplier (the product's key is in
-- 99_foreign_keys.sql).
ALTER TABLE fpt ADD CONSTRAINT fpt_fptforparcod_fkey
    FOREIGN KEY (fptforparcod) REFERENCES forn (forparcod) ON DELETE CASCADE;

-- Per company and supplier: the entry CFOP for the CFOP printed on the supplier's invoice.
CREATE TABLE cfop_reverso (
    cfoprevempparcod integer NOT NULL,
    cfoprevforparcod integer NOT NULL,
    cfoprevcfopcod integer NOT NULL,
    cfoprevcfopcodreverso integer NOT NULL,
    CONSTRAINT cfop_reverso_pkey PRIMARY KEY (cfoprevempparcod, cfoprevforparcod, cfoprevcfopcod)
);
CREATE INDEX cfop_reverso_cfoprevforparcod_idx ON cfop_reverso (cfoprevforparcod);
ALTER TABLE cfop_reverso ADD CONSTRAINT cfop_reverso_cfoprevempparcod_fkey
    FOREIGN KEY (cfoprevempparcod) REFERENCES emp (empparcod);
ALTER TABLE cfop_reverso ADD CONSTRAINT cfop_reverso_cfoprevforparcod_fkey
    FOREIGN KEY (cfoprevforparcod) REFERENCES forn (forparcod) ON DELETE CASCADE;

-- Per company and supplier: the entry PIS/COFINS CST for the one on the supplier's invoice.
CREATE TABLE cst_reverso (
    cstrevempparcod integer NOT NULL,
    cstrevforparcod integer NOT NULL,
    cstrevcstcod char(3) NOT NULL,
    cstrevcstreverso char(3) NOT NULL,
    CONSTRAINT cst_reverso_pkey PRIMARY KEY (cstrevempparcod, cstrevforparcod, cstrevcstcod)
);
CREATE INDEX cst_reverso_cstrevforparcod_idx ON cst_reverso (cstrevforparcod);
ALTER TABLE cst_reverso ADD CONSTRAINT cst_reverso_cstrevempparcod_fkey
    FOREIGN KEY (cstrevempparcod) REFERENCES emp (empparcod);
ALTER TABLE cst_reverso ADD CONSTRAINT cst_reverso_cstrevforparcod_fkey
    FOREIGN KEY (cstrevforparcod) REFERENCES forn (forparcod) ON DELETE CASCADE;

-- Per company and supplier: the entry IPI CST for the one on the supplier's invoice.
CREATE TABLE cst_ipi_reverso (
    cst_ipi_rev_empparcod integer NOT NULL,
    cst_ipi_rev_forparcod integer NOT NULL,
    cst_ipi_rev_cstcod varchar(2) NOT NULL,
    cst_ipi_rev_cstreverso varchar(2) NOT NULL,
    CONSTRAINT cst_ipi_reverso_pkey
        PRIMARY KEY (cst_ipi_rev_empparcod, cst_ipi_rev_forparcod, cst_ipi_rev_cstcod)
);
CREATE INDEX cst_ipi_reverso_cst_ipi_rev_forparcod_idx ON cst_ipi_reverso (cst_ipi_rev_forparcod);
ALTER TABLE cst_ipi_reverso ADD CONSTRAINT cst_ipi_reverso_cst_ipi_rev_empparcod_fkey
    FOREIGN KEY (cst_ipi_rev_empparcod) REFERENCES emp (empparcod);
ALTER TABLE cst_ipi_reverso ADD CONSTRAINT cst_ipi_reverso_cst_ipi_rev_forparcod_fkey
    FOREIGN KEY (cst_ipi_rev_forparcod) REFERENCES forn (forparcod) ON DELETE CASCADE;
