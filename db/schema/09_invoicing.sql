-- Outgoing invoicing: the fiscal operations as the core rules read them so far. The fiscal
-- operations register adds its columns to this CREATE TABLE.

-- Fiscal operations. The code is typed by the user (no sequence). Flags are "S"/"N".
CREATE TABLE opnf (
    opnfcod integer NOT NULL,
    opnfdes varchar(40) NOT NULL,
    opnfnat varchar(1) NOT NULL,            -- "E" entry, "S" exit
    opnftopnfcod varchar(2) NOT NULL,       -- operation type
    opnftrat varchar(1),                    -- apportionment of expenses: "G" general, "P" partial
    opnfsta varchar(2),                     -- "G", "C" or "GC"
    opnfsit varchar(1),                     -- "I" inactive
    opnfesp varchar(4),                     -- document species ("NF", "CF", "CT" …)
    opnfcpr varchar(1),                     -- generates receivable or payable titles
    opnfcv varchar(1),                      -- computes cost
    opnfcped varchar(1),                    -- checked against its order
    opnfcfop varchar(1),                    -- the three CFOPs below override the product's
    opnfcfopcode integer,                   -- CFOP inside the state
    opnfcfopcodi integer,                   -- CFOP between states
    opnfcfopcodincontricms integer,         -- CFOP between states, client not an ICMS contributor
    opnfgt varchar(1),                      -- the two tax groups below override the product's
    opnfgtcode integer,                     -- tax group inside the state
    opnfgtcodi integer,                     -- tax group between states
    opnf_conta_id integer,                  -- managerial account
    opnf_cc_id integer,                     -- cost centre
    opnfpiscofins varchar(1),               -- the operation's own PIS/COFINS data are used
    opnftipoemissaonf varchar(1),           -- "P" own issue, "T" issued by a third party
    opnfestpend varchar(1),                 -- damaged goods are handled
    opnf_nao_mov_est varchar(1),            -- the invoice does not move stock
    opnfbloqest varchar(1),                 -- goods entered go to blocked stock
    CONSTRAINT opnf_pkey PRIMARY KEY (opnfcod)
);

-- Invoices, outgoing and incoming. nfcod is the key; the four columns (company, party, number,
-- series) identify a numbered invoice.
CREATE TABLE nf (
    nfcod serial NOT NULL,                  -- drawn from "nf_nfcod_seq"
    nfempparcod integer NOT NULL,           -- company
    nfparcod integer NOT NULL,              -- client or supplier
    nfnum integer NOT NULL DEFAULT 0,
    nfserie varchar(3) NOT NULL DEFAULT '',
    nfopnfcod integer,                      -- fiscal operation
    nfsta varchar(2),                       -- FT issued, NA entry awaiting update, SA, EX
    nftipoemissao varchar(1),               -- "P" own issue, "T" third party
    nfdtemi timestamp,                      -- issue date
    nfcadhorario timestamp,                 -- entry date and time
    nfdtsai timestamp,                      -- date the goods left
    nfrcaparcod integer,                    -- sales representative
    nfpvcod integer,                        -- the sales order it bills
    nfvl numeric(15,2),                     -- invoice total
    nfmotivdevolnfcod integer,              -- return reason (tdvnf)
    nfefetusuparcod integer,                -- user who effectivated the invoice
    nfefetdt timestamp,                     -- when it was effectivated
    nfvlcreddevol numeric(15,2),            -- return credit still to be split
    nftranspcod integer,                    -- carrier
    nfcarcod integer,                       -- loading (car) the invoice went on
    nfvlfrete numeric(15,2),                -- freight
    nfvlseguro numeric(15,2),               -- insurance
    nftccod integer,                        -- collection type (tc); 0: none, indexed, no key
    nfplpgcod integer,                      -- payment plan (plpg); 0: none, indexed, no key
    CONSTRAINT nf_pkey PRIMARY KEY (nfcod),
    CONSTRAINT nf_nfempparcod_fkey FOREIGN KEY (nfempparcod) REFERENCES emp (empparcod),
    CONSTRAINT nf_nfopnfcod_fkey FOREIGN KEY (nfopnfcod) REFERENCES opnf (opnfcod),
    CONSTRAINT nf_nfmotivdevolnfcod_fkey FOREIGN KEY (nfmotivdevolnfcod) REFERENCES tdvnf (tdvnf_id)
);

