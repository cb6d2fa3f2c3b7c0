-- Products and pricing: products and their classification, stock rows, packagings, suppliers,
-- barcodes, lots, prices and price books, and the small registers around them.
--
-- Money (prices, costs and the values of an entry) is numeric(15,4): the price masks show four
-- decimals and a cost typed as 12.3456 must read back as it was. Percentages, quantities,
-- weights and measures are double precision, as the screens hold them.

-- Column pairs: one column known by two names (the physical name and a second one that some
-- statements use), kept equal by the trigger f_colunas_gemeas. Neither name has a column
-- default; the trigger applies `padrao` (an SQL expression) when an insert leaves both empty.
-- The program registers the same pairs (RegistraParColunas) so that statements generated from
-- fields never name both.
CREATE TABLE colunas_gemeas (
    tabela varchar(63) NOT NULL,
    nome varchar(63) NOT NULL,              -- physical name
    gemea varchar(63) NOT NULL,             -- second name
    padrao text,                            -- default of the pair, NULL for none
    CONSTRAINT colunas_gemeas_pkey PRIMARY KEY (tabela, nome),
    CONSTRAINT colunas_gemeas_gemea_key UNIQUE (tabela, gemea)
);

-- On insert a name left empty takes the other one's value (then the default); on update the
-- name whose value changed wins, and the other follows. Works whatever subset of the two names
-- a statement writes, including both with one of them unchanged.
CREATE OR REPLACE FUNCTION f_colunas_gemeas() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    novo jsonb := to_jsonb(NEW);
    velho jsonb;
    par record;
    va jsonb;
    vb jsonb;
    alterado boolean := false;
BEGIN
    IF TG_OP = 'UPDATE' THEN
        velho := to_jsonb(OLD);
    END IF;
    FOR par IN SELECT nome, gemea, padrao FROM colunas_gemeas WHERE tabela = TG_TABLE_NAME LOOP
        va := novo -> par.nome;
        vb := novo -> par.gemea;
        IF TG_OP = 'INSERT' THEN
            IF jsonb_typeof(va) = 'null' THEN
                va := vb;
            END IF;
            IF jsonb_typeof(va) = 'null' AND par.padrao IS NOT NULL THEN
                EXECUTE 'select to_jsonb(' || par.padrao || ')' INTO va;
            END IF;
        ELSIF va IS NOT DISTINCT FROM velho -> par.nome
              AND vb IS DISTINCT FROM velho -> par.gemea THEN
            va := vb;
        END IF;
        IF va IS DISTINCT FROM novo -> par.nome OR va IS DISTINCT FROM novo -> par.gemea THEN
            novo := novo || jsonb_build_object(par.nome, va, par.gemea, va);
            alterado := true;
        END IF;
    END LOOP;
    IF alterado THEN
        NEW := jsonb_populate_record(NEW, novo);
    END IF;
    RETURN NEW;
END;
$$;

-- The same rules written out for one table's pairs: f_colunas_gemeas_compilar(table) makes
-- the function f_gemeas_<table> and sets it as the table's "<table>_colunas_gemeas" trigger in
-- place of the generic one, which reads the pairs table and the whole row on every write. The
-- end of the schema load compiles every table with pairs (99_foreign_keys.sql); a table whose
-- pairs change afterwards is compiled again.
CREATE OR REPLACE FUNCTION f_colunas_gemeas_compilar(p_tabela text) RETURNS void
LANGUAGE plpgsql AS $f$
DECLARE
    par record;
    insercao text := '';
    alteracao text := '';
BEGIN
    FOR par IN SELECT nome, gemea, padrao FROM colunas_gemeas WHERE tabela = p_tabela
               ORDER BY nome LOOP
        insercao := insercao || format(' NEW.%1$I := coalesce(NEW.%1$I, NEW.%2$I%3$s);'
                                       ' NEW.%2$I := NEW.%1$I;',
                                       par.nome, par.gemea,
                                       CASE WHEN par.padrao IS NOT NULL THEN ', ' || par.padrao
                                            ELSE '' END);
        alteracao := alteracao || format(' IF NEW.%1$I IS NOT DISTINCT FROM OLD.%1$I AND'
                                         ' NEW.%2$I IS DISTINCT FROM OLD.%2$I THEN'
                                         ' NEW.%1$I := NEW.%2$I; END IF; NEW.%2$I := NEW.%1$I;',
                                         par.nome, par.gemea);
    END LOOP;
    EXECUTE format('CREATE OR REPLACE FUNCTION %I() RETURNS trigger LANGUAGE plpgsql AS $g$'
                   ' BEGIN IF TG_OP = ''INSERT'' THEN%s ELSE%s END IF; RETURN NEW; END; $g$',
                   'f_gemeas_' || p_tabela, insercao, alteracao);
    EXECUTE format('DROP TRIGGER IF EXISTS %I ON %I', p_tabela || '_colunas_gemeas', p_tabela);
    EXECUTE format('CREATE TRIGGER %I BEFORE INSERT OR UPDATE ON %I FOR EACH ROW EXECUTE '
                   'FUNCTION %I()', p_tabela || '_colunas_gemeas', p_tabela,
                   'f_gemeas_' || p_tabela);
END;
$f$;

