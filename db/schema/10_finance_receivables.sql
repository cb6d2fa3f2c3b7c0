-- Finance base and receivables: the finance registers (collection types, cash-movement types,
-- cash registers, account groups) and the finance records (accounts and their instalments,
-- documents with their status history, the instalment-to-document link, the client credit
-- ledger). Money is numeric with two decimals (four for rates and percentages).
--
-- Code columns that the data modules zero on new rows (collection type, account, cost centre,
-- origin invoice …: 0 means none) are indexed but carry no foreign key; the registers that
-- every row must name (company, cash register, movement type) and the links between the
-- records do.

-- Collection types (global). Flags are "S"/"N"; a new type starts with them "N".
CREATE SEQUENCE seq_tc;

CREATE TABLE tc (
    tccod integer NOT NULL DEFAULT nextval('seq_tc'),
    tcdes varchar(40) NOT NULL,
    tctdoc varchar(4),                      -- document kind: "DH", "CH", "CHDV", "DC", "BO" …
    tcbaidoc varchar(1) DEFAULT 'N',        -- documents settled at once on creation
    tclancx varchar(1) DEFAULT 'N',         -- settling posts a cash movement
    tccancdoc varchar(1) DEFAULT 'N',       -- documents created and deleted at effectivation
    tcstaac varchar(1) DEFAULT 'N',         -- awaits clearing
    tccom varchar(1) NOT NULL DEFAULT 'N',  -- offered where a sale's collection type is chosen
    tcdispcompra varchar(1) DEFAULT 'N',    -- offered on purchase orders
    tctransf varchar(1) DEFAULT 'N',        -- offered on transfers between cash registers
    tc_per_alt_fat varchar(1) DEFAULT 'N',  -- may be changed while invoicing
    tcdisppdv varchar(1) DEFAULT 'N',       -- available at the point of sale
    tcpublica varchar(1),                   -- offered by the effectivation screen
    tclancvlliquido varchar(1),             -- card reconciliation posts the net value
    tc_usa_cod_operacao varchar(1),         -- the counter asks for an authorisation number
    tc_usa_tctaxacartao_doc varchar(1),     -- the card fee applies to the instalments
    tctaxacartao numeric(15,4),             -- card fee, percent
    tcban integer,                          -- bank of bank-slip types
    tcparcod integer,                       -- partner of the type
    tccxcod integer,                        -- cash register of the type
    tctipo varchar(40),                     -- payment kind: "DINHEIRO", "PIX", "BOLETO" …
    tcantecipavel varchar(1),               -- titles may be anticipated
    tc_boleto_id integer,
    tcpzmediomin integer,                   -- the average plan terms (days) the type suits:
    tcpzmediomax integer,                   -- a sale's plan term falls between the two
    CONSTRAINT tc_pkey PRIMARY KEY (tccod)
);

ALTER SEQUENCE seq_tc OWNED BY tc.tccod;

-- Cash-movement types. Code finds a type by its sigla ("EF", "BR", "BP", "EL", "TR" …), never
-- by its number; no type is seeded.
CREATE SEQUENCE seq_tcxmv;

CREATE TABLE tcxmv (
    tcxmvcod integer NOT NULL DEFAULT nextval('seq_tcxmv'),
    tcxmvdes varchar(60) NOT NULL,
    tcxmvsigla varchar(5) NOT NULL,
    CONSTRAINT tcxmv_pkey PRIMARY KEY (tcxmvcod)
);

ALTER SEQUENCE seq_tcxmv OWNED BY tcxmv.tcxmvcod;

CREATE INDEX IF NOT EXISTS tcxmv_tcxmvsigla_idx ON tcxmv (tcxmvsigla);

-- A register whose new keys come from two sequence names (the register screen draws from one,
-- the finance data module from the other): after each insert every sequence named in the
-- trigger's arguments is moved past the new key, so both names give one growing series. The
-- first argument is the key column, the others the sequences.
CREATE OR REPLACE FUNCTION f_sequencias_irmas() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_chave bigint := (to_jsonb(NEW) ->> TG_ARGV[0])::bigint;
BEGIN
    IF v_chave IS NOT NULL THEN
        FOR i IN 1 .. TG_NARGS - 1 LOOP
            EXECUTE format('SELECT setval(%L, $1) FROM %I WHERE last_value < $1 OR NOT is_called',
                           TG_ARGV[i], TG_ARGV[i])
                USING v_chave;
        END LOOP;
    END IF;
    RETURN NULL;