CREATE UNIQUE INDEX nf_numero_key ON nf (nfempparcod, nfparcod, nfnum, nfserie) WHERE nfnum > 0;
CREATE INDEX nf_nfparcod_idx ON nf (nfparcod);
CREATE INDEX nf_nftccod_idx ON nf (nftccod);
CREATE INDEX nf_nfplpgcod_idx ON nf (nfplpgcod);

-- The electronic form of an invoice: its access key and the protocols of the tax authority.
CREATE TABLE nfe (
    nfenfcod integer NOT NULL,
    nfempparcod integer,
    nfparcod integer,
    nfnum integer,
    nfserie varchar(3),
    nfechave varchar(44),                   -- access key
    nfe_infprot_nprot varchar(20),          -- authorisation protocol
    nfe_infinut_nprot varchar(20),          -- number-voiding protocol
    nfe_infdeneg_nprot varchar(20),         -- denial protocol
    CONSTRAINT nfe_pkey PRIMARY KEY (nfenfcod),
    CONSTRAINT nfe_nfenfcod_fkey FOREIGN KEY (nfenfcod) REFERENCES nf (nfcod) ON DELETE CASCADE
);

-- Invoice items, one row per line (nfiseq inside the invoice). So far the columns the product
-- and cost rules read: the line's product and packaging and the values its entry cost is
-- computed from. The invoicing screens add theirs.
CREATE TABLE nfi (
    nfinfcod integer NOT NULL,              -- invoice
    nfiseq integer NOT NULL,
    nfiprocod integer NOT NULL,             -- product
    nfiuvecod integer,                      -- packaging of the line
    nfiqtde double precision,               -- quantity, in the line's packaging
    nfiuvemult double precision,            -- units per packaging of the line
    nfivl numeric(15,4),                    -- goods value of the line
    nfivltabunit numeric(15,4),             -- list unit price
    nfivlunit numeric(15,4),                -- sold unit price
    nfibasedebcred numeric(15,4),           -- unit base of the representative's debit/credit
    nfivlfrete numeric(15,4),
    nfivlseguro numeric(15,4),
    nfivldesc numeric(15,4),
    nfivlipi numeric(15,4),
    nfivloutrasdesp numeric(15,4),
    nfivldespnrat numeric(15,4),            -- expenses not apportioned
    nfivlicmsst numeric(15,4),
    nfivlicms numeric(15,4),
    nfivlicmsefet numeric(15,4),            -- effective (tax-benefit) ICMS
    nfivlpis numeric(15,4),
    nfivlcofins numeric(15,4),
    nfivlfreteconhecfrete numeric(15,4),    -- the line's share of freight bills
    nfivloutrasdespforn numeric(15,4),
    nfiaprovcredicms varchar(1),            -- 'S': the ICMS credit lowers the cost
    nfiaprovcredpiscofins varchar(1),
    nfiaprovcredipi varchar(1),
    nfiuvedes varchar(20),                  -- packaging description and units of the line
    nfiuveun double precision,
    CONSTRAINT nfi_pkey PRIMARY KEY (nfinfcod, nfiseq),
    CONSTRAINT nfi_nfinfcod_fkey FOREIGN KEY (nfinfcod) REFERENCES nf (nfcod) ON DELETE CASCADE,
    CONSTRAINT nfi_nfiprocod_fkey FOREIGN KEY (nfiprocod) REFERENCES pro (procod),
    CONSTRAINT nfi_nfiuvecod_fkey FOREIGN KEY (nfiuvecod) REFERENCES uve_base (uvecod)
);
CREATE INDEX nfi_nfiprocod_idx ON nfi (nfiprocod);
CREATE INDEX nfi_nfiuvecod_idx ON nfi (nfiuvecod);