-- Stock rows: one per company and product, with the product's stock, classification, fiscal
-- data and the values of its last entry. estcustoreal and the last-entry columns have second
-- names (estcre, estdue …, pairs below). The cost components estcfi, estcme, estcmf, estccb,
-- estcustoant, estpp and estmarg are read by statements of the older vocabulary only; nothing
-- here fills them, so they stay NULL.
CREATE TABLE est (
    estempparcod integer NOT NULL,
    estprocod integer NOT NULL,
    -- The quantities of the free-stock formula start at 0: a row made without them must count
    -- as no stock, not as an unknown one (the free stock of NULL is NULL, and a reservation
    -- added to NULL is lost).
    estqtde double precision DEFAULT 0,        -- physical stock
    estqtderes double precision DEFAULT 0,     -- reserved by sales orders
    estqtdebloq double precision DEFAULT 0,    -- blocked by goods receipt
    estqtdepend double precision DEFAULT 0,    -- pending returns
    estqtdediverg double precision DEFAULT 0,  -- divergence found in separation
    estqtdecompra double precision,         -- ordered, not yet received
    estqtdecont double precision DEFAULT 0,    -- accounting quantity
    estqtdemin double precision,            -- minimum stock
    estqtdepontoped double precision,       -- reorder point
    estvressarc numeric(15,2),              -- ICMS refund value kept by the installation
    estappcod integer,                      -- application (app)
    estcecod integer,                       -- commission category
    est_agrupamento integer,                -- product grouping (agrupamento)
    estdispfv varchar(1),                   -- 'S' when offered to the sales force
    estdispven varchar(1),                  -- 'S' when the product may be sold in the company
    estforalinha varchar(1),                -- 'S' out of line
    estdisplp varchar(1) DEFAULT 'S',       -- 'S' shown in the price books and quotations
    estdispcomp varchar(1) DEFAULT 'S',     -- 'S' released for purchase (producer invoices' lists)
    estdispb2b varchar(1),                  -- 'S' offered in the B2B store
    estdisppdv varchar(1),
    estusacontrolelote varchar(1),          -- 'S' stock kept by lot
    estcalcdebcred varchar(1),
    estendresumido varchar(40),             -- warehouse address
    estend varchar(40),                     -- = estendresumido (the separation maps' name)
    estenddeposito integer,
    estendrua integer,
    estendpredio integer,
    estendnivel integer,
    estendapto integer,
    -- last entry
    estdtultentr date,
    estdue date,                            -- = estdtultentr
    estqtdeultentr double precision,
    estqtdeue double precision,             -- = estqtdeultentr
    estnfultentr integer,
    est_uenfnum integer,                    -- = estnfultentr
    estserieultentr varchar(4),
    est_uenfserie varchar(4),               -- = estserieultentr
    estforparcodultentr integer,
    estvlnfultentr numeric(15,4),
    estvlfreteultentr numeric(15,6),        -- unit freight of the last entry's freight bill
    estvlipiultentr numeric(15,4),
    estvlstultentr numeric(15,4),
    estvloutrosultentr numeric(15,4),
    estvloutrosdespfornultentr numeric(15,4),
    estvldescultentr numeric(15,4),
    estperccredicmsultentr double precision,
    estvlcredicmsultentr numeric(15,4),
    estperccredicmsefetultentr double precision,
    estvlcredicmsefetultentr numeric(15,4),
    estperccredpiscofinsultentr double precision,
    estvlcredpiscofinsultentr numeric(15,4),
    estperccredipiultentr double precision,
    estvlcredipiultentr numeric(15,4),
    estvlsiscomexultentr numeric(15,4),     -- import values of the last entry
    estvlmarmercultentr numeric(15,4),
    estvliiultentr numeric(15,4),
    estvlcredpisultentr numeric(15,4),
    estvlcredcofinsultentr numeric(15,4),
    estvlicmsultentr numeric(15,4),
    estvlfreteportoultentr numeric(15,4),   -- import expenses of the last entry (their origin)
    estvlfreteclienteultentr numeric(15,4),
    estvlseguroultentr numeric(15,4),
    estvlarmazenagemultentr numeric(15,4),
    estvlassessoriaultentr numeric(15,4),
    estvltaxadestbrultentr numeric(15,4),
    estvltaxadestusdultentr numeric(15,4),
    estvltaxabancultentr numeric(15,4),
    estvltaxanimmbtriultentr numeric(15,4),
    estvltaxanimmbmenultentr numeric(15,4),
    estaprovcredicms varchar(1),            -- 'S' the ICMS credit lowers the real cost
    estaprovcredipi varchar(1),
    estcustocompra numeric(15,4),           -- purchase cost
    estcustocompramedio numeric(15,4),      -- average purchase cost
    estcustorealmedio numeric(15,4),        -- average real (accounting) cost
    estcustoreal numeric(15,4),             -- real (accounting) cost
    estcre numeric(15,4),                   -- = estcustoreal
    estcfi numeric(15,4),
    estcme numeric(15,4),
    estcmf numeric(15,4),
    estccb numeric(15,4),
    estcustoant numeric(15,4),
    estpp numeric(15,4),
    estmarg double precision,
    -- last purchase
    estdtultcompra date,
    estqtdeultcompra double precision,
    estforparcodultcompra integer,
    -- fiscal data
    estgenero varchar(2),
    estrenasem varchar(254),
    est_renasem varchar(254),               -- = estrenasem
    estclassiffiscal varchar(15),
    estclfiscal varchar(15),                -- = estclassiffiscal
    estsif char(1) DEFAULT 'N',             -- 'S': invoices carry the company's inspection text (conf.confsif)
    estgtcode integer,                      -- tax group inside the state
    estgtcodi integer,                      -- tax group between states
    estgtcodme integer,                     -- the same for manifest sales (operation type MF)
    estgtcodmi integer,
    estgtcodecf integer,                    -- tax group of fiscal-coupon sales
    estitem integer,                        -- item class (TARE rates, fiscal files)
    estccsa varchar(10),
    estpis double precision,                -- the product's PIS and COFINS data for invoices
    estpis_cst varchar(4),                  -- = estcstpiscofinscod (f_est_cst_piscofins)
    estpis_aliqvalor numeric(15,4),
    estpis_percred double precision,
    estcofins double precision,
    estcofins_cst varchar(4),               -- = estcstpiscofinscod
    estcofins_aliqvalor numeric(15,4),
    estcofins_percred double precision,
    estqtdereprocesso double precision,     -- returned goods awaiting reprocessing
    estvlpautaicms numeric(15,4),
    estvlpautast numeric(15,4),
    estvlpautaicmsncontrib numeric(15,4),
    estcstpiscofinscod varchar(4),
    estvlpautapis numeric(15,4),
    estvlpautacofins numeric(15,4),
    estnatreceita varchar(4),
    estcstipicod varchar(4),
    estaliqipi double precision,
    estvlpautaipi numeric(15,4),
    CONSTRAINT est_pkey PRIMARY KEY (estempparcod, estprocod)
);

-- The tax groups of a stock row hold a code or 0 for none: indexed, without a key.
CREATE INDEX est_estgtcode_idx ON est (estgtcode);
CREATE INDEX est_estgtcodi_idx ON est (estgtcodi);
CREATE INDEX est_estgtcodme_idx ON est (estgtcodme);
CREATE INDEX est_estgtcodmi_idx ON est (estgtcodmi);
CREATE INDEX est_estgtcodecf_idx ON est (estgtcodecf);

CREATE TRIGGER est_colunas_gemeas BEFORE INSERT OR UPDATE ON est
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

-- A stock row's PIS/COFINS situation is one code known by three names: the product screens
-- write estcstpiscofinscod (the order screens' item check reads it), the older statements and
-- billing read estpis_cst and estcofins_cst. The three are kept equal: on insert the first
-- one given (in that order) fills the others, on update the one the statement changed does.
-- Two of them written with different codes in one statement refuse (a product has one code
-- for both taxes). Only statements that name one of the three run it.
CREATE OR REPLACE FUNCTION f_est_cst_piscofins() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    novos varchar[] := ARRAY[NEW.estcstpiscofinscod, NEW.estpis_cst, NEW.estcofins_cst];
    antigos varchar[];
    escrito boolean;
    achado boolean := false;
    cst varchar;
BEGIN
    IF TG_OP = 'UPDATE' THEN
        antigos := ARRAY[OLD.estcstpiscofinscod, OLD.estpis_cst, OLD.estcofins_cst];
    END IF;
    FOR i IN 1..3 LOOP
        escrito := CASE WHEN TG_OP = 'INSERT' THEN novos[i] IS NOT NULL
                        ELSE novos[i] IS DISTINCT FROM antigos[i] END;
        IF escrito THEN
            IF achado AND novos[i] IS DISTINCT FROM cst THEN
                RAISE EXCEPTION 'O produto % recebeu dois CSTs de PIS/COFINS diferentes (% e %): '
                                'o produto tem um só CST para PIS e COFINS.',
                    NEW.estprocod, coalesce(cst, 'vazio'), coalesce(novos[i], 'vazio')
                    USING ERRCODE = 'check_violation';
            END IF;
            cst := novos[i];
            achado := true;
        END IF;
    END LOOP;
    IF NOT achado THEN
        cst := NEW.estcstpiscofinscod;
    END IF;
    NEW.estcstpiscofinscod := cst;
    NEW.estpis_cst := cst;
    NEW.estcofins_cst := cst;
    RETURN NEW;
END;
$$;

CREATE TRIGGER est_cst_piscofins
    BEFORE INSERT OR UPDATE OF estcstpiscofinscod, estpis_cst, estcofins_cst ON est
    FOR EACH ROW EXECUTE FUNCTION f_est_cst_piscofins();

INSERT INTO colunas_gemeas (tabela, nome, gemea) VALUES
    ('est', 'estcustoreal', 'estcre'),
    ('est', 'estdtultentr', 'estdue'),
    ('est', 'estqtdeultentr', 'estqtdeue'),
    ('est', 'estnfultentr', 'est_uenfnum'),
    ('est', 'estserieultentr', 'est_uenfserie'),
    ('est', 'estclassiffiscal', 'estclfiscal'),
    ('est', 'estrenasem', 'est_renasem'),
    ('est', 'estendresumido', 'estend');

-- The client-held stock's packaging under its second name (packaging codes are one series).
CREATE TRIGGER estcli_colunas_gemeas BEFORE INSERT OR UPDATE ON estcli
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

INSERT INTO colunas_gemeas (tabela, nome, gemea) VALUES
    ('estcli', 'estcliuvessegcod', 'estcliuvecod');

-- Price books. A book may derive from a base book (lplpcod, 0 or NULL for none): its prices
-- are copied from the base with lplpperc percent of majoration, and the three flags say whether
-- the base's ideal margin, discount and increase percentages come along ('S'/'N').
CREATE TABLE lp (
    lpcod serial NOT NULL,                  -- drawn from "lp_lpcod_seq"
    lpdes varchar(80) NOT NULL,
    lpuf varchar(2) NOT NULL,
    lppercfrete double precision NOT NULL DEFAULT 0, -- freight percentage
    lpempparcod integer,                    -- company (emp), optional
    lplpcod integer,                        -- base book
    lplpperc double precision,              -- majoration over the base book
    lpaplicmgideallpbase varchar(1) DEFAULT 'N',
    lpaplicdesclpbase varchar(1) DEFAULT 'N',
    lpaplicaumlpbase varchar(1) DEFAULT 'N',
    lppercfin double precision DEFAULT 0,   -- financing majoration
    CONSTRAINT lp_pkey PRIMARY KEY (lpcod)
);

-- The book saved with its columns draws from "seq_lp", the register from "lp_lpcod_seq": a
-- key drawn from either moves the other past it, so both names give one growing series.
CREATE SEQUENCE seq_lp;

CREATE OR REPLACE FUNCTION f_lp_sequencias() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM setval('lp_lpcod_seq', NEW.lpcod)
        FROM lp_lpcod_seq WHERE last_value < NEW.lpcod OR NOT is_called;
    PERFORM setval('seq_lp', NEW.lpcod)
        FROM seq_lp WHERE last_value < NEW.lpcod OR NOT is_called;
    RETURN NULL;
END;
$$;

CREATE TRIGGER lp_sequencias AFTER INSERT ON lp
    FOR EACH ROW EXECUTE FUNCTION f_lp_sequencias();

-- A book without a base book or company may say so with 0: kept as NULL, so that the keys on
-- both columns hold.
CREATE OR REPLACE FUNCTION f_lp_sem_referencia() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.lplpcod = 0 THEN
        NEW.lplpcod := NULL;
    END IF;
    IF NEW.lpempparcod = 0 THEN
        NEW.lpempparcod := NULL;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER lp_sem_referencia BEFORE INSERT OR UPDATE ON lp
    FOR EACH ROW EXECUTE FUNCTION f_lp_sem_referencia();

-- Price-book columns (a payment term in days) and the columns each price book uses. Columns
-- 1 to 10 are the payment plans' price columns (seeded); new ones draw from "seq_clp".
CREATE SEQUENCE seq_clp START WITH 11;

CREATE TABLE clp (
    clpcod integer NOT NULL,
    clpdes varchar(60) NOT NULL,
    clpqtdedias integer NOT NULL DEFAULT 0, -- term in days
    clp_impr_lp varchar(1) DEFAULT 'S',     -- printed on the price book: "S"/"N"
    clpcom varchar(1),                      -- offered for sale
    clpcomav varchar(1),                    -- offered to the sales force
    CONSTRAINT clp_pkey PRIMARY KEY (clpcod)
);

CREATE TABLE lpclp (
    lpclplpcod integer NOT NULL,            -- price book
    lpclpclpcod integer NOT NULL,           -- price-book column
    lpclppercfin double precision,          -- financing percentage
    lpclpdesc double precision,             -- discount
    lpclpprorrog integer,                   -- extension in days
    CONSTRAINT lpclp_pkey PRIMARY KEY (lpclplpcod, lpclpclpcod)
);

-- A deleted base book leaves the books derived from it without a base.
ALTER TABLE lp ADD CONSTRAINT lp_lplpcod_fkey FOREIGN KEY (lplpcod) REFERENCES lp (lpcod)
    ON DELETE SET NULL;
ALTER TABLE lp ADD CONSTRAINT lp_lpempparcod_fkey
    FOREIGN KEY (lpempparcod) REFERENCES emp (empparcod);
CREATE INDEX lp_lplpcod_idx ON lp (lplpcod);
CREATE INDEX lp_lpempparcod_idx ON lp (lpempparcod);

-- Brands.
CREATE SEQUENCE seq_marcas;
CREATE TABLE marcas (
    marcascod integer NOT NULL DEFAULT nextval('seq_marcas'),
    marcasdes varchar(60) NOT NULL,
    CONSTRAINT marcas_pkey PRIMARY KEY (marcascod)
);

-- Product families and applications. An application's appsigla 'CB' marks basic-basket
-- products, 'RE' resale products.
CREATE SEQUENCE seq_fam;
CREATE TABLE fam (
    famcod integer NOT NULL DEFAULT nextval('seq_fam'),
    famdes varchar(40),
    CONSTRAINT fam_pkey PRIMARY KEY (famcod)
);
ALTER SEQUENCE seq_fam OWNED BY fam.famcod;

CREATE SEQUENCE seq_app;
CREATE TABLE app (
    appcod integer NOT NULL DEFAULT nextval('seq_app'),
    appdes varchar(40),
    appcom varchar(1),
    appsigla varchar(2),
    CONSTRAINT app_pkey PRIMARY KEY (appcod)
);
ALTER SEQUENCE seq_app OWNED BY app.appcod;

-- Product sections, each under a department (depp), categories, each under a section, and
-- subcategories, each under a category.
CREATE SEQUENCE seq_secp;

CREATE TABLE secp (
    secpcod integer NOT NULL DEFAULT nextval('seq_secp'),
    secpdes varchar(254) NOT NULL,
    secpdeppcod integer NOT NULL,           -- department
    CONSTRAINT secp_pkey PRIMARY KEY (secpcod),
    CONSTRAINT secp_secpdeppcod_fkey FOREIGN KEY (secpdeppcod) REFERENCES depp (deppcod)
);
CREATE INDEX secp_secpdeppcod_idx ON secp (secpdeppcod);

ALTER SEQUENCE seq_secp OWNED BY secp.secpcod;

CREATE SEQUENCE seq_cat;

CREATE TABLE cat (
    catcod integer NOT NULL DEFAULT nextval('seq_cat'),
    catdes varchar(254) NOT NULL,
    catsecpcod integer NOT NULL,            -- section
    CONSTRAINT cat_pkey PRIMARY KEY (catcod),
    CONSTRAINT cat_catsecpcod_fkey FOREIGN KEY (catsecpcod) REFERENCES secp (secpcod)
);
CREATE INDEX cat_catsecpcod_idx ON cat (catsecpcod);

ALTER SEQUENCE seq_cat OWNED BY cat.catcod;

CREATE SEQUENCE seq_scat;

CREATE TABLE scat (
    scatcod integer NOT NULL DEFAULT nextval('seq_scat'),
    scatdes varchar(254),
    scatcatcod integer,                     -- category
    CONSTRAINT scat_pkey PRIMARY KEY (scatcod),
    CONSTRAINT scat_scatcatcod_fkey FOREIGN KEY (scatcatcod) REFERENCES cat (catcod)
);
CREATE INDEX scat_scatcatcod_idx ON scat (scatcatcod);

ALTER SEQUENCE seq_scat OWNED BY scat.scatcod;

-- Units of measure ("UN" is seeded).
CREATE TABLE unidade (
    uncod varchar(2) NOT NULL,
    undes varchar(40) NOT NULL,
    CONSTRAINT unidade_pkey PRIMARY KEY (uncod)
);

-- Product groupings (est.est_agrupamento).
CREATE SEQUENCE seq_agrupamento;
CREATE TABLE agrupamento (
    agr_id integer NOT NULL DEFAULT nextval('seq_agrupamento'),
    agr_ref varchar(254),
    agr_prodes varchar(254),
    agr_embalagem varchar(254),
    agr_un varchar(6),
    agr_cod_barras varchar(254),
    CONSTRAINT agrupamento_pkey PRIMARY KEY (agr_id)
);
ALTER SEQUENCE seq_agrupamento OWNED BY agrupamento.agr_id;

-- Products. prosegcod is the product's own code (generated: never written by any statement;
-- the program keeps it out of the statements it generates). prossegcod is the code of the
-- product's main packaging (uvetipo 'P'), kept by the triggers of pro and uve_base whatever a
-- statement writes into it. Two products never share a description once trimmed.
CREATE SEQUENCE seq_pro;
CREATE TABLE pro (
    procod integer NOT NULL,
    prodes varchar(254) NOT NULL,           -- description
    prodesreduzida varchar(30),
    proespecificacao varchar(250),
    proncm varchar(254),                    -- NCM code: eight digits when valid
    proncmex varchar(2),
    procest varchar(15),
    proref varchar(60),                     -- the product's own reference
    proembmaster integer,
    proemb varchar(20),
    proun varchar(6),
    prodeppcod integer,                     -- department
    prosecpcod integer,                     -- section
    procatcod integer,                      -- category
    proscatcod integer,                     -- subcategory
    promarcascod integer,                   -- brand
    profamcod integer,                      -- family
    propesoliq double precision,
    propesobruto double precision,
    prouvenf varchar(1),                    -- packaging on the invoice: 'V' sold, 'P' main
    pronaocompra varchar(1),                -- 'S': not to be bought (purchase orders refuse it)
    proarqfoto varchar(120),                -- image file
    probalanca varchar(1),                  -- 'S' sold by the scale
    proqtdiavenc integer,                   -- shelf life in days
    protipo varchar(2),                     -- 'PR' product, 'CB' basic basket, 'KT' kit
    properccredextra numeric(15,4),         -- extra ICMS credit % of invoices (0: none)
    proobs text,
    procadusuparcod integer,
    procadhorario timestamp,
    proaltusuparcod integer,
    proalthorario timestamp,
    prosegcod integer GENERATED ALWAYS AS (procod) STORED,
    prossegcod integer,                     -- main packaging (trigger)
    CONSTRAINT pro_pkey PRIMARY KEY (procod),
    CONSTRAINT pro_promarcascod_fkey FOREIGN KEY (promarcascod) REFERENCES marcas (marcascod),
    CONSTRAINT pro_prodeppcod_fkey FOREIGN KEY (prodeppcod) REFERENCES depp (deppcod),
    CONSTRAINT pro_prosecpcod_fkey FOREIGN KEY (prosecpcod) REFERENCES secp (secpcod),
    CONSTRAINT pro_procatcod_fkey FOREIGN KEY (procatcod) REFERENCES cat (catcod),
    CONSTRAINT pro_proscatcod_fkey FOREIGN KEY (proscatcod) REFERENCES scat (scatcod),
    CONSTRAINT pro_profamcod_fkey FOREIGN KEY (profamcod) REFERENCES fam (famcod)
);
ALTER SEQUENCE seq_pro OWNED BY pro.procod;
CREATE UNIQUE INDEX pro_prodes_key ON pro (trim(prodes));
CREATE INDEX pro_proref_idx ON pro (proref);
CREATE INDEX pro_proncm_idx ON pro (proncm);   -- is an NCM number in use
CREATE INDEX pro_promarcascod_idx ON pro (promarcascod);
CREATE INDEX pro_prodeppcod_idx ON pro (prodeppcod);
CREATE INDEX pro_prosecpcod_idx ON pro (prosecpcod);
CREATE INDEX pro_procatcod_idx ON pro (procatcod);
CREATE INDEX pro_proscatcod_idx ON pro (proscatcod);
CREATE INDEX pro_profamcod_idx ON pro (profamcod);

CREATE INDEX est_estprocod_idx ON est (estprocod);
CREATE INDEX est_estappcod_idx ON est (estappcod);
CREATE INDEX est_est_agrupamento_idx ON est (est_agrupamento);
ALTER TABLE est ADD CONSTRAINT est_estappcod_fkey FOREIGN KEY (estappcod) REFERENCES app (appcod);
-- A stock row's company and commission class (NULL: none) are kept while rows name them.
ALTER TABLE est ADD CONSTRAINT est_estempparcod_fkey
    FOREIGN KEY (estempparcod) REFERENCES emp (empparcod);
ALTER TABLE est ADD CONSTRAINT est_estcecod_fkey FOREIGN KEY (estcecod) REFERENCES ce (cecod);
CREATE INDEX est_estcecod_idx ON est (estcecod);
ALTER TABLE est ADD CONSTRAINT est_est_agrupamento_fkey
    FOREIGN KEY (est_agrupamento) REFERENCES agrupamento (agr_id);

-- A product's own detail rows (packagings, suppliers, barcodes, disaggregation and conversion
-- items) go with it; rows of other tables that name it (orders, invoices, prices) keep it.
-- Packagings of a product, one row per packaging and no company; exactly one main packaging
-- (uvetipo 'P'), the others alternative ('A'). Programs read and write them through the view
-- uve (db/views), which adds the names of the per-company reading.
CREATE SEQUENCE uve_uvecod_seq;
CREATE TABLE uve_base (
    uvecod integer NOT NULL DEFAULT nextval('uve_uvecod_seq'),
    uveprocod integer NOT NULL,
    uvetipo varchar(1),                     -- 'P' main, 'A' alternative
    uvedes varchar(60),                     -- name of the packaging (view sseg)
    uveun varchar(2),                       -- unit (unidade)
    uvemult double precision,               -- stock units per packaging
    uvedivunit double precision,            -- divisor into a single unit
    uvecodbar varchar(30),                  -- barcode (uve_cod_barras in uve), kept as typed
    uvepesoliq double precision,
    uvepesobruto double precision,
    uvevolume double precision,
    uvelitro double precision,
    uvelargura double precision,
    uvealtura double precision,
    uveprofundidade double precision,
    uvepercdifpreco double precision,       -- price difference of the packaging, %
    uvedispven varchar(1),                  -- 'S' when the packaging is sold (uvecom in uve)
    uvedispfv varchar(1),
    uvedispentr varchar(1),
    uvedispetiq varchar(1),
    uvepermitirvendafracionada varchar(1),
    uveseq integer,                         -- ordering of the older listings
    uve_conv_ssegcod integer,
    uvepercdifvv double precision,
    CONSTRAINT uve_base_pkey PRIMARY KEY (uvecod),
    CONSTRAINT uve_base_uveprocod_fkey FOREIGN KEY (uveprocod) REFERENCES pro (procod)
        ON DELETE CASCADE
);
ALTER SEQUENCE uve_uvecod_seq OWNED BY uve_base.uvecod;
CREATE INDEX uve_base_uvecodbar_idx ON uve_base (uvecodbar);
CREATE INDEX uve_base_uveprocod_idx ON uve_base (uveprocod);

-- pro.prossegcod follows the main packaging: computed on every write of pro, and refreshed
-- when a packaging is written or removed.
CREATE OR REPLACE FUNCTION f_pro_prossegcod() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.prossegcod := (SELECT min(uvecod) FROM uve_base
                       WHERE uveprocod = NEW.procod AND uvetipo = 'P');
    RETURN NEW;
END;
$$;

CREATE TRIGGER pro_prossegcod BEFORE INSERT OR UPDATE ON pro
    FOR EACH ROW EXECUTE FUNCTION f_pro_prossegcod();

-- A description already used by another product (compared trimmed) is refused with the
-- message the product screens show; the unique index pro_prodes_key settles two workstations
-- writing the same description at the same instant.
CREATE OR REPLACE FUNCTION f_pro_descricao_unica() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_outro integer;
BEGIN
    IF TG_OP = 'UPDATE' AND NEW.prodes IS NOT DISTINCT FROM OLD.prodes THEN
        RETURN NEW;
    END IF;
    SELECT procod INTO v_outro FROM pro
     WHERE trim(prodes) = trim(NEW.prodes) AND procod <> NEW.procod LIMIT 1;
    IF v_outro IS NOT NULL THEN
        RAISE EXCEPTION 'A Descrição: ''%'' já está sendo utilizada no produto: %',
            NEW.prodes, v_outro USING ERRCODE = 'unique_violation';
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER pro_descricao_unica BEFORE INSERT OR UPDATE OF prodes ON pro
    FOR EACH ROW EXECUTE FUNCTION f_pro_descricao_unica();

CREATE OR REPLACE FUNCTION f_uve_prossegcod() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP <> 'INSERT' THEN
        UPDATE pro SET prossegcod = NULL WHERE procod = OLD.uveprocod;
    END IF;
    IF TG_OP <> 'DELETE' AND (TG_OP = 'INSERT' OR NEW.uveprocod <> OLD.uveprocod) THEN
        UPDATE pro SET prossegcod = NULL WHERE procod = NEW.uveprocod;
    END IF;
    RETURN NULL;
END;
$$;

CREATE TRIGGER uve_base_prossegcod
    AFTER INSERT OR DELETE OR UPDATE OF uvecod, uveprocod, uvetipo ON uve_base
    FOR EACH ROW EXECUTE FUNCTION f_uve_prossegcod();

-- Suppliers of a product in a company; one main supplier (fpetipo 'P'), the others
-- alternative ('A', view fae). The five cost rates are each a percentage of the goods value
-- (kind 'P') or a value per unit ('V').
CREATE TABLE fpe (
    fpeempparcod integer NOT NULL,          -- company
    fpeforparcod integer NOT NULL,          -- supplier
    fpeprocod integer NOT NULL,             -- product
    fpetipo varchar(1),
    fpecodproforn varchar(60),              -- the supplier's own code of the product
    fpeprodes varchar(254),                 -- the supplier's description of the product
    fpemult double precision,               -- entry multiplier
    fpeqtmaster integer,
    fpefrete double precision,
    fpefretetipovalor varchar(1),
    fpeipi double precision,
    fpeipitipovalor varchar(1),
    fpest double precision,
    fpesttipovalor varchar(1),
    fpeoutrasdesp double precision,
    fpeoutrasdesptipovalor varchar(1),
    fpeoutrasdespforn double precision,
    fpeoutrasdespforntipovalor varchar(1),
    fpepercoutrasdespforn double precision,
    fpevloutrasdespforn numeric(15,4),
    CONSTRAINT fpe_pkey PRIMARY KEY (fpeempparcod, fpeforparcod, fpeprocod),
    CONSTRAINT fpe_fpeprocod_fkey FOREIGN KEY (fpeprocod) REFERENCES pro (procod)
        ON DELETE CASCADE
);
CREATE INDEX fpe_fpeprocod_idx ON fpe (fpeprocod);
ALTER TABLE fpe ADD CONSTRAINT fpe_fpeempparcod_fkey
    FOREIGN KEY (fpeempparcod) REFERENCES emp (empparcod);

-- Further barcodes of a product.
CREATE TABLE cb (
    cbcod varchar(14) NOT NULL,
    cbprocod integer,
    cbtcbdes varchar(10),                   -- kind of barcode
    CONSTRAINT cb_pkey PRIMARY KEY (cbcod),
    CONSTRAINT cb_cbprocod_fkey FOREIGN KEY (cbprocod) REFERENCES pro (procod)
        ON DELETE CASCADE
);
CREATE INDEX cb_cbprocod_idx ON cb (cbprocod);

-- Disaggregation items: the share of a product that becomes each item product.
CREATE TABLE procorte (
    procorteprincprocod integer NOT NULL,
    procorteitemprocod integer NOT NULL,
    procortepercdesag double precision,
    CONSTRAINT procorte_pkey PRIMARY KEY (procorteprincprocod, procorteitemprocod),
    CONSTRAINT procorte_procorteprincprocod_fkey
        FOREIGN KEY (procorteprincprocod) REFERENCES pro (procod) ON DELETE CASCADE,
    CONSTRAINT procorte_procorteitemprocod_fkey
        FOREIGN KEY (procorteitemprocod) REFERENCES pro (procod)
);
CREATE INDEX procorte_procorteitemprocod_idx ON procorte (procorteitemprocod);

-- Stock conversion items.
CREATE TABLE proconvert (
    proconvertprocod integer NOT NULL,
    proconvertmpprocod integer NOT NULL,
    proconvertmult integer,
    proconvertcadusuparcod integer,
    proconvertcadhorario timestamp,
    proconvertaltusuparcod integer,
    proconvertalthorario timestamp,
    CONSTRAINT proconvert_pkey PRIMARY KEY (proconvertprocod, proconvertmpprocod),
    CONSTRAINT proconvert_proconvertprocod_fkey
        FOREIGN KEY (proconvertprocod) REFERENCES pro (procod) ON DELETE CASCADE,
    CONSTRAINT proconvert_proconvertmpprocod_fkey
        FOREIGN KEY (proconvertmpprocod) REFERENCES pro (procod)
);
CREATE INDEX proconvert_proconvertmpprocod_idx ON proconvert (proconvertmpprocod);

-- Basic-basket composition: the basket product and its item products.
CREATE TABLE cbi (
    cbicbprocod integer NOT NULL,
    cbiitemprocod integer NOT NULL,
    cbiqtde double precision,
    CONSTRAINT cbi_pkey PRIMARY KEY (cbicbprocod, cbiitemprocod),
    CONSTRAINT cbi_cbicbprocod_fkey FOREIGN KEY (cbicbprocod) REFERENCES pro (procod),
    CONSTRAINT cbi_cbiitemprocod_fkey FOREIGN KEY (cbiitemprocod) REFERENCES pro (procod)
);
CREATE INDEX cbi_cbiitemprocod_idx ON cbi (cbiitemprocod);

-- Lots, one row per product lot. The older statements name the same columns ltid, ltnumero,
-- ltprocod and ltvalidade (pairs below) and draw keys from "seq_lote_id", which with
-- "lote_lotecod_seq" forms one series. A lot's stock per company is estlote (15_stock.sql);
-- ltestoque is the lot's stock over every company, the sum of its estlote rows, set by the
-- lot-stock movement (f_insert_estlotemv) and by nothing else (f_lote_estoque below).
-- ltempparcod is the older statements' company of the lot, kept as written.
CREATE SEQUENCE lote_lotecod_seq;
CREATE SEQUENCE seq_lote_id;
CREATE TABLE lote (
    lotecod integer NOT NULL,
    ltid integer,                           -- = lotecod
    loteprocod integer,
    ltprocod integer,                       -- = loteprocod
    lotedes varchar(200),
    ltnumero varchar(200),                  -- = lotedes
    lotepartida varchar(40),
    lotedtfab date,
    lotedtvenc date,
    ltvalidade date,                        -- = lotedtvenc
    lotelab varchar(80),
    ltempparcod integer,
    ltestoque double precision,
    ltqtdeentrada double precision,
    ltclassificacao varchar(40),
    CONSTRAINT lote_pkey PRIMARY KEY (lotecod),
    CONSTRAINT lote_loteprocod_fkey FOREIGN KEY (loteprocod) REFERENCES pro (procod)
);
ALTER SEQUENCE lote_lotecod_seq OWNED BY lote.lotecod;
CREATE INDEX lote_loteprocod_idx ON lote (loteprocod);
ALTER TABLE lote ADD CONSTRAINT lote_ltempparcod_fkey
    FOREIGN KEY (ltempparcod) REFERENCES emp (empparcod);
CREATE INDEX lote_ltempparcod_idx ON lote (ltempparcod);

CREATE TRIGGER lote_colunas_gemeas BEFORE INSERT OR UPDATE ON lote
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('lote', 'lotecod', 'ltid', 'nextval(''lote_lotecod_seq'')'),
    ('lote', 'loteprocod', 'ltprocod', NULL),
    ('lote', 'lotedes', 'ltnumero', NULL),
    ('lote', 'lotedtvenc', 'ltvalidade', NULL);

-- ltestoque written apart from the lot-stock movement refuses: a new lot starts without stock,
-- and a change must leave the sum of the lot's estlote rows (which that movement sets, under
-- the lot row's lock).
CREATE OR REPLACE FUNCTION f_lote_estoque() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    soma double precision := 0;
BEGIN
    IF TG_OP = 'UPDATE' THEN
        IF NEW.ltestoque IS NOT DISTINCT FROM OLD.ltestoque THEN
            RETURN NEW;
        END IF;
        SELECT coalesce(sum(estloteqtde), 0) INTO soma FROM estlote
        WHERE estlotelotecod = NEW.lotecod;
    END IF;
    IF NEW.ltestoque IS NULL AND TG_OP = 'INSERT'
       OR abs(coalesce(NEW.ltestoque, 0) - soma) <= 1e-6 THEN
        RETURN NEW;
    END IF;
    RAISE EXCEPTION 'O estoque do lote % é a soma do seu estoque nas empresas: muda só pelos '
                    'movimentos de estoque do lote.', NEW.lotecod
        USING ERRCODE = 'check_violation';
END;
$$;

CREATE TRIGGER lote_estoque BEFORE INSERT OR UPDATE OF ltestoque ON lote
    FOR EACH ROW EXECUTE FUNCTION f_lote_estoque();

-- A key drawn from either sequence moves the other one past it.
CREATE OR REPLACE FUNCTION f_lote_sequencias() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM setval('lote_lotecod_seq', NEW.lotecod)
        FROM lote_lotecod_seq WHERE last_value < NEW.lotecod OR NOT is_called;
    PERFORM setval('seq_lote_id', NEW.lotecod)
        FROM seq_lote_id WHERE last_value < NEW.lotecod OR NOT is_called;
    RETURN NULL;
END;
$$;

CREATE TRIGGER lote_sequencias AFTER INSERT ON lote
    FOR EACH ROW EXECUTE FUNCTION f_lote_sequencias();

-- Service items.
CREATE SEQUENCE proserv_proservcod_seq;
CREATE TABLE proserv (
    proservcod integer NOT NULL DEFAULT nextval('proserv_proservcod_seq'),
    proservcadusuparcod integer,
    proservcadhorario timestamp,
    proservaltusuparcod integer,
    proservalthorario timestamp,
    proservdes varchar(120) NOT NULL,
    proservun varchar(10),
    proservncm varchar(40),
    proservref varchar(60),
    proservvl numeric(15,4),
    proservobs text,
    CONSTRAINT proserv_pkey PRIMARY KEY (proservcod)
);
ALTER SEQUENCE proserv_proservcod_seq OWNED BY proserv.proservcod;

-- Sale restrictions: at most restrvendaqtde of a product's packaging within restrvendadias
-- days, per company.
CREATE TABLE restrvenda (
    restrvendaempparcod integer NOT NULL,
    restrvendacliparcod integer,
    restrvendaprocod integer NOT NULL,
    restrvendauvecod integer NOT NULL,
    restrvendaqtde double precision,
    restrvendadias integer,
    CONSTRAINT restrvenda_pkey PRIMARY KEY (restrvendaempparcod, restrvendaprocod, restrvendauvecod),
    CONSTRAINT restrvenda_restrvendaprocod_fkey
        FOREIGN KEY (restrvendaprocod) REFERENCES pro (procod),
    CONSTRAINT restrvenda_restrvendauvecod_fkey
        FOREIGN KEY (restrvendauvecod) REFERENCES uve_base (uvecod)
);
CREATE INDEX restrvenda_restrvendaprocod_idx ON restrvenda (restrvendaprocod);
CREATE INDEX restrvenda_restrvendauvecod_idx ON restrvenda (restrvendauvecod);
CREATE INDEX restrvenda_restrvendacliparcod_idx ON restrvenda (restrvendacliparcod);
-- A restriction for one client (NULL: every client) goes with the client.
ALTER TABLE restrvenda ADD CONSTRAINT restrvenda_restrvendaempparcod_fkey
    FOREIGN KEY (restrvendaempparcod) REFERENCES emp (empparcod);
ALTER TABLE restrvenda ADD CONSTRAINT restrvenda_restrvendacliparcod_fkey
    FOREIGN KEY (restrvendacliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE;

-- Prices: one row per price book and product.
CREATE TABLE preco (
    precolpcod integer NOT NULL,            -- price book
    precoprocod integer NOT NULL,           -- product
    precodisp varchar(1),                   -- 'S' available in the book
    precoperccom double precision,          -- commission %
    precoperccomercial double precision,    -- commercial expense %
    precopercoutrasdespvenda double precision,
    precopercncontr double precision,       -- difference for non-contributors %
    precopercdespfixa double precision,     -- fixed expense %
    precomargideal double precision,        -- ideal margin %
    precomarkupideal double precision,      -- ideal markup %
    precodesc double precision,             -- discount %
    precoaum double precision,              -- increase %
    precovlvendafuturo numeric(15,4),
    precovlvendaatual numeric(15,4),
    precoantvlvenda numeric(15,4),          -- previous sale price
    precoanthorario timestamp,
    precofinalcomibs numeric(15,4),
    acao varchar(254),                      -- what last wrote the row
    precocadusuparcod integer,
    precocadhorario timestamp,
    precoaltusuparcod integer,
    precoalthorario timestamp,
    CONSTRAINT preco_pkey PRIMARY KEY (precolpcod, precoprocod),
    CONSTRAINT preco_precolpcod_fkey FOREIGN KEY (precolpcod) REFERENCES lp (lpcod),
    CONSTRAINT preco_precoprocod_fkey FOREIGN KEY (precoprocod) REFERENCES pro (procod)
);
CREATE INDEX preco_precoprocod_idx ON preco (precoprocod);

-- What a new basic-basket product of the company starts with (classification, packaging,
-- application, supplier and price-book row).
CREATE TABLE confcb (
    confcbempparcod integer NOT NULL,
    confcbprodepcod integer,
    confcbprosecpcod integer,
    confcbprocatcod integer,
    confcbproscatcod integer,
    confcbpromarcascod integer,
    confcbproemb varchar(20),
    confcbproun varchar(6),
    confcbproembmaster integer,
    confcbproncm varchar(254),
    confcbuvedes varchar(60),
    confcbuveun varchar(2),
    confcbuvemult double precision,
    confcbuvedivunit double precision,
    confcbestappcod integer,
    confcbestcecod integer,
    contcbfpeforparcod integer,
    contcbestdispven varchar(1),
    contcbestdispfv varchar(1),
    contcbprecolpcod integer,
    contcbprecodisp varchar(1),
    contcbprecoperccom double precision,
    contcbprecomargideal double precision,
    contcbprecodesc double precision,
    contcbprecoaum double precision,
    CONSTRAINT confcb_pkey PRIMARY KEY (confcbempparcod)
);
-- Each default names a row of its register, NULL for none; a row named here is kept.
DO $$
DECLARE
    c text[];
BEGIN
    FOREACH c SLICE 1 IN ARRAY ARRAY[
        ['confcbempparcod', 'emp (empparcod)'], ['confcbprosecpcod', 'secp (secpcod)'],
        ['confcbprocatcod', 'cat (catcod)'], ['confcbproscatcod', 'scat (scatcod)'],
        ['confcbpromarcascod', 'marcas (marcascod)'], ['confcbestappcod', 'app (appcod)'],
        ['confcbestcecod', 'ce (cecod)'], ['contcbfpeforparcod', 'forn (forparcod)'],
        ['contcbprecolpcod', 'lp (lpcod)']]
    LOOP
        EXECUTE format('ALTER TABLE confcb ADD CONSTRAINT %I FOREIGN KEY (%I) REFERENCES %s',
                       'confcb_' || c[1] || '_fkey', c[1], c[2]);
        IF c[1] <> 'confcbempparcod' THEN
            EXECUTE format('CREATE INDEX %I ON confcb (%I)', 'confcb_' || c[1] || '_idx', c[1]);
        END IF;
    END LOOP;
END $$;

-- Sales promotions: a general one ('G', one value for every product its conditions reach) or
-- one by product ('P', a value per product and packaging in promocaoi). Each condition column
-- is optional (NULL or 0: no condition). The price functions of the orders read them.
CREATE TABLE promocao (
    promcod integer NOT NULL,               -- drawn from "promocao_promcod_seq" by the screen
    promdes varchar(100),
    promsta varchar(10),                    -- "A" active, "I" inactive, "P"
    promusuparcod integer,
    promhorario timestamp,
    promdtini date,
    promdtfim date,
    promtipo varchar(1),                    -- "G" general, "P" by product
    promempparcod integer,                  -- company
    promlivrocod integer,                   -- price book
    promloccod integer,                     -- client's locality
    promsupparcod integer,                  -- representative's supervisor
    promrcaparcod integer,                  -- representative
    promracod integer,                      -- client's activity branch
    promcliparcod integer,                  -- client
    promplpgcod integer,                    -- payment plan
    promplpgcondicao varchar(1),
    promtccod integer,                      -- collection type
    promdeppcod integer,                    -- product department, section, category, subcategory
    promsecpcod integer,
    promcatcod integer,
    promscatcod integer,
    promtipovalor varchar(1),               -- "P" percentage, "A" applied percentage, "F" fixed price
    promvalor double precision,             -- value of a general promotion
    promprocod integer,                     -- product of a general promotion
    promgrupoclicod integer,                -- client group
    promautorizdescespusuparcod integer,
    promautorizdescesphorario timestamp,
    prompvcod integer,                      -- order the promotion was made for
    CONSTRAINT promocao_pkey PRIMARY KEY (promcod)
);
CREATE SEQUENCE promocao_promcod_seq OWNED BY promocao.promcod;
CREATE INDEX promocao_promsta_idx ON promocao (promsta, promdtfim);

CREATE TABLE promocaoi (
    promipromcod integer NOT NULL,
    promiprocod integer NOT NULL,
    promiuvecod integer,                    -- packaging (0: every packaging)
    promivalor double precision,
    promivalortab double precision,         -- sale price when the item was entered
    promivalorfinal double precision,       -- final price shown then
    CONSTRAINT promocaoi_pkey PRIMARY KEY (promipromcod, promiprocod),
    CONSTRAINT promocaoi_promipromcod_fkey
        FOREIGN KEY (promipromcod) REFERENCES promocao (promcod) ON DELETE CASCADE,
    CONSTRAINT promocaoi_promiprocod_fkey FOREIGN KEY (promiprocod) REFERENCES pro (procod)
);
CREATE INDEX promocaoi_promiprocod_idx ON promocaoi (promiprocod);

-- Quantity discounts of a product and packaging: bands of quantities with a rate or a fixed
-- price, each optional restriction (company, locality, plan, market place, price book, maximum
-- average term) applying when above 0.
CREATE TABLE descqtde (
    dqcod integer NOT NULL,                 -- drawn from "descqtde_dqcod_seq"
    dqdescricao varchar(254),
    dqprocod integer NOT NULL,
    dquvecod integer,
    dqsta varchar(1),                       -- "A" active, "I" inactive
    dqtipo varchar(1),                      -- "A" automatic
    dqfv varchar(1),                        -- "S" offered to the sales-force handhelds
    dqdtini date,
    dqdtfim date,
    dqempparcod integer,
    dqloccod integer,
    dqplpgcod integer,
    dqpraccod integer,
    dqlpcod integer,
    dqatepzmedio integer,
    dqcadusuparcod integer,                 -- who created it, and when
    dqcadhorario timestamp,
    dqaltusuparcod integer,                 -- who altered it last, and when
    dqalthorario timestamp,
    dqacao text,
    CONSTRAINT descqtde_pkey PRIMARY KEY (dqcod),
    CONSTRAINT descqtde_dqprocod_fkey FOREIGN KEY (dqprocod) REFERENCES pro (procod),
    CONSTRAINT descqtde_dquvecod_fkey FOREIGN KEY (dquvecod) REFERENCES uve_base (uvecod)
);
CREATE SEQUENCE descqtde_dqcod_seq OWNED BY descqtde.dqcod;
ALTER TABLE descqtde ALTER COLUMN dqcod SET DEFAULT nextval('descqtde_dqcod_seq');
CREATE INDEX descqtde_dqprocod_idx ON descqtde (dqprocod, dquvecod);
CREATE INDEX descqtde_dquvecod_idx ON descqtde (dquvecod);
CREATE INDEX descqtde_dqlpcod_idx ON descqtde (dqlpcod);
-- One active policy per product, packaging and price book (none counting as one): two
-- workstations saving at once cannot both make one active.
CREATE UNIQUE INDEX descqtde_ativa_key ON descqtde (dqprocod, coalesce(dquvecod, 0),
                                                    coalesce(dqlpcod, 0))
    WHERE dqsta = 'A';

CREATE TABLE descqtdei (
    dqidqcod integer NOT NULL,
    dqiqtde integer NOT NULL,               -- from
    dqiqtate integer NOT NULL,              -- to
    dqitaxa double precision,               -- discount %
    dqivl double precision,                 -- fixed sale price when above 0
    CONSTRAINT descqtdei_pkey PRIMARY KEY (dqidqcod, dqiqtde, dqiqtate),
    CONSTRAINT descqtdei_dqidqcod_fkey
        FOREIGN KEY (dqidqcod) REFERENCES descqtde (dqcod) ON DELETE CASCADE
);

-- Campaigns of the campaign register: the products a client must buy (promoi) and the bonus
-- products (promob), with the quantities due and given. Not the order side's gift lists (brinde).
CREATE SEQUENCE seq_promo;
CREATE TABLE promo (
    promo_id integer NOT NULL,              -- drawn from "seq_promo" by the screen
    promo_des varchar(254),
    promo_dini date,
    promo_dfim date,
    promo_dcad date,                        -- first saved
    promo_funparcod integer,                -- the user (party) who saved it last
    promo_qtdev double precision,           -- quantity due
    promo_qtdeb double precision,           -- bonus quantity
    CONSTRAINT promo_pkey PRIMARY KEY (promo_id)
);
ALTER SEQUENCE seq_promo OWNED BY promo.promo_id;

CREATE TABLE promoi (
    promoi_promo_id integer NOT NULL,
    promoi_procod integer NOT NULL,
    CONSTRAINT promoi_pkey PRIMARY KEY (promoi_promo_id, promoi_procod),
    CONSTRAINT promoi_promoi_promo_id_fkey
        FOREIGN KEY (promoi_promo_id) REFERENCES promo (promo_id) ON DELETE CASCADE,
    CONSTRAINT promoi_promoi_procod_fkey FOREIGN KEY (promoi_procod) REFERENCES pro (procod)
);
CREATE INDEX promoi_promoi_procod_idx ON promoi (promoi_procod);

CREATE TABLE promob (
    promob_promo_id integer NOT NULL,
    promob_procod integer NOT NULL,
    CONSTRAINT promob_pkey PRIMARY KEY (promob_promo_id, promob_procod),
    CONSTRAINT promob_promob_promo_id_fkey
        FOREIGN KEY (promob_promo_id) REFERENCES promo (promo_id) ON DELETE CASCADE,
    CONSTRAINT promob_promob_procod_fkey FOREIGN KEY (promob_procod) REFERENCES pro (procod)
);
CREATE INDEX promob_promob_procod_idx ON promob (promob_procod);

-- Gift campaigns and the products that take part in them.
CREATE SEQUENCE seq_brinde;
CREATE TABLE brinde (
    brindecod integer NOT NULL DEFAULT nextval('seq_brinde'),
    brindedes varchar(100),
    brindedtini timestamp,
    brindedtfim timestamp,
    CONSTRAINT brinde_pkey PRIMARY KEY (brindecod)
);
ALTER SEQUENCE seq_brinde OWNED BY brinde.brindecod;

CREATE TABLE brindei (
    brindeibrindecod integer NOT NULL,
    brindeiprocod integer NOT NULL,
    CONSTRAINT brindei_pkey PRIMARY KEY (brindeibrindecod, brindeiprocod),
    CONSTRAINT brindei_brindeibrindecod_fkey
        FOREIGN KEY (brindeibrindecod) REFERENCES brinde (brindecod) ON DELETE CASCADE,
    CONSTRAINT brindei_brindeiprocod_fkey FOREIGN KEY (brindeiprocod) REFERENCES pro (procod)
);
CREATE INDEX brindei_brindeiprocod_idx ON brindei (brindeiprocod);

-- Set to 'S' on every company's configuration when a price column changes: the prices built from
-- the columns must be rebuilt.
ALTER TABLE conf ADD COLUMN conf_precisa_refazer varchar(1) DEFAULT 'N';