END;
$$;

-- Account groups of the chart of accounts, each under a main group (grupo_princ, keyed in
-- 99_foreign_keys.sql). Keys from "seq_gc" (the register) or "seq_grupo_conta" (the finance
-- data module): one series.
CREATE SEQUENCE seq_gc;
CREATE SEQUENCE seq_grupo_conta;

CREATE TABLE grupo_conta (
    gc_id integer NOT NULL DEFAULT nextval('seq_gc'),
    gc_codigo varchar(20),
    gc_descricao varchar(60) NOT NULL,
    gc_gp_id integer,                       -- main group
    CONSTRAINT grupo_conta_pkey PRIMARY KEY (gc_id)
);

ALTER SEQUENCE seq_gc OWNED BY grupo_conta.gc_id;

CREATE INDEX IF NOT EXISTS grupo_conta_gc_gp_id_idx ON grupo_conta (gc_gp_id);

CREATE TRIGGER grupo_conta_sequencias AFTER INSERT ON grupo_conta
    FOR EACH ROW EXECUTE FUNCTION f_sequencias_irmas('gc_id', 'seq_gc', 'seq_grupo_conta');

-- Cash registers and bank accounts of the companies. The code is unique over all companies.
CREATE SEQUENCE seq_cx;

CREATE TABLE cx (
    cxcod integer NOT NULL DEFAULT nextval('seq_cx'),
    cxempparcod integer NOT NULL,           -- company
    cxdes varchar(40) NOT NULL,
    cxsta varchar(1),                       -- "A" active, "I" inactive
    cxtipo varchar(20),                     -- "CAIXA", "BANCO", "TRANSITORIO"
    cxbancod integer,                       -- bank
    cxag varchar(10),                       -- branch
    cxdvag integer,                         -- branch check digit
    cxcc varchar(10),                       -- current account
    cxdvcc integer,                         -- account check digit
    cxsigla varchar(2),
    cxcheque integer,                       -- last cheque number issued
    cxseqret integer,                       -- return-file sequence, normal portfolio
    cxseqretdesc integer,                   -- return-file sequence, discounted portfolio
    cxusaseq varchar(1),
    cxcontrato integer,                     -- collection contract number
    cxusaofx varchar(1),                    -- reconciled with bank statements
    cx_conta_contabil varchar(50),          -- accounting account
    cxcodhistcont integer,                  -- accounting history code
    cxsaldo numeric(15,2),
    cxmvsaldo numeric(15,2),
    CONSTRAINT cx_pkey PRIMARY KEY (cxcod, cxempparcod),
    CONSTRAINT cx_cxcod_key UNIQUE (cxcod),
    CONSTRAINT cx_cxempparcod_fkey FOREIGN KEY (cxempparcod) REFERENCES emp (empparcod)
);

ALTER SEQUENCE seq_cx OWNED BY cx.cxcod;

-- Accounts payable and receivable. The code comes from the company's own sequence "seq_cpr"
-- followed by the company code (created with the company).
CREATE TABLE cpr (
    cprempparcod integer NOT NULL,          -- company
    cprcod integer NOT NULL,
    cprtipo varchar(3),                     -- "CRC", "CRO", "CRF", "CRV"; "CPO", "CPF", "CPC", "CPV"
    cprmodg varchar(2),
    cprparcod integer,                      -- partner
    cprdevparcod integer,                   -- debtor
    cprdocnum integer,                      -- invoice number
    cprdocserie varchar(10),
    cprprev varchar(1),
    cprdemi timestamp,                      -- emission
    cprdlan timestamp,                      -- entry
    cprvt numeric(15,2),                    -- total of the instalments
    cprvtpg numeric(15,2),                  -- total paid
    cprobs varchar(250),
    cprfunparcod integer,                   -- user who saved last
    cprnat varchar(1),
    cprrcaparcod integer,                   -- sales representative
    cpr_cart_codigo integer,                -- portfolio
    cpr_conta_id integer,                   -- chart-of-accounts account
    cpr_cc_id integer,                      -- cost centre
    cpr_notafiscal varchar(20),
    cpr_d_competencia date,
    cprsta varchar(1),
    cprnfcod integer,                       -- origin invoice (nf), 0 when none
    cprservcod integer,                     -- origin service note (serv), 0 when none
    cprctecod integer,                      -- origin CT-e (cte), 0 when none
    cprfolhacod integer,                    -- origin payroll, NULL when none
    cprprovisionado varchar(1),             -- provisioned payable "S"/"N"
    cprccpcgcccod integer,
    cprccpcgpcgcod integer,
    cprpcgcod integer,
    cpr_ccc_id integer,
    CONSTRAINT cpr_pkey PRIMARY KEY (cprempparcod, cprcod),
    CONSTRAINT cpr_cprempparcod_fkey FOREIGN KEY (cprempparcod) REFERENCES emp (empparcod)
);