-- Service notes: so far what effectivation writes.
CREATE TABLE serv (
    servcod serial NOT NULL,                -- drawn from "serv_servcod_seq"
    servempparcod integer,                  -- company
    servefetusuparcod integer,              -- user who effectivated the note
    servefetdt timestamp,                   -- when it was effectivated
    CONSTRAINT serv_pkey PRIMARY KEY (servcod),
    CONSTRAINT serv_servempparcod_fkey FOREIGN KEY (servempparcod) REFERENCES emp (empparcod)
);

-- Lots of an invoice line, so far what the lot rules read (is a lot on an invoice).
CREATE TABLE nfilote (
    nfilotenfcod integer NOT NULL,          -- invoice
    nfilotenfiseq integer NOT NULL,         -- line
    nfilotelotecod integer NOT NULL,        -- lot
    nfiloteqtde double precision,
    CONSTRAINT nfilote_pkey PRIMARY KEY (nfilotenfcod, nfilotenfiseq, nfilotelotecod),
    CONSTRAINT nfilote_nfi_fkey FOREIGN KEY (nfilotenfcod, nfilotenfiseq)
        REFERENCES nfi (nfinfcod, nfiseq) ON DELETE CASCADE,
    CONSTRAINT nfilote_nfilotelotecod_fkey FOREIGN KEY (nfilotelotecod) REFERENCES lote (lotecod)
);
CREATE INDEX nfilote_nfilotelotecod_idx ON nfilote (nfilotelotecod);

-- Items of a service note, one per service (proserv) rendered.
CREATE TABLE servi (
    serviservempparcod integer NOT NULL,    -- company
    serviservcod integer NOT NULL,          -- service note (serv)
    serviproservcod integer NOT NULL,       -- service (proserv)
    serviqtde double precision,
    servivltotal double precision,
    serviobs varchar(254),
    CONSTRAINT servi_pkey PRIMARY KEY (serviservempparcod, serviservcod, serviproservcod),
    CONSTRAINT servi_serviservcod_fkey FOREIGN KEY (serviservcod) REFERENCES serv (servcod)
        ON DELETE CASCADE,
    CONSTRAINT servi_serviproservcod_fkey FOREIGN KEY (serviproservcod)
        REFERENCES proserv (proservcod)
);
CREATE INDEX servi_serviservcod_idx ON servi (serviservcod);
CREATE INDEX servi_serviproservcod_idx ON servi (serviproservcod);

-- Fiscal operations per company: the options of an operation in one company.
CREATE TABLE eol (
    eolempparcod integer NOT NULL,          -- company
    eolopnfcod integer NOT NULL,            -- fiscal operation
    eol_vende_cpf varchar(1),               -- 'S' when it may be sold to persons (CPF)
    CONSTRAINT eol_pkey PRIMARY KEY (eolempparcod, eolopnfcod),
    CONSTRAINT eol_eolempparcod_fkey FOREIGN KEY (eolempparcod) REFERENCES emp (empparcod),
    CONSTRAINT eol_eolopnfcod_fkey FOREIGN KEY (eolopnfcod) REFERENCES opnf (opnfcod)
);
CREATE INDEX eol_eolopnfcod_idx ON eol (eolopnfcod);

-- Other expenses of an invoice, so far the columns the supplier register checks before a
-- delete. The goods-receipt screens add theirs.
CREATE TABLE nfod (
    nfodnfcod integer NOT NULL,             -- invoice
    nfodseq integer NOT NULL,
    nfodforparcod integer,                  -- supplier of the expense
    CONSTRAINT nfod_pkey PRIMARY KEY (nfodnfcod, nfodseq)
);
CREATE INDEX nfod_nfodforparcod_idx ON nfod (nfodforparcod);

CREATE INDEX nf_nfpvcod_idx ON nf (nfpvcod);