CREATE INDEX IF NOT EXISTS cpr_cprparcod_idx ON cpr (cprparcod);
CREATE INDEX IF NOT EXISTS cpr_cprnfcod_idx ON cpr (cprnfcod);
CREATE INDEX IF NOT EXISTS cpr_cprservcod_idx ON cpr (cprservcod);
CREATE INDEX IF NOT EXISTS cpr_cprctecod_idx ON cpr (cprctecod);
CREATE INDEX IF NOT EXISTS cpr_cprfunparcod_idx ON cpr (cprfunparcod);
CREATE INDEX IF NOT EXISTS cpr_cpr_conta_id_idx ON cpr (cpr_conta_id);
CREATE INDEX IF NOT EXISTS cpr_cpr_cc_id_idx ON cpr (cpr_cc_id);

-- Instalments of an account, numbered 1 to n inside it. Status "A" open, "E" effectivated,
-- "X" cancelled.
CREATE TABLE cprpg (
    cprpgcprempparcod integer NOT NULL,
    cprpgcprcod integer NOT NULL,
    cprpgcod integer NOT NULL,
    cprpgdvenc date,                        -- due date
    cprpgdvenco date,                       -- original due date
    cprpgv numeric(15,2),
    cprpgmultav numeric(15,2),
    cprpgmultaperc numeric(15,4),
    cprpgmoradiav numeric(15,2),
    cprpgmoradiaperc numeric(15,4),
    cprpgdescv numeric(15,2),
    cprpgdescperc numeric(15,4),
    cprpgtccod integer,                     -- collection type
    cprpgtccodo integer,                    -- original collection type
    cprpgobs text,
    cprpgobssit text,
    cprpgsta varchar(1),
    cprpgdbai date,                         -- settlement
    cprpgdpag date,                         -- payment
    cprpgvbai numeric(15,2),
    cprpgdevv numeric(15,2),
    cprpgfunparcod integer,                 -- user who saved last
    cprpgbancod integer,                    -- cheque bank
    cprpgag varchar(10),
    cprpgcc varchar(10),
    cprpgnumdoc varchar(18),
    cprpgsit varchar(2),
    cprpgdsit timestamp,
    cprpgcxcod integer,
    cprpgtdvchcod integer,
    cprpgreapdvch varchar(1),
    cprpgstsequifax varchar(1),
    cprpgcodo integer,
    cprpgefetcod integer,
    cprpgnn varchar(20),                    -- bank's own number
    cprpg_d_lanc date,
    cprpg_d_competencia date,
    cprpg_arq_remessa varchar(80),
    cprpgobsbol varchar(254),
    cprpgcedparcod integer,
    cprpgcedbolagced varchar(10),
    cprpgcedbolccced varchar(10),
    cprpgcedboldvag integer,
    cprpgcedboldvcc integer,
    cprpgparc varchar(250),                 -- instalment label
    cprpgbolimpresso text,
    cprpg_notafiscal text,
    cprpg_email_enviado text,
    cprpgcancconta varchar(1),              -- "S": cancelled together with its account
    CONSTRAINT cprpg_pkey PRIMARY KEY (cprpgcprempparcod, cprpgcprcod, cprpgcod),
    CONSTRAINT cprpg_cpr_fkey FOREIGN KEY (cprpgcprempparcod, cprpgcprcod)
        REFERENCES cpr (cprempparcod, cprcod)
);

CREATE INDEX IF NOT EXISTS cprpg_cprpgtccod_idx ON cprpg (cprpgtccod);
CREATE INDEX IF NOT EXISTS cprpg_cprpgsta_idx ON cprpg (cprpgsta);
CREATE INDEX IF NOT EXISTS cprpg_cprpgtdvchcod_idx ON cprpg (cprpgtdvchcod);

-- Documents: the titles that are settled, anticipated, held in custody, renegotiated or
-- deleted. The code comes from the global "seq_doc".
CREATE SEQUENCE seq_doc;

-- Settlement groups of documents.
CREATE SEQUENCE seq_agrupdoc;

CREATE TABLE doc (
    doccod integer NOT NULL DEFAULT nextval('seq_doc'),
    docempparcod integer NOT NULL,          -- company
    doctipo varchar(3),                     -- copied from cpr.cprtipo
    docsta varchar(2),                      -- "LA", "BA", "AN", "CS", "EX", "RN" …
    docdsta timestamp,                      -- time of the last status change
    docfunparcod integer,                   -- user who saved last
    docdlan timestamp,
    docdemi timestamp,
    docdvenc timestamp,                     -- due date
    docdvenco date,                         -- original due date
    docv numeric(15,2),                     -- value
    doctccod integer,                       -- collection type
    docnum varchar(18),                     -- document or cheque number
    docbancod integer,
    docag varchar(10),
    doccc varchar(10),
    docdesc numeric(15,2),
    docjuros numeric(15,2),
    docdescb numeric(15,2),
    docjurosb numeric(15,2),
    docdpag timestamp,
    docdbai timestamp,
    docdevparcod integer,                   -- debtor
    doctdvchcod integer,                    -- cheque-return type
    docobs varchar(254),
    docrcaparcod integer,
    docsit varchar(1),
    docdsit timestamp,
    docnn varchar(20),
    doc_d_competencia date,
    doc_cart_codigo integer,
    doc_conta_id integer,
    doc_cc_id integer,
    doc_notafiscal varchar(20),
    docimpresso varchar(1),
    docnominal varchar(254),
    doc_orgao_protesto varchar(254),
    doc_numcontrato varchar(254),
    doc_vale varchar(254),
    doc_valor_protesto numeric(15,2),
    doc_arq_remessa varchar(80),
    docobsbol varchar(254),
    doc_bol_carteira varchar(3),
    doc_bol_ocorrencia varchar(2),
    doc_sispag_tipo_pag varchar(2),
    doc_sispag_forma_pag varchar(2),
    doc_sispag_ban_fav varchar(10),
    doc_sispag_ag_fav varchar(10),
    doc_sispag_cc_fav varchar(10),
    doc_sispag_dac_fav varchar(1),
    doc_sispag_dvcb varchar(1),
    doc_sispag_fator_venc integer,
    doc_sispag_campo_livre varchar(25),
    doc_pagdoc_id integer,
    doccxmvcod integer,                     -- cash movement posted by effectivation
    doclanccredcli numeric(15,2),
    docbaicredcli numeric(15,2),
    docbordcod integer,
    doccedparcod integer,
    doccedbolagced varchar(10),
    doccedbolccced varchar(10),
    doccedboldvag integer,
    doccedboldvcc integer,
    doc_agrup integer,                      -- settlement group ("seq_agrupdoc")
    doc_cx_ef integer,
    docefetcxcod integer,
    docefetusuparcod integer,
    docefetdt timestamp,
    docdonocxcod integer,
    docdonousuparcod integer,
    docdonodt timestamp,
    doctaxacartao numeric(15,2),
    doccarcod integer,
    docparc text,
    docbolimpresso text,
    doctroco numeric(15,2),
    docprovisionado varchar(1),
    docmultab numeric(15,2),
    docantecipusuparcod integer,
    docantecipdt timestamp,                 -- anticipation: moment and rate
    doctaxaantecip numeric(15,4),
    doccustoddt timestamp,                  -- cheque custody: moment and user
    doccustodusuparcod integer,
    docdepositdt timestamp,                 -- deposit: moment and user
    docdepositusuparcod integer,
    doccheqdevdt timestamp,                 -- cheque returned: moment and user
    doccheqdevusuparcod integer,
    docprotestodt timestamp,                -- protest: moment and user
    docprotestousuparcod integer,
    docrenparcod integer,
    doccancconta varchar(1),                -- "S": deleted by its account's cancellation
    docavalistaparcod integer,              -- guarantor (a party), NULL when none
    CONSTRAINT doc_pkey PRIMARY KEY (doccod),
    -- Also the index of the company's foreign key: no index on the company alone, which the
    -- planner took (statistics older than the run's documents) for the updates by code, walking
    -- every document of the company.
    CONSTRAINT doc_docempparcod_doccod_key UNIQUE (docempparcod, doccod),
    CONSTRAINT doc_docempparcod_fkey FOREIGN KEY (docempparcod) REFERENCES emp (empparcod),
    CONSTRAINT doc_docavalistaparcod_fkey FOREIGN KEY (docavalistaparcod) REFERENCES par (parcod)
);

ALTER SEQUENCE seq_doc OWNED BY doc.doccod;

CREATE INDEX IF NOT EXISTS doc_doctccod_idx ON doc (doctccod);
CREATE INDEX IF NOT EXISTS doc_doccxmvcod_idx ON doc (doccxmvcod);
CREATE INDEX IF NOT EXISTS doc_docdevparcod_idx ON doc (docdevparcod);
-- A debtor's receivable documents still open: the available credit (f_calc_clilimdisp) sums
-- them at every order save, never the debtor's settled history.
CREATE INDEX IF NOT EXISTS doc_abertos_devedor_idx ON doc (docdevparcod)
    WHERE doctipo IN ('CRC', 'CRO') AND coalesce(docsta, '') NOT IN ('BA', 'RN', 'EX');
CREATE INDEX IF NOT EXISTS doc_docavalistaparcod_idx ON doc (docavalistaparcod);
CREATE INDEX IF NOT EXISTS doc_doctdvchcod_idx ON doc (doctdvchcod);
-- The period conditions of the titles' summaries: the due date of the open documents and the
-- settlement date of the settled ones.
CREATE INDEX IF NOT EXISTS doc_docdvenc_idx ON doc (docdvenc);
CREATE INDEX IF NOT EXISTS doc_docdbai_idx ON doc (docdbai);

-- Status history of the documents: one row for every status a document takes. Statements
-- insert by position: keep the column order.
CREATE TABLE docs (
    docsdocempparcod integer NOT NULL,
    docsdoccod integer NOT NULL,
    docsdocsta varchar(2),
    docsd timestamp,                        -- time of the change
    docsfunparcod integer,                  -- user
    CONSTRAINT docs_doc_fkey FOREIGN KEY (docsdoccod) REFERENCES doc (doccod)
);

CREATE INDEX IF NOT EXISTS docs_docsdoccod_idx ON docs (docsdoccod);

-- Instalment-to-document link (many to many). Inserted by position: keep the column order.
CREATE TABLE cde (
    cdecprpgcprempparcod integer NOT NULL,
    cdecprpgcprcod integer NOT NULL,
    cdecprpgcod integer NOT NULL,
    cdedoccod integer NOT NULL,
    CONSTRAINT cde_pkey PRIMARY KEY (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod, cdedoccod),
    CONSTRAINT cde_cprpg_fkey FOREIGN KEY (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod)
        REFERENCES cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod),
    CONSTRAINT cde_cdedoccod_fkey FOREIGN KEY (cdedoccod) REFERENCES doc (doccod)
);

CREATE INDEX IF NOT EXISTS cde_cdedoccod_idx ON cde (cdedoccod);

-- Client credit ledger: "C" credit given, "D" credit used. Inserted by position: keep the
-- column order.
CREATE SEQUENCE seq_clicred;

CREATE TABLE clicred (
    clicredcod integer NOT NULL DEFAULT nextval('seq_clicred'),
    clicredcliparcod integer NOT NULL,      -- client
    clicredv numeric(15,2),
    clicreddlanc timestamp,
    clicredfunparcod integer,               -- user
    clicredtipo varchar(1),
    clicredobs varchar(254),
    clicreddoccod integer,                  -- document
    CONSTRAINT clicred_pkey PRIMARY KEY (clicredcod),
    CONSTRAINT clicred_clicredcliparcod_fkey FOREIGN KEY (clicredcliparcod)
        REFERENCES cli (cliparcod)
);

ALTER SEQUENCE seq_clicred OWNED BY clicred.clicredcod;

CREATE INDEX IF NOT EXISTS clicred_clicredcliparcod_idx ON clicred (clicredcliparcod);

-- Collection wallets of receivable documents (doc.doc_cart_codigo).
CREATE SEQUENCE seq_carteira;

CREATE TABLE carteiras (
    cart_codigo integer NOT NULL DEFAULT nextval('seq_carteira'),
    cart_descricao varchar(60),
    CONSTRAINT carteiras_pkey PRIMARY KEY (cart_codigo)
);

ALTER SEQUENCE seq_carteira OWNED BY carteiras.cart_codigo;

-- Bank-slip setting of a collection type in a company. Inserted by position ("insert into tbe
-- values (company, type, setting)"): keep the column order. The setting's key comes with the
-- bank-slip settings table.
CREATE TABLE tbe (
    tbeempparcod integer NOT NULL,          -- company
    tbetccod integer NOT NULL,              -- collection type
    tbebolcod integer,                      -- bank-slip setting (boleto.bolcod)
    CONSTRAINT tbe_pkey PRIMARY KEY (tbeempparcod, tbetccod),
    CONSTRAINT tbe_tbeempparcod_fkey FOREIGN KEY (tbeempparcod) REFERENCES emp (empparcod),
    CONSTRAINT tbe_tbetccod_fkey FOREIGN KEY (tbetccod) REFERENCES tc (tccod)
);

CREATE INDEX IF NOT EXISTS tbe_tbetccod_idx ON tbe (tbetccod);
CREATE INDEX IF NOT EXISTS tbe_tbebolcod_idx ON tbe (tbebolcod);

-- Write-off types.
CREATE SEQUENCE seq_tb;

CREATE TABLE tb (
    tbcod integer NOT NULL DEFAULT nextval('seq_tb'),
    tbdes varchar(40) NOT NULL,
    CONSTRAINT tb_pkey PRIMARY KEY (tbcod)
);

ALTER SEQUENCE seq_tb OWNED BY tb.tbcod;

-- Bonus types, each with its account of the chart of accounts (keyed in 99_foreign_keys.sql).
CREATE SEQUENCE seq_tbon;

CREATE TABLE tbon (
    tboncod integer NOT NULL DEFAULT nextval('seq_tbon'),
    tbondes varchar(40) NOT NULL,
    tbonpp varchar(1) DEFAULT 'N',          -- "Precificação"
    tbon_conta_id integer,                  -- account (conta)
    CONSTRAINT tbon_pkey PRIMARY KEY (tboncod)
);

ALTER SEQUENCE seq_tbon OWNED BY tbon.tboncod;

CREATE INDEX IF NOT EXISTS tbon_tbon_conta_id_idx ON tbon (tbon_conta_id);

-- Cheque-return types: the sigla "DR" may not be presented again.
CREATE SEQUENCE seq_tdvch;

CREATE TABLE tdvch (
    tdvchcod integer NOT NULL DEFAULT nextval('seq_tdvch'),
    tdvchdes varchar(40) NOT NULL,
    tdvchsigla varchar(2),
    tdvchalinea integer,                    -- return reason number of the clearing rules
    tdvchmotivo varchar(60),
    CONSTRAINT tdvch_pkey PRIMARY KEY (tdvchcod)
);

ALTER SEQUENCE seq_tdvch OWNED BY tdvch.tdvchcod;

-- Cost-centre split of a title: account and cost centre with a percentage or a value, and the
-- title's document once the save has written it. The account is the title's, 0 when none
-- (indexed without key); the cost centre is keyed in 99_foreign_keys.sql.
CREATE SEQUENCE seq_rateio_conta;

CREATE TABLE rateio_conta (
    rc_id integer NOT NULL DEFAULT nextval('seq_rateio_conta'),
    rc_cprcod integer NOT NULL,             -- title
    rc_cprempparcod integer NOT NULL,       -- title's company
    rc_conta_id integer,                    -- account
    rc_cc_id integer,                       -- cost centre
    rc_perc numeric(15,4),                  -- percentage of the title's value
    rc_vl numeric(15,2),                    -- value
    rc_doccod integer,                      -- document of the title
    rc_obs varchar(254),
    CONSTRAINT rateio_conta_pkey PRIMARY KEY (rc_id),
    CONSTRAINT rateio_conta_cpr_fkey FOREIGN KEY (rc_cprempparcod, rc_cprcod)
        REFERENCES cpr (cprempparcod, cprcod),
    CONSTRAINT rateio_conta_rc_doccod_fkey FOREIGN KEY (rc_doccod) REFERENCES doc (doccod)
);

ALTER SEQUENCE seq_rateio_conta OWNED BY rateio_conta.rc_id;

CREATE INDEX IF NOT EXISTS rateio_conta_cpr_idx ON rateio_conta (rc_cprempparcod, rc_cprcod);
CREATE INDEX IF NOT EXISTS rateio_conta_rc_conta_id_idx ON rateio_conta (rc_conta_id);
CREATE INDEX IF NOT EXISTS rateio_conta_rc_cc_id_idx ON rateio_conta (rc_cc_id);
CREATE INDEX IF NOT EXISTS rateio_conta_rc_doccod_idx ON rateio_conta (rc_doccod);

-- The parties, registers and banks the finance registers and records name, NULL for none: a
-- row named here is kept (the keys that need a later file are in 99_foreign_keys.sql: a
-- document's settlement movement, a collection type's bank-slip setting).
ALTER TABLE tc ADD CONSTRAINT tc_tccxcod_fkey FOREIGN KEY (tccxcod) REFERENCES cx (cxcod);
ALTER TABLE tc ADD CONSTRAINT tc_tcparcod_fkey FOREIGN KEY (tcparcod) REFERENCES par (parcod);
ALTER TABLE tc ADD CONSTRAINT tc_tcban_fkey FOREIGN KEY (tcban) REFERENCES ban (bancod);
CREATE INDEX IF NOT EXISTS tc_tccxcod_idx ON tc (tccxcod);
CREATE INDEX IF NOT EXISTS tc_tcparcod_idx ON tc (tcparcod);
CREATE INDEX IF NOT EXISTS tc_tcban_idx ON tc (tcban);
ALTER TABLE cx ADD CONSTRAINT cx_cxbancod_fkey FOREIGN KEY (cxbancod) REFERENCES ban (bancod);
CREATE INDEX IF NOT EXISTS cx_cxbancod_idx ON cx (cxbancod);
ALTER TABLE cpr ADD CONSTRAINT cpr_cprparcod_fkey FOREIGN KEY (cprparcod) REFERENCES par (parcod);
ALTER TABLE cpr ADD CONSTRAINT cpr_cprdevparcod_fkey
    FOREIGN KEY (cprdevparcod) REFERENCES par (parcod);
ALTER TABLE cpr ADD CONSTRAINT cpr_cprrcaparcod_fkey
    FOREIGN KEY (cprrcaparcod) REFERENCES rca (rcaparcod);
CREATE INDEX IF NOT EXISTS cpr_cprdevparcod_idx ON cpr (cprdevparcod);
CREATE INDEX IF NOT EXISTS cpr_cprrcaparcod_idx ON cpr (cprrcaparcod);
ALTER TABLE cprpg ADD CONSTRAINT cprpg_cprpgbancod_fkey
    FOREIGN KEY (cprpgbancod) REFERENCES ban (bancod);
ALTER TABLE cprpg ADD CONSTRAINT cprpg_cprpgcedparcod_fkey
    FOREIGN KEY (cprpgcedparcod) REFERENCES par (parcod);
ALTER TABLE cprpg ADD CONSTRAINT cprpg_cprpgcxcod_fkey FOREIGN KEY (cprpgcxcod) REFERENCES cx (cxcod);
CREATE INDEX IF NOT EXISTS cprpg_cprpgbancod_idx ON cprpg (cprpgbancod);
CREATE INDEX IF NOT EXISTS cprpg_cprpgcedparcod_idx ON cprpg (cprpgcedparcod);
CREATE INDEX IF NOT EXISTS cprpg_cprpgcxcod_idx ON cprpg (cprpgcxcod);
DO $$
DECLARE
    c text[];
BEGIN
    FOREACH c SLICE 1 IN ARRAY ARRAY[
        ['docbancod', 'ban (bancod)'], ['doccedparcod', 'par (parcod)'],
        ['docdevparcod', 'par (parcod)'], ['docrenparcod', 'par (parcod)'],
        ['docrcaparcod', 'rca (rcaparcod)'], ['docdonocxcod', 'cx (cxcod)'],
        ['docefetcxcod', 'cx (cxcod)']]
    LOOP
        EXECUTE format('ALTER TABLE doc ADD CONSTRAINT %I FOREIGN KEY (%I) REFERENCES %s',
                       'doc_' || c[1] || '_fkey', c[1], c[2]);
        EXECUTE format('CREATE INDEX IF NOT EXISTS %I ON doc (%I)', 'doc_' || c[1] || '_idx', c[1]);
    END LOOP;
END $$;
ALTER TABLE clicred ADD CONSTRAINT clicred_clicreddoccod_fkey
    FOREIGN KEY (clicreddoccod) REFERENCES doc (doccod);
CREATE INDEX IF NOT EXISTS clicred_clicreddoccod_idx ON clicred (clicreddoccod);
