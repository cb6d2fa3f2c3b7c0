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
    opnfsit varchar(1) NOT NULL DEFAULT 'A', -- "A" active, "I" inactive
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
    opnfcc integer,                         -- accounting code
    opnfccpcgcccod integer,                 -- kept as read (older accounting link)
    opnfccpcgpcgcod integer,
    opnfpcgcod integer,
    opnf_ccc_id integer,
    opnforigem varchar(1),
    opnf_vende_pra_cpf varchar(1),
    opnfcorresp integer,
    opnfpis_cst varchar(4),                 -- PIS tax situation (cstpiscofins)
    opnfpis double precision,               -- PIS rate, percent
    opnfpis_aliqvalor double precision,     -- PIS amount per unit
    opnfpis_percred double precision,       -- reduction of the PIS base, percent
    opnfcofins_cst varchar(4),
    opnfcofins double precision,
    opnfcofins_aliqvalor double precision,
    opnfcofins_percred double precision,
    opnfdispfv varchar(1),                  -- sent to the sales-force terminals
    opnfcstipi varchar(4),                  -- IPI tax situation (cst_ipi)
    opnfaliqipi double precision,           -- IPI rate, percent
    opnfipi varchar(1),                     -- the IPI data above override the product's
    opnfusaentregafutura varchar(1),        -- future-delivery operation
    opnfusaipinoicms varchar(1),            -- IPI enters the ICMS base
    opnfnaovalidanfentrada varchar(1),      -- a return is not checked against the sale invoice
    opnf_fat_auto varchar(1),               -- sales-force orders invoiced at once
    opnfobs text,                           -- observation, written apart from the row
    CONSTRAINT opnf_pkey PRIMARY KEY (opnfcod)
);

-- An operation written without a situation is active, so the lists that keep the active
-- operations ("A", or not "I") show it as billing's list does.
CREATE OR REPLACE FUNCTION f_opnf_situacao() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF coalesce(trim(NEW.opnfsit), '') = '' THEN
        NEW.opnfsit := 'A';
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER opnf_situacao BEFORE INSERT OR UPDATE OF opnfsit ON opnf
    FOR EACH ROW EXECUTE FUNCTION f_opnf_situacao();

-- Operation types (opnf.opnftopnfcod): a two-letter code and its description.
CREATE TABLE topnf (
    topnfcod varchar(2) NOT NULL,
    topnfdes varchar(60),
    CONSTRAINT topnf_pkey PRIMARY KEY (topnfcod)
);

-- Invoice print layouts; laymodelo is the fiscal model the layout prints ("55" NF-e, "65"
-- NFC-e …). Codes are typed.
CREATE TABLE lay (
    laycod integer NOT NULL,
    laydes varchar(60),
    laymodelo varchar(2),
    CONSTRAINT lay_pkey PRIMARY KEY (laycod)
);

-- Invoice number sequences: one per company and layout. elnfnum is the last number used in the
-- series elnfserie; a draw is one conditional update of the row ("f_seqnf", "f_elseqserie"),
-- which holds the row until the drawing transaction ends, so numbers are never skipped nor
-- given twice. elserie, elimp and elqinf are read by the printed layouts (series printed,
-- printer, items per form).
CREATE TABLE el (
    elempparcod integer NOT NULL,           -- company
    ellaycod integer NOT NULL,              -- layout
    elnfnum integer,                        -- last number used
    elnfserie varchar(4),                   -- series of the numbers
    elserie varchar(4),
    elimp varchar(100),
    elqinf integer,
    CONSTRAINT el_pkey PRIMARY KEY (elempparcod, ellaycod),
    CONSTRAINT el_elempparcod_fkey FOREIGN KEY (elempparcod) REFERENCES emp (empparcod),
    CONSTRAINT el_ellaycod_fkey FOREIGN KEY (ellaycod) REFERENCES lay (laycod)
);
CREATE INDEX el_ellaycod_idx ON el (ellaycod);

-- Fiscal operations per company: the options of an operation in one company and the layout
-- (so the number sequence) its invoices take there.
CREATE TABLE eol (
    eolempparcod integer NOT NULL,          -- company
    eolopnfcod integer NOT NULL,            -- fiscal operation
    eollaycod integer,                      -- layout: the company's sequence (el) it numbers from
    eol_vende_cpf varchar(1),               -- 'S' when it may be sold to persons (CPF)
    CONSTRAINT eol_pkey PRIMARY KEY (eolempparcod, eolopnfcod),
    CONSTRAINT eol_eolempparcod_fkey FOREIGN KEY (eolempparcod) REFERENCES emp (empparcod),
    CONSTRAINT eol_eolopnfcod_fkey FOREIGN KEY (eolopnfcod) REFERENCES opnf (opnfcod),
    CONSTRAINT eol_el_fkey FOREIGN KEY (eolempparcod, eollaycod) REFERENCES el (elempparcod, ellaycod)
);
CREATE INDEX eol_eolopnfcod_idx ON eol (eolopnfcod);
CREATE INDEX eol_el_idx ON eol (eolempparcod, eollaycod);

-- Invoices, outgoing and incoming, in the two vocabularies of the schema note (pairs below, kept
-- equal by f_colunas_gemeas). nfcod is the key; the four columns (company, party, number,
-- series) identify a numbered invoice, and a second unique index keeps own-issue numbers
-- (nftipoemissao 'P') unique per company, model and series. nftipoemissao ('P') and nfmodelo
-- ('55') take their default in the trigger f_nf_completar, never as a column default, so an
-- insert that writes them NULL gets them too. Keyed references whose writers send 0 for "none"
-- (loading, carrier, vehicle, driver, returned and future-sale invoices, freight retention, cost
-- centre, account, place of exit) are stored as NULL by the same trigger. An invoice under
-- entry on the other outgoing invoices screen lives as its user's work copy under the negative
-- of the user's code (nfnum 0) until it is saved; readers of issued invoices take nfcod > 0.
CREATE TABLE nf (
    nfcod serial NOT NULL,                  -- drawn from "nf_nfcod_seq"
    nfempparcod integer NOT NULL,           -- company
    nfparcod integer NOT NULL,              -- client or supplier
    nfnum integer NOT NULL DEFAULT 0,
    nfserie varchar(4) NOT NULL DEFAULT '',
    nfopnfcod integer,                      -- fiscal operation
    nfopnfesp varchar(4),                   -- the operation's species when billed
    nfespecie varchar(4),
    nfsta varchar(2),                       -- FT issued, NA entry awaiting update, SA, EX
    nfdesaghorario timestamp,               -- disaggregated into cut products (f_gerar_desagregacao)
    nftipoemissao varchar(1),               -- "P" own issue, "T" third party
    nfmodelo varchar(2),                    -- fiscal model ("55" NF-e)
    nfdtemi timestamp,                      -- issue date
    nfdemi timestamp,                       -- = nfdtemi
    nfdtsai timestamp,                      -- date the goods left
    nfdsai timestamp,                       -- = nfdtsai
    nfhrsai time,                           -- time the goods left
    nfhsai time,                            -- = nfhrsai
    nfcadhorario timestamp,                 -- entry date and time
    nfdlan timestamp,                       -- = nfcadhorario
    nfhlan varchar(8),                      -- entry time as text (from nfcadhorario when empty)
    nfcadusuparcod integer,                 -- user who entered it
    nffunparcod integer,                    -- = nfcadusuparcod
    nfaltusuparcod integer,
    nfalthorario timestamp,
    nfrcaparcod integer,                    -- sales representative
    nfrcaauxparcod integer,                 -- auxiliary representative
    nfrcaaltparcod integer,                 -- = nfrcaauxparcod
    nfsupparcod integer,                    -- the representative's supervisor
    nfpvcod integer,                        -- the sales order it bills
    nfpccod integer,                        -- the purchase order a transfer answers (pc)
    nfvl numeric(15,2),                     -- invoice total
    nfvc numeric(15,2),                     -- = nfvl
    nfvlpro numeric(15,4),                  -- goods total
    nfvp numeric(15,4),                     -- = nfvlpro
    nfbcicms numeric(15,4),                 -- ICMS base
    nfvlicms numeric(15,4),
    nfvicms numeric(15,4),                  -- = nfvlicms
    nfbcicmsst numeric(15,4),               -- ICMS-ST base
    nfbcicmssub numeric(15,4),              -- = nfbcicmsst
    nfvlicmsst numeric(15,4),
    nfvicmssub numeric(15,4),               -- = nfvlicmsst
    nfvlipi numeric(15,4),
    nfvipi numeric(15,4),                   -- = nfvlipi
    nfvlfrete numeric(15,2),                -- freight
    nfvf numeric(15,2),                     -- = nfvlfrete
    nfvlseguro numeric(15,2),               -- insurance
    nfvs numeric(15,2),                     -- = nfvlseguro
    nfvloutrasdesp numeric(15,4),           -- other expenses
    nfvodesp numeric(15,4),                 -- = nfvloutrasdesp
    nfvldesc numeric(15,4),                 -- discount
    nfvodesc numeric(15,4),                 -- = nfvldesc
    nfvlisento numeric(15,4),               -- exempt value
    nfvisento numeric(15,4),                -- = nfvlisento
    nfvloutros numeric(15,4),               -- "other" value of the ICMS book
    nfvoutros numeric(15,4),                -- = nfvloutros
    nf_vvinculado numeric(15,4),            -- linked IPI
    nfpesobruto double precision,
    nfpesob double precision,               -- = nfpesobruto
    nfpesoliq double precision,
    nfpesol double precision,               -- = nfpesoliq
    nfvol double precision,                 -- volumes
    nfnumvol integer,
    nfespecievolume varchar(60),            -- kind of volume ("CAIXA" ...), upper case
    nfnumeracaovolume varchar(60),          -- numbering of the volumes
    nfarquivoxml varchar(100),              -- name of the import declaration file it was read from
    nftipofrete varchar(1),                 -- "C" CIF, "F" FOB
    nftf varchar(1),                        -- = nftipofrete
    nfplpgcod integer,                      -- payment plan (plpg); 0: none, indexed, no key
    nfppcod integer,                        -- = nfplpgcod
    nftccod integer,                        -- collection type (tc); 0: none, indexed, no key
    nfqtdediasp integer,
    nfdevolnfcod integer,                   -- the invoice a return or complement refers to
    nfdevpar integer,                       -- its party (the older statements' way to it)
    nfdevolnum integer,                     -- its number and series
    nfdevnum integer,                       -- = nfdevolnum
    nfdevolserie varchar(4),
    nfdevserie varchar(4),                  -- = nfdevolserie
    nfvendfutnfcod integer,                 -- the future sale a delivery belongs to
    nfvendfutnum integer,
    nfvendfutserie varchar(4),
    nfmotivdevolnfcod integer,              -- return reason (tdvnf)
    nf_tdvnf_id integer,                    -- = nfmotivdevolnfcod
    nfefetusuparcod integer,                -- user who effectivated the invoice
    nfefetdt timestamp,                     -- when it was effectivated
    nfvlcreddevol numeric(15,2),            -- return credit still to be split
    nfvldevolcreditado numeric(15,2),       -- a return: what it credited on its sale
    nftranspcod integer,                    -- carrier (par); NULL: none
    nfveicod integer,                       -- vehicle (vei); NULL: none
    nfmotparcod integer,                    -- driver (mot); NULL: none
    nfmotcod integer,                       -- = nfmotparcod
    nfcarcod integer,                       -- loading (car) the invoice went on; NULL: none
    nfpvcarcod integer,                     -- = nfcarcod
    nfcarcodorig integer,                   -- original loading
    nfordcar integer,                       -- position in the loading (returns copy it)
    nfconhecfretecod integer,               -- freight bill (cfrete), NULL when none
    nfpvcarcodorig integer,                 -- = nfcarcodorig
    nf_p_form varchar(1),                   -- 'S' printed on a form
    nf_apelido varchar(80),                 -- walk-in client's nickname
    nf_cnpjcpf_ecf varchar(18),             -- consumer CNPJ/CPF of a coupon sale
    nf_numserieecf varchar(30),             -- fiscal printer serial
    nf_num_cupom integer,                   -- number of the fiscal coupon printed for it
    nf_av_codigo integer,
    nf_cg_codigo integer,
    nf_tipo_venda varchar(2),
    nf_qtde_cestas double precision,
    nf_car_ordenacao integer,               -- position of the invoice in its loading
    nf_trocacar varchar(1),                 -- 'S' once put into a loading by the loading screens
    nfconhecimento varchar(20),             -- freight bill number
    nf_numcontrato varchar(30),             -- contract number
    nf_freteret_cod integer,                -- freight ICMS retention (freteret); NULL: none
    nf_freteret_valor numeric(15,4),
    nf_freteret_icms numeric(15,4),
    nfobs text,
    nf_html_importacao text,                -- critique report of the captured supplier XML
    nfnfechave varchar(47),                 -- = the nfe row's nfechave
    nfs_ws_retorno_infprot_nprot varchar(20), -- = the nfe row's authorisation protocol
    nfs_ws_retorno_infprot_dhrecbto timestamp,
    nfs_ws_retorno_infprot_msg varchar(254),
    nfs_ws_retorno_infprot_tpamb varchar(1),
    nfs_ws_retorno_infprot_veraplic varchar(30),
    nfs_ws_retorno_infprot_digval varchar(40),
    nfs_ws_retorno_infprot_cstat varchar(4),
    nfe_texto_xml text,                     -- the issued NF-e's XML
    nf_cc_id integer,                       -- cost centre (centro_custo); NULL: none
    nf_conta_id integer,                    -- managerial account (conta); NULL: none
    nfufsigla varchar(2),                   -- place of exit abroad: state (uf); NULL: none
    nfmuncod integer,                       -- and municipality (mun); NULL: none
    nfservcod integer,                      -- service note referring to it (serv); NULL: none
    CONSTRAINT nf_pkey PRIMARY KEY (nfcod),
    CONSTRAINT nf_nfempparcod_fkey FOREIGN KEY (nfempparcod) REFERENCES emp (empparcod),
    CONSTRAINT nf_nfopnfcod_fkey FOREIGN KEY (nfopnfcod) REFERENCES opnf (opnfcod),
    CONSTRAINT nf_nfmotivdevolnfcod_fkey FOREIGN KEY (nfmotivdevolnfcod) REFERENCES tdvnf (tdvnf_id),
    CONSTRAINT nf_nftranspcod_fkey FOREIGN KEY (nftranspcod) REFERENCES par (parcod),
    CONSTRAINT nf_nfmotparcod_fkey FOREIGN KEY (nfmotparcod) REFERENCES mot (motparcod),
    CONSTRAINT nf_nfdevolnfcod_fkey FOREIGN KEY (nfdevolnfcod) REFERENCES nf (nfcod),
    CONSTRAINT nf_nfvendfutnfcod_fkey FOREIGN KEY (nfvendfutnfcod) REFERENCES nf (nfcod)
) WITH (fillfactor = 90);
-- An invoice is written again and again after its insert (status, print state, NF-e protocol,
-- contract, maintenance): its pages keep room for the new row versions, so those updates stay
-- on the page and leave the table's thirty-odd indexes alone (HOT). Packed full, every update
-- moved the row to another page and wrote every index again.

-- An excluded entry ('EX') keeps its row and frees its number: the same supplier invoice can be
-- entered again. The access key of a stored invoice is unique per company the same way.
CREATE UNIQUE INDEX nf_numero_key ON nf (nfempparcod, nfparcod, nfnum, nfserie)
    WHERE nfnum > 0 AND nfsta IS DISTINCT FROM 'EX';
CREATE UNIQUE INDEX nf_chave_acesso_key ON nf (nfempparcod, nfnfechave)
    WHERE nfnfechave <> '' AND nfsta IS DISTINCT FROM 'EX';
-- A declaration (DI) file gives the items of one import invoice of the company not voided.
CREATE UNIQUE INDEX nf_arquivoxml_key ON nf (nfempparcod, nfarquivoxml)
    WHERE nfarquivoxml <> '' AND nfsta IS DISTINCT FROM 'EX';
CREATE UNIQUE INDEX nf_numero_proprio_key ON nf (nfempparcod, nfmodelo, nfserie, nfnum)
    WHERE nftipoemissao = 'P' AND nfnum > 0;
CREATE INDEX nf_nfparcod_idx ON nf (nfparcod);
CREATE INDEX nf_nftccod_idx ON nf (nftccod);
CREATE INDEX nf_nfplpgcod_idx ON nf (nfplpgcod);
CREATE INDEX nf_nfconhecfretecod_idx ON nf (nfconhecfretecod);
CREATE INDEX nf_nfpvcod_idx ON nf (nfpvcod);
CREATE INDEX nf_nfpccod_idx ON nf (nfpccod);
CREATE INDEX nf_empresa_emissao_idx ON nf (nfempparcod, nfdtemi); -- sales of a company by period
CREATE INDEX nf_nfrcaauxparcod_idx ON nf (nfrcaauxparcod);
CREATE INDEX nf_nfsupparcod_idx ON nf (nfsupparcod);
CREATE INDEX nf_nfcadusuparcod_idx ON nf (nfcadusuparcod);
CREATE INDEX nf_nftranspcod_idx ON nf (nftranspcod);
CREATE INDEX nf_nfveicod_idx ON nf (nfveicod);
CREATE INDEX nf_nfmotparcod_idx ON nf (nfmotparcod);
CREATE INDEX nf_nfcarcod_idx ON nf (nfcarcod, nfempparcod);
CREATE INDEX nf_nfcarcodorig_idx ON nf (nfcarcodorig, nfempparcod);
CREATE INDEX nf_nfdevolnfcod_idx ON nf (nfdevolnfcod);
CREATE INDEX nf_nfvendfutnfcod_idx ON nf (nfvendfutnfcod);
CREATE INDEX nf_nf_freteret_cod_idx ON nf (nf_freteret_cod);
CREATE INDEX nf_nf_cc_id_idx ON nf (nf_cc_id);
CREATE INDEX nf_nf_conta_id_idx ON nf (nf_conta_id);
CREATE INDEX nf_nfufsigla_idx ON nf (nfufsigla);
CREATE INDEX nf_nfmuncod_idx ON nf (nfmuncod);

CREATE TRIGGER nf_colunas_gemeas BEFORE INSERT OR UPDATE ON nf
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('nf', 'nfdtemi', 'nfdemi', NULL),
    ('nf', 'nfdtsai', 'nfdsai', NULL),
    ('nf', 'nfhrsai', 'nfhsai', NULL),
    ('nf', 'nfcadhorario', 'nfdlan', 'now()'),
    ('nf', 'nfcadusuparcod', 'nffunparcod', NULL),
    ('nf', 'nfvl', 'nfvc', NULL),
    ('nf', 'nfvlpro', 'nfvp', NULL),
    ('nf', 'nfvlicms', 'nfvicms', NULL),
    ('nf', 'nfbcicmsst', 'nfbcicmssub', NULL),
    ('nf', 'nfvlicmsst', 'nfvicmssub', NULL),
    ('nf', 'nfvlipi', 'nfvipi', NULL),
    ('nf', 'nfvlfrete', 'nfvf', NULL),
    ('nf', 'nfvlseguro', 'nfvs', NULL),
    ('nf', 'nfvloutrasdesp', 'nfvodesp', NULL),
    ('nf', 'nfvldesc', 'nfvodesc', NULL),
    ('nf', 'nfvlisento', 'nfvisento', NULL),
    ('nf', 'nfvloutros', 'nfvoutros', NULL),
    ('nf', 'nfpesobruto', 'nfpesob', NULL),
    ('nf', 'nfpesoliq', 'nfpesol', NULL),
    ('nf', 'nftipofrete', 'nftf', NULL),
    ('nf', 'nfplpgcod', 'nfppcod', NULL),
    ('nf', 'nfdevolnum', 'nfdevnum', NULL),
    ('nf', 'nfdevolserie', 'nfdevserie', NULL),
    ('nf', 'nfmotivdevolnfcod', 'nf_tdvnf_id', NULL),
    ('nf', 'nfmotparcod', 'nfmotcod', NULL),
    ('nf', 'nfcarcod', 'nfpvcarcod', NULL),
    ('nf', 'nfcarcodorig', 'nfpvcarcodorig', NULL),
    ('nf', 'nfrcaauxparcod', 'nfrcaaltparcod', NULL);

-- Completes an invoice header before it is written (after the column pairs are made equal):
-- the defaults of own issue and model 55, the entry time as text, 0 as "none" in the keyed
-- references, and the returned invoice found by number, series and party when a statement
-- names it that way (nfdevnum, nfdevserie, nfdevpar) — or its party when it names its key.
CREATE OR REPLACE FUNCTION f_nf_completar() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP = 'INSERT' THEN
        NEW.nftipoemissao := coalesce(NEW.nftipoemissao, 'P');
        NEW.nfmodelo := coalesce(NEW.nfmodelo, '55');
    END IF;
    IF NEW.nfhlan IS NULL AND NEW.nfcadhorario IS NOT NULL THEN
        NEW.nfhlan := to_char(NEW.nfcadhorario, 'HH24:MI:SS');
    END IF;
    IF NEW.nftranspcod = 0 THEN NEW.nftranspcod := NULL; END IF;
    IF NEW.nfveicod = 0 THEN NEW.nfveicod := NULL; END IF;
    IF NEW.nfmotparcod = 0 THEN NEW.nfmotparcod := NULL; NEW.nfmotcod := NULL; END IF;
    IF NEW.nfcarcod = 0 THEN NEW.nfcarcod := NULL; NEW.nfpvcarcod := NULL; END IF;
    IF NEW.nfcarcodorig = 0 THEN NEW.nfcarcodorig := NULL; NEW.nfpvcarcodorig := NULL; END IF;
    IF NEW.nfdevolnfcod = 0 THEN NEW.nfdevolnfcod := NULL; END IF;
    IF NEW.nfvendfutnfcod = 0 THEN NEW.nfvendfutnfcod := NULL; END IF;
    IF NEW.nf_freteret_cod = 0 THEN NEW.nf_freteret_cod := NULL; END IF;
    IF NEW.nf_cc_id = 0 THEN NEW.nf_cc_id := NULL; END IF;
    IF NEW.nf_conta_id = 0 THEN NEW.nf_conta_id := NULL; END IF;
    IF NEW.nfconhecfretecod = 0 THEN NEW.nfconhecfretecod := NULL; END IF;
    IF NEW.nfmuncod = 0 THEN NEW.nfmuncod := NULL; END IF;
    IF NEW.nfufsigla = '' THEN NEW.nfufsigla := NULL; END IF;
    IF NEW.nfdevolnfcod IS NULL AND coalesce(NEW.nfdevolnum, 0) > 0 THEN
        SELECT d.nfcod INTO NEW.nfdevolnfcod FROM nf d
        WHERE d.nfempparcod = NEW.nfempparcod AND d.nfparcod = coalesce(NEW.nfdevpar, NEW.nfparcod)
          AND d.nfnum = NEW.nfdevolnum AND d.nfnum > 0
          AND d.nfserie = coalesce(NEW.nfdevolserie, '')
        ORDER BY d.nfcod DESC LIMIT 1;
    END IF;
    IF NEW.nfdevolnfcod IS NOT NULL AND NEW.nfdevpar IS NULL THEN
        SELECT d.nfparcod INTO NEW.nfdevpar FROM nf d WHERE d.nfcod = NEW.nfdevolnfcod;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER nf_completar BEFORE INSERT OR UPDATE ON nf
    FOR EACH ROW EXECUTE FUNCTION f_nf_completar();

-- After an invoice is written: renumbering a numbered invoice reaches its state history (the
-- copies its children carry follow by their keys' ON UPDATE CASCADE, 99_foreign_keys.sql);
-- the NF-e key and the authorisation protocol written under the header's names reach its nfe
-- row.
CREATE OR REPLACE FUNCTION f_nf_propagar() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    protocolo boolean;
BEGIN
    IF TG_OP = 'UPDATE' AND OLD.nfnum > 0
       AND (NEW.nfempparcod, NEW.nfparcod, NEW.nfnum, NEW.nfserie)
           IS DISTINCT FROM (OLD.nfempparcod, OLD.nfparcod, OLD.nfnum, OLD.nfserie) THEN
        UPDATE nfs SET nfsnfempparcod = NEW.nfempparcod, nfsnfparcod = NEW.nfparcod,
                       nfsnfnum = NEW.nfnum, nfsnfserie = NEW.nfserie
        WHERE nfsnfempparcod = OLD.nfempparcod AND nfsnfparcod = OLD.nfparcod
          AND nfsnfnum = OLD.nfnum AND nfsnfserie = OLD.nfserie;
    END IF;
    IF TG_OP = 'INSERT' THEN
        protocolo := coalesce(NEW.nfnfechave, NEW.nfs_ws_retorno_infprot_nprot,
                              NEW.nfs_ws_retorno_infprot_dhrecbto::text,
                              NEW.nfs_ws_retorno_infprot_msg, NEW.nfs_ws_retorno_infprot_tpamb,
                              NEW.nfs_ws_retorno_infprot_veraplic,
                              NEW.nfs_ws_retorno_infprot_digval,
                              NEW.nfs_ws_retorno_infprot_cstat) IS NOT NULL;
    ELSE
        protocolo := (NEW.nfnfechave, NEW.nfs_ws_retorno_infprot_nprot,
                      NEW.nfs_ws_retorno_infprot_dhrecbto, NEW.nfs_ws_retorno_infprot_msg,
                      NEW.nfs_ws_retorno_infprot_tpamb, NEW.nfs_ws_retorno_infprot_veraplic,
                      NEW.nfs_ws_retorno_infprot_digval, NEW.nfs_ws_retorno_infprot_cstat)
                     IS DISTINCT FROM
                     (OLD.nfnfechave, OLD.nfs_ws_retorno_infprot_nprot,
                      OLD.nfs_ws_retorno_infprot_dhrecbto, OLD.nfs_ws_retorno_infprot_msg,
                      OLD.nfs_ws_retorno_infprot_tpamb, OLD.nfs_ws_retorno_infprot_veraplic,
                      OLD.nfs_ws_retorno_infprot_digval, OLD.nfs_ws_retorno_infprot_cstat);
    END IF;
    IF protocolo THEN
        INSERT INTO nfe (nfenfcod, nfechave, nfe_infprot_nprot, nfe_infprot_dhrecbto,
                         nfe_infprot_msg, nfe_infprot_tpamb, nfe_infprot_veraplic,
                         nfe_infprot_digval, nfe_infprot_cstat)
        VALUES (NEW.nfcod, NEW.nfnfechave, NEW.nfs_ws_retorno_infprot_nprot,
                NEW.nfs_ws_retorno_infprot_dhrecbto, NEW.nfs_ws_retorno_infprot_msg,
                NEW.nfs_ws_retorno_infprot_tpamb, NEW.nfs_ws_retorno_infprot_veraplic,
                NEW.nfs_ws_retorno_infprot_digval, NEW.nfs_ws_retorno_infprot_cstat)
        ON CONFLICT (nfenfcod) DO UPDATE SET
            nfechave = EXCLUDED.nfechave, nfe_infprot_nprot = EXCLUDED.nfe_infprot_nprot,
            nfe_infprot_dhrecbto = EXCLUDED.nfe_infprot_dhrecbto,
            nfe_infprot_msg = EXCLUDED.nfe_infprot_msg,
            nfe_infprot_tpamb = EXCLUDED.nfe_infprot_tpamb,
            nfe_infprot_veraplic = EXCLUDED.nfe_infprot_veraplic,
            nfe_infprot_digval = EXCLUDED.nfe_infprot_digval,
            nfe_infprot_cstat = EXCLUDED.nfe_infprot_cstat
        WHERE (nfe.nfechave, nfe.nfe_infprot_nprot, nfe.nfe_infprot_dhrecbto, nfe.nfe_infprot_msg,
               nfe.nfe_infprot_tpamb, nfe.nfe_infprot_veraplic, nfe.nfe_infprot_digval,
               nfe.nfe_infprot_cstat) IS DISTINCT FROM
              (EXCLUDED.nfechave, EXCLUDED.nfe_infprot_nprot, EXCLUDED.nfe_infprot_dhrecbto,
               EXCLUDED.nfe_infprot_msg, EXCLUDED.nfe_infprot_tpamb,
               EXCLUDED.nfe_infprot_veraplic, EXCLUDED.nfe_infprot_digval,
               EXCLUDED.nfe_infprot_cstat);
    END IF;
    RETURN NULL;
END;
$$;

CREATE TRIGGER nf_propagar AFTER INSERT OR UPDATE ON nf
    FOR EACH ROW EXECUTE FUNCTION f_nf_propagar();

-- The electronic form of an invoice: its access key ("NFe" + the 44 digits as the issuing
-- program stores it, or the 44 digits of a captured one) and the protocols of the tax
-- authority. nfenfcod is the invoice; the four key columns are copies (also under the header's
-- names nfempparcod … nfserie), filled from the invoice on insert; their key follows the
-- invoice's numbering.
CREATE TABLE nfe (
    nfenfcod integer NOT NULL,
    nfenfempparcod integer,
    nfempparcod integer,                    -- = nfenfempparcod
    nfenfparcod integer,
    nfparcod integer,                       -- = nfenfparcod
    nfenfnum integer,
    nfnum integer,                          -- = nfenfnum
    nfenfserie varchar(4),
    nfserie varchar(4),                     -- = nfenfserie
    nfechave varchar(47),                   -- access key
    nfe_xml_id varchar(47),
    nfechave_dpec varchar(47),
    nfe_xml_id_dpec varchar(47),
    nfechave_fsda varchar(47),
    nfe_xml_id_fsda varchar(47),
    nfe_infprot_nprot varchar(20),          -- authorisation protocol
    nfe_infprot_dhrecbto timestamp,
    nfe_infprot_msg varchar(254),
    nfe_infprot_recibo varchar(20),
    nfe_infprot_id varchar(30),
    nfe_infprot_tpamb varchar(1),
    nfe_infprot_veraplic varchar(30),
    nfe_infprot_digval varchar(40),
    nfe_infprot_cstat varchar(4),
    nfe_infcanc_nprot varchar(20),          -- cancellation protocol
    nfe_infcanc_dhrecbto timestamp,
    nfe_infcanc_msg varchar(254),
    nfe_infinut_nprot varchar(20),          -- number-voiding protocol
    nfe_infinut_dhrecbto timestamp,
    nfe_infinut_msg varchar(254),
    nfe_infdeneg_nprot varchar(20),         -- denial protocol
    nfe_infdeneg_dhrecbto timestamp,
    nfe_infdeneg_msg varchar(254),
    nfe_dpec_veraplic varchar(30),
    nfe_dpec_xmotivo varchar(254),
    nfe_dpec_nregdpec varchar(30),
    nfe_dpec_id varchar(47),
    nfe_dpec_xml_procdpec text,
    nfe_danfe varchar(1),                   -- 'S' once the DANFE was printed
    nfe_html_importacao text,               -- log of the supplier XML capture
    nfecadhorario timestamp,
    nfecadusuparcod integer,
    nfealtusuparcod integer,                -- last alteration by and at
    nfealthorario timestamp,
    nfecancusuparcod integer,               -- user who sent the cancellation (par)
    nfecancdthorario timestamp,             -- when the cancellation was sent
    nfecancmotivo varchar(254),             -- its reason
    nfesituacao varchar(20),                -- AUTORIZADO, REJEITADO, DENEGADO, CANCELADO, INUTILIZADO
    CONSTRAINT nfe_pkey PRIMARY KEY (nfenfcod),
    CONSTRAINT nfe_nfecancusuparcod_fkey FOREIGN KEY (nfecancusuparcod) REFERENCES par (parcod),
    CONSTRAINT nfe_nfenfcod_fkey FOREIGN KEY (nfenfcod) REFERENCES nf (nfcod) ON DELETE CASCADE
);
CREATE INDEX nfe_nfechave_idx ON nfe (nfechave);
CREATE INDEX nfe_nfecancusuparcod_idx ON nfe (nfecancusuparcod);

CREATE TRIGGER nfe_colunas_gemeas BEFORE INSERT OR UPDATE ON nfe
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('nfe', 'nfenfempparcod', 'nfempparcod', NULL),
    ('nfe', 'nfenfparcod', 'nfparcod', NULL),
    ('nfe', 'nfenfnum', 'nfnum', NULL),
    ('nfe', 'nfenfserie', 'nfserie', NULL);

-- A child row (NF-e row, other expenses) names its invoice by key or by the four key columns:
-- the other set is filled from the invoice (an insert naming neither, or an invoice that does
-- not exist, is refused). Arguments: the child's key column and its four copies, then any
-- second names of those copies (set too, since the pairs were made equal before).
CREATE OR REPLACE FUNCTION f_nf_chave_filha() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    r jsonb := to_jsonb(NEW);
    n nf%ROWTYPE;
    valores jsonb;
BEGIN
    n := f_nf_da_chave((r ->> TG_ARGV[0])::integer, (r ->> TG_ARGV[1])::integer,
                       (r ->> TG_ARGV[2])::integer, (r ->> TG_ARGV[3])::integer,
                       r ->> TG_ARGV[4]);
    valores := jsonb_build_array(n.nfcod, n.nfempparcod, n.nfparcod, n.nfnum, n.nfserie);
    FOR k IN 0 .. TG_NARGS - 1 LOOP
        r := r || jsonb_build_object(TG_ARGV[k], valores -> (CASE WHEN k = 0 THEN 0 ELSE (k - 1) % 4 + 1 END));
    END LOOP;
    NEW := jsonb_populate_record(NEW, r);
    RETURN NEW;
END;
$$;

CREATE TRIGGER nfe_completar BEFORE INSERT ON nfe
    FOR EACH ROW EXECUTE FUNCTION f_nf_chave_filha('nfenfcod', 'nfenfempparcod', 'nfenfparcod',
                                                   'nfenfnum', 'nfenfserie', 'nfempparcod',
                                                   'nfparcod', 'nfnum', 'nfserie');

-- The NF-e key and authorisation protocol also live on the header under the names of the
-- goods-receipt statements (nfnfechave, nfs_ws_retorno_infprot_*): a change here reaches them.
CREATE OR REPLACE FUNCTION f_nfe_propagar() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE nf SET nfnfechave = NEW.nfechave,
                  nfs_ws_retorno_infprot_nprot = NEW.nfe_infprot_nprot,
                  nfs_ws_retorno_infprot_dhrecbto = NEW.nfe_infprot_dhrecbto,
                  nfs_ws_retorno_infprot_msg = NEW.nfe_infprot_msg,
                  nfs_ws_retorno_infprot_tpamb = NEW.nfe_infprot_tpamb,
                  nfs_ws_retorno_infprot_veraplic = NEW.nfe_infprot_veraplic,
                  nfs_ws_retorno_infprot_digval = NEW.nfe_infprot_digval,
                  nfs_ws_retorno_infprot_cstat = NEW.nfe_infprot_cstat
    WHERE nfcod = NEW.nfenfcod
      AND (nfnfechave, nfs_ws_retorno_infprot_nprot, nfs_ws_retorno_infprot_dhrecbto,
           nfs_ws_retorno_infprot_msg, nfs_ws_retorno_infprot_tpamb,
           nfs_ws_retorno_infprot_veraplic, nfs_ws_retorno_infprot_digval,
           nfs_ws_retorno_infprot_cstat) IS DISTINCT FROM
          (NEW.nfechave, NEW.nfe_infprot_nprot, NEW.nfe_infprot_dhrecbto, NEW.nfe_infprot_msg,
           NEW.nfe_infprot_tpamb, NEW.nfe_infprot_veraplic, NEW.nfe_infprot_digval,
           NEW.nfe_infprot_cstat);
    RETURN NULL;
END;
$$;

CREATE TRIGGER nfe_propagar AFTER INSERT OR UPDATE OF nfechave, nfe_infprot_nprot,
    nfe_infprot_dhrecbto, nfe_infprot_msg, nfe_infprot_tpamb, nfe_infprot_veraplic,
    nfe_infprot_digval, nfe_infprot_cstat ON nfe
    FOR EACH ROW EXECUTE FUNCTION f_nfe_propagar();

-- Invoice items, one row per line (nfiseq inside the invoice), in both vocabularies (pairs
-- below). The older statements name a line by the invoice's four key columns, product and
-- packaging: f_nfi_completar finds the invoice and the next sequence for them.
-- nfivv is the line's gross (list) unit value of those statements, not the sold unit value
-- nfivlunit: the two stay apart (f_atualizar_nfidet derives what one side leaves empty).
-- nfipuve*/nfipqtde are the product's main packaging in the newer statements and the line's
-- own packaging in the older ones: on a line of a sale invoice (nfiuvenf 'P') they are the same
-- packaging, filled by the trigger from whichever side the statement wrote.
CREATE TABLE nfi (
    nfinfcod integer NOT NULL,              -- invoice
    nfiseq integer NOT NULL,
    nfinfempparcod integer,                 -- the invoice's four key columns (copies)
    nfinfparcod integer,
    nfinfnum integer,
    nfinfserie varchar(4),
    nfiprocod integer NOT NULL,             -- product
    nfipprocod integer,                     -- = nfiprocod
    nfiuvecod integer,                      -- packaging of the line
    nfipuvessegcod integer,                 -- = nfiuvecod
    nfiuvedes varchar(60),                  -- packaging description, unit and units
    nfiuveun varchar(10),
    nfiuvemult double precision,            -- units per packaging of the line
    nfiuvenf varchar(1),                    -- 'P' sold in the main packaging
    nfipuvecod integer,                     -- the main packaging (see above)
    nfipuvedes varchar(60),
    nfipuveun varchar(10),
    nfipuvemult double precision,
    nfipqtde double precision,              -- quantity in the main packaging
    nfiqtde double precision,               -- quantity, in the line's packaging
    nfippcod integer,                       -- sales order of the line; 0: none, indexed, no key
    nfiforparcod integer,                   -- the product's supplier; 0: none, indexed, no key
    nficfopcod integer,                     -- CFOP (cfop)
    nfigtcfopcod integer,                   -- = nficfopcod
    nficstcod varchar(4),                   -- ICMS CST
    nfigtcst varchar(4),                    -- = nficstcod
    nficsosncod varchar(4),                 -- CSOSN
    nfigtcsosncod varchar(4),               -- = nficsosncod
    nfigtcod integer,                       -- tax group; 0: none, indexed, no key
    nfigtmens varchar(254),                 -- the tax group's message
    nfivl numeric(15,4),                    -- goods value of the line
    nfivt numeric(15,4),                    -- = nfivl
    nfivltabunit numeric(15,4),             -- list unit price
    nfivlunit numeric(15,4),                -- sold unit price
    nfipvlunit numeric(15,4),               -- the same per unit of the base packaging (transfers)
    nfipvltabunit numeric(15,4),
    nfivv numeric(15,4),                    -- gross unit value (older statements)
    nfivltab numeric(15,4),                 -- list value
    nfivtab numeric(15,4),                  -- = nfivltab
    nfivlvensug numeric(15,4),              -- suggested sale price
    nfivvsug numeric(15,4),                 -- = nfivlvensug
    nfibasedebcred numeric(15,4),           -- unit base of the representative's debit/credit
    nfivlfrete numeric(15,4),
    nfi_frete numeric(15,4),                -- = nfivlfrete
    nfivlseguro numeric(15,4),
    nfi_seguro numeric(15,4),               -- = nfivlseguro
    nfivldesc numeric(15,4),
    nfivdesc numeric(15,4),                 -- = nfivldesc
    nfivldesprat numeric(15,4),             -- expenses apportioned
    nfivdesprat numeric(15,4),              -- = nfivldesprat
    nfivldespnrat numeric(15,4),            -- expenses not apportioned
    nfivdespnrat numeric(15,4),             -- = nfivldespnrat
    nfivloutrasdesp numeric(15,4),
    nfivodesp numeric(15,4),                -- = nfivloutrasdesp
    nfimodbcicms integer,                   -- ICMS base mode
    nfibcicms numeric(15,4),                -- ICMS base
    nfivbcicms numeric(15,4),               -- = nfibcicms
    nfialiqicms double precision,
    nfivlicms numeric(15,4),
    nfipercredbcicms double precision,      -- ICMS base reduction
    nfigtpercrbcicms double precision,      -- = nfipercredbcicms
    nfivlpautaicms numeric(15,4),           -- ICMS guideline value (pauta)
    nfigtpauta numeric(15,4),               -- the tax group's pauta when billed
    nfivlisento numeric(15,4),
    nfivisento numeric(15,4),               -- = nfivlisento
    nfivloutros numeric(15,4),
    nfivoutros numeric(15,4),               -- = nfivloutros
    nfivlicmsefet numeric(15,4),            -- effective (tax-benefit) ICMS
    nfibcicmsefet numeric(15,4),            -- its base
    nfimodbcicmsret integer,                -- ICMS-ST base mode
    nfibcicmsst numeric(15,4),              -- ICMS-ST base
    nfivbcicmsret numeric(15,4),            -- = nfibcicmsst
    nfialiqicmsst double precision,
    nfivlicmsst numeric(15,4),
    nfivret numeric(15,4),                  -- = nfivlicmsst
    nfipercredbcicmsst double precision,    -- ICMS-ST base reduction
    nfidifalpercicmsdest double precision,  -- DIFAL: ICMS rate of the destination state
    nfidifalvlicmsdest numeric(15,4),       -- DIFAL: ICMS due to the destination state
    nfialiqiva double precision,            -- MVA of the ST of the item
    nfifcpaliqicms double precision,        -- poverty fund (FCP) rates of ICMS and ICMS-ST
    nfifcpaliqicmsst double precision,
    nfibcfcp numeric(15,4),                 -- FCP base and value
    nfifcpvlqicms numeric(15,4),
    nfibcfcpst numeric(15,4),               -- FCP-ST base and value
    nfifcpvlqicmsst numeric(15,4),
    nfiibsaliqmun double precision,         -- IBS (municipal and state) and CBS of the item
    nfiibspercredmun double precision,
    nfiibsvlmun numeric(15,4),
    nfiibsbcmun numeric(15,4),
    nfiibsaliquf double precision,
    nfiibspercreduf double precision,
    nfiibsvluf numeric(15,4),
    nfiibsbcuf numeric(15,4),
    nficbsaliq double precision,
    nficbspercred double precision,
    nficbsvl numeric(15,4),
    nficbsbc numeric(15,4),
    nficlasstribcod varchar(10),            -- tax classification of IBS/CBS
    nfigtpercrbcicmsret double precision,   -- = nfipercredbcicmsst
    nfivlpautaicmsst numeric(15,4),
    nfigtpautaret numeric(15,4),
    nfigtaliqiva double precision,          -- MVA of the tax group when billed
    nfigtaliqicmsret double precision,      -- ST rate of the tax group when billed
    nfigtmodbcicmsret integer,              -- ST base mode of the tax group when billed
    nfipercbonpr double precision,          -- bonus percentages of the order line
    nfipercbonfi double precision,
    nfivdescrat numeric(15,4),              -- apportioned / not apportioned discount
    nfivdescnrat numeric(15,4),
    nfivendor numeric(15,4),                -- vendor value
    nfi_lote varchar(254),                  -- lot text of the line
    nfivlcredicmssn numeric(15,4),          -- Simples Nacional credit
    nfivcredicmssn numeric(15,4),           -- = nfivlcredicmssn
    nfialiqcredsn double precision,
    nfipcredsn double precision,            -- = nfialiqcredsn
    nficstipicod varchar(4),                -- IPI CST
    nfiipi_cst varchar(4),
    nfialiqipi double precision,
    nfipercipi double precision,            -- = nfialiqipi
    nfivlpautaipi numeric(15,4),
    nfivlipi numeric(15,4),
    nfivipi numeric(15,4),                  -- = nfivlipi
    nfi_vvinculado numeric(15,4),           -- linked IPI
    nficstpiscofinscod varchar(4),          -- PIS/COFINS CST
    nfipis_cst varchar(4),                  -- = nficstpiscofinscod
    nficofins_cst varchar(4),
    nfialiqpis double precision,
    nfipis double precision,                -- = nfialiqpis
    nfipis_aliqvalor numeric(15,4),
    nfipis_percred double precision,
    nfibcpis numeric(15,4),
    nfibcqtpis numeric(15,4),               -- PIS base in quantity (the rate per unit: pauta)
    nfivlpautapis numeric(15,4),
    nfivlpis numeric(15,4),
    nfialiqcofins double precision,
    nficofins double precision,             -- = nfialiqcofins
    nficofins_aliqvalor numeric(15,4),
    nficofins_percred double precision,
    nfibccofins numeric(15,4),
    nfibcqtcofins numeric(15,4),            -- COFINS base in quantity
    nfivlpautacofins numeric(15,4),
    nfivlcofins numeric(15,4),
    nficcsa varchar(10),
    nfialiqtare double precision,           -- TARE rate (Federal District)
    nfi_tp_perc_cred_extra double precision,
    nfiitem integer,                        -- the product's item class
    nficustoreal numeric(15,4),             -- entry (real) cost
    nficre numeric(15,4),                   -- = nficustoreal
    nficustocompra numeric(15,4),
    nfivlfreteconhecfrete numeric(15,6),    -- the line's share of its freight bill
    nfivloutrasdespforn numeric(15,4),
    nfibcipi numeric(15,4),                 -- IPI base
    nfiimpdecimportnum varchar(20),         -- import declaration (DI): number, registration date
    nfiimpdecimportdt timestamp,
    nfiimpnumadicao integer,                -- and the addition of the DI the line belongs to
    nfiimpcodexportador varchar(60),        -- exporter
    nfiimpufdesembaraco varchar(2),         -- customs clearance: state, place and date
    nfiimplocaldesembaraco varchar(40),
    nfiimpdtdesembaraco timestamp,
    nfiimpbcii numeric(15,4),               -- import tax (II): base, rate, value
    nfiimpaliqii double precision,
    nfiimpvlii numeric(15,4),
    nfiimpvlsiscomex numeric(15,4),         -- the line's share of the Siscomex fee
    nfiaprovcredicms varchar(1),            -- 'S': the ICMS credit lowers the cost
    nfiaprovcredpiscofins varchar(1),
    nfiaprovcredipi varchar(1),
    nfivlfretecusto numeric(15,4),          -- cost components of an entry line: freight, IPI,
    nfivlipicusto numeric(15,4),            -- ICMS-ST, other expenses and the supplier's other
    nfivlicmsstcusto numeric(15,4),         -- expenses that went into its cost
    nfivloutrasdespcusto numeric(15,4),
    nfivloutrasdespforncusto numeric(15,4),
    nfialiqicmsentr double precision,       -- ICMS, ICMS-ST and MVA rates the entry was taxed at
    nfialiqicmsstentr double precision,
    nfiivaentr double precision,
    nfialiqicmsefet double precision,       -- effective (tax-benefit) ICMS rate
    nfiqtdedevolpend double precision,      -- returned quantity going to damaged stock
    nfiqtdedevolreprocesso double precision, -- returned quantity going to reprocessing
    nfi_qtde_bon double precision,
    nfi_val_vendido numeric(15,4),
    nfi_cesta_id integer,
    nficecod integer,                       -- commission snapshot of the order line
    nfipcrcecrcod integer,
    nfipcrceperccom double precision,
    nfipcrcepercdesc double precision,
    nfipcrcepercded double precision,
    nfipcrcepercinter double precision,
    nfipcrcepercmin double precision,
    nfipcrcecarencia integer,
    nfipaltcrcecrcod integer,
    nfipaltcrceperccom double precision,
    nfipaltcrcepercdesc double precision,
    nfipaltcrcepercded double precision,
    nfipaltcrcepercinter double precision,
    nfipaltcrcepercmin double precision,
    nfipaltcrcecarencia integer,
    nfipcrtcperccom double precision,
    nfipcrtcpercdesc double precision,
    nfipcrtcpercded double precision,
    nfi_lpclp_perc_com double precision,
    nfipvcfi numeric(15,4),                 -- cost components of the order line
    nfipvcme numeric(15,4),
    nfipvcmf numeric(15,4),
    nfipvccb numeric(15,4),
    nfi_orig_uvessegcod integer,            -- the order line before a packaging conversion
    nfi_orig_uveun varchar(2),
    nfi_orig_uvemult double precision,
    nfi_orig_qtde double precision,
    nfi_orig_qtdeate double precision,
    nfi_orig_qtdeatecar double precision,
    nfi_orig_vv numeric(15,4),
    nfi_orig_vvate numeric(15,4),
    nfiinfadprod text,
    nficbenef varchar(20),                  -- tax benefit code (cBenef) of the tax group
    nficadusuparcod integer,
    nficadhorario timestamp,
    nfialtusuparcod integer,
    nfialthorario timestamp,
    CONSTRAINT nfi_pkey PRIMARY KEY (nfinfcod, nfiseq),
    CONSTRAINT nfi_nfinfcod_fkey FOREIGN KEY (nfinfcod) REFERENCES nf (nfcod) ON DELETE CASCADE,
    CONSTRAINT nfi_nfiprocod_fkey FOREIGN KEY (nfiprocod) REFERENCES pro (procod),
    CONSTRAINT nfi_nfiuvecod_fkey FOREIGN KEY (nfiuvecod) REFERENCES uve_base (uvecod),
    CONSTRAINT nfi_nfipuvecod_fkey FOREIGN KEY (nfipuvecod) REFERENCES uve_base (uvecod),
    CONSTRAINT nfi_nficfopcod_fkey FOREIGN KEY (nficfopcod) REFERENCES cfop (cfopcod)
);
-- A product's items by entry time (the goal indicators' product base looks for recent sales).
CREATE INDEX nfi_nfiprocod_idx ON nfi (nfiprocod, nficadhorario);
CREATE INDEX nfi_nfiuvecod_idx ON nfi (nfiuvecod);
CREATE INDEX nfi_nfipuvecod_idx ON nfi (nfipuvecod);
CREATE INDEX nfi_nfippcod_idx ON nfi (nfippcod);
CREATE INDEX nfi_nfiforparcod_idx ON nfi (nfiforparcod);
CREATE INDEX nfi_nfigtcod_idx ON nfi (nfigtcod);
CREATE INDEX nfi_nficfopcod_idx ON nfi (nficfopcod);
CREATE INDEX nfi_numero_idx ON nfi (nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie);

CREATE TRIGGER nfi_colunas_gemeas BEFORE INSERT OR UPDATE ON nfi
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('nfi', 'nfiprocod', 'nfipprocod', NULL),
    ('nfi', 'nfiuvecod', 'nfipuvessegcod', NULL),
    ('nfi', 'nfivl', 'nfivt', NULL),
    ('nfi', 'nfivltab', 'nfivtab', NULL),
    ('nfi', 'nficfopcod', 'nfigtcfopcod', NULL),
    ('nfi', 'nficstcod', 'nfigtcst', NULL),
    ('nfi', 'nficsosncod', 'nfigtcsosncod', NULL),
    ('nfi', 'nfibcicms', 'nfivbcicms', NULL),
    ('nfi', 'nfibcicmsst', 'nfivbcicmsret', NULL),
    ('nfi', 'nfivlicmsst', 'nfivret', NULL),
    ('nfi', 'nfivlipi', 'nfivipi', NULL),
    ('nfi', 'nfialiqipi', 'nfipercipi', NULL),
    ('nfi', 'nfivlisento', 'nfivisento', NULL),
    ('nfi', 'nfivloutros', 'nfivoutros', NULL),
    ('nfi', 'nfivldesc', 'nfivdesc', NULL),
    ('nfi', 'nfivldesprat', 'nfivdesprat', NULL),
    ('nfi', 'nfivldespnrat', 'nfivdespnrat', NULL),
    ('nfi', 'nfivloutrasdesp', 'nfivodesp', NULL),
    ('nfi', 'nfivlfrete', 'nfi_frete', NULL),
    ('nfi', 'nfivlseguro', 'nfi_seguro', NULL),
    ('nfi', 'nfivlvensug', 'nfivvsug', NULL),
    ('nfi', 'nficustoreal', 'nficre', NULL),
    ('nfi', 'nfialiqpis', 'nfipis', NULL),
    ('nfi', 'nfialiqcofins', 'nficofins', NULL),
    ('nfi', 'nfipercredbcicms', 'nfigtpercrbcicms', NULL),
    ('nfi', 'nfipercredbcicmsst', 'nfigtpercrbcicmsret', NULL),
    ('nfi', 'nfivlcredicmssn', 'nfivcredicmssn', NULL),
    ('nfi', 'nfialiqcredsn', 'nfipcredsn', NULL),
    ('nfi', 'nficstpiscofinscod', 'nfipis_cst', NULL);

-- The invoice a row names by its key, or by the four key columns (number above 0); refuses
-- with "Nota fiscal não encontrada: " and what was given when none is found.
--
-- This function and the item and lot triggers below read rows of one invoice by its key, from
-- plans a session keeps: "enable_seqscan = off" keeps those plans on the keys' indexes whatever
-- the size of the table when the session planned them. A plan made while the table was empty
-- or small (a new installation, the first invoice of a session) would otherwise be a
-- sequential scan, kept for the whole session; inside one long transaction (a run that
-- invoices a thousand orders) no analyze replaces it, and every item written reads all the
-- items written before.
CREATE OR REPLACE FUNCTION f_nf_da_chave(p_nfcod integer, p_empresa integer DEFAULT NULL,
                                         p_parceiro integer DEFAULT NULL,
                                         p_numero integer DEFAULT NULL,
                                         p_serie text DEFAULT NULL)
RETURNS nf
LANGUAGE plpgsql STABLE
SET enable_seqscan = off
AS $$
DECLARE
    n nf%ROWTYPE;
BEGIN
    IF p_nfcod IS NOT NULL THEN
        SELECT * INTO n FROM nf WHERE nfcod = p_nfcod;
    ELSIF coalesce(p_numero, 0) > 0 THEN
        -- the index predicate written out: the cached plan then reads the partial unique index
        SELECT * INTO n FROM nf
        WHERE nfempparcod = p_empresa AND nfparcod = p_parceiro AND nfnum = p_numero
          AND nfnum > 0 AND nfsta IS DISTINCT FROM 'EX' AND nfserie = coalesce(p_serie, '');
    END IF;
    IF n.nfcod IS NULL THEN
        RAISE EXCEPTION 'Nota fiscal não encontrada: %.',
            CASE WHEN p_nfcod IS NOT NULL THEN p_nfcod::text
                 ELSE format('empresa %s, parceiro %s, número %s, série %s',
                             coalesce(p_empresa::text, '-'), coalesce(p_parceiro::text, '-'),
                             coalesce(p_numero::text, '-'), coalesce(p_serie, '-')) END
            USING ERRCODE = 'no_data_found';
    END IF;
    RETURN n;
END;
$$;

-- Completes an item before it is written: the invoice key and the next sequence for a line
-- written under the four key columns, the four columns for a line written under the key; on a
-- line that names no main packaging, the main-packaging columns are the line's own (and the
-- line's own are taken from them when the statement gave only those), marked 'P'.
CREATE OR REPLACE FUNCTION f_nfi_completar() RETURNS trigger
LANGUAGE plpgsql
SET enable_seqscan = off -- the next sequence read by the invoice's key (see f_nf_da_chave)
AS $$
DECLARE
    n nf%ROWTYPE;
BEGIN
    n := f_nf_da_chave(NEW.nfinfcod, NEW.nfinfempparcod, NEW.nfinfparcod, NEW.nfinfnum,
                       NEW.nfinfserie);
    NEW.nfinfcod := n.nfcod;
    NEW.nfinfempparcod := n.nfempparcod;
    NEW.nfinfparcod := n.nfparcod;
    NEW.nfinfnum := n.nfnum;
    NEW.nfinfserie := n.nfserie;
    IF NEW.nfiseq IS NULL THEN
        SELECT coalesce(max(nfiseq), 0) + 1 INTO NEW.nfiseq FROM nfi WHERE nfinfcod = n.nfcod;
    END IF;
    IF NEW.nfiuvenf IS NULL AND NEW.nfipuvecod IS NULL AND NEW.nfipqtde IS NULL THEN
        NEW.nfiuvemult := coalesce(NEW.nfiuvemult, NEW.nfipuvemult);
        NEW.nfiuveun := coalesce(NEW.nfiuveun, NEW.nfipuveun);
        NEW.nfipuvecod := NEW.nfiuvecod;
        NEW.nfipuvemult := coalesce(NEW.nfipuvemult, NEW.nfiuvemult);
        NEW.nfipuveun := coalesce(NEW.nfipuveun, NEW.nfiuveun);
        NEW.nfipuvedes := coalesce(NEW.nfipuvedes, NEW.nfiuvedes);
        NEW.nfipqtde := NEW.nfiqtde;
        NEW.nfiuvenf := 'P';
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER nfi_completar BEFORE INSERT ON nfi
    FOR EACH ROW EXECUTE FUNCTION f_nfi_completar();

-- Lots of an invoice line, in both vocabularies (pairs below). The older statements name the
-- line by the invoice's four key columns and the product (no sequence) and copy the lot's
-- number and expiry into the row; f_nfilote_completar finds the invoice, the line (the
-- product's first line, on that packaging when given, whose lots do not yet cover its base
-- quantity) and those copies.
CREATE TABLE nfilote (
    nfilotenfcod integer NOT NULL,          -- invoice
    nfilotenfiseq integer NOT NULL,         -- line
    nfilotelotecod integer NOT NULL,        -- lot
    nfiltid integer,                        -- = nfilotelotecod
    nfilotenfempparcod integer,             -- the invoice's four key columns (copies)
    nfiltnfempparcod integer,               -- = nfilotenfempparcod
    nfilotenfparcod integer,
    nfiltnfparcod integer,                  -- = nfilotenfparcod
    nfilotenfnum integer,
    nfiltnfnum integer,                     -- = nfilotenfnum
    nfilotenfserie varchar(4),
    nfiltnfserie varchar(4),                -- = nfilotenfserie
    nfiloteprocod integer,                  -- product
    nfiltprocod integer,                    -- = nfiloteprocod
    nfiloteuvecod integer,                  -- packaging
    nfiltuvessegcod integer,                -- = nfiloteuvecod
    nfiloteuvedes varchar(60),
    nfiloteuveun varchar(2),
    nfiloteuvemult double precision,        -- units per packaging (1: quantity in base units)
    nfiltuvemult double precision,          -- = nfiloteuvemult
    nfiloteqtde double precision,           -- quantity, in that packaging
    nfiltqtde double precision,             -- = nfiloteqtde
    nfiloteqtdedevolpend double precision,  -- returned quantity going to damaged lot stock
    nfilotepuvecod integer,                 -- the line's main packaging (copies of the line's)
    nfilotepuvedes varchar(60),
    nfilotepuveun varchar(2),
    nfilotepuvemult double precision,
    nfilotepqtde double precision,          -- quantity in the main packaging
    nfiloteuvenf varchar(1),
    nfiltnumero varchar(200),               -- the lot's number and expiry, copied
    nfiltvalidade date,
    nfiltclassificacao varchar(40),
    nfilotecadhorario timestamp,
    nfilotecadusuparcod integer,
    nfilotealthorario timestamp,
    nfilotealtusuparcod integer,
    CONSTRAINT nfilote_pkey PRIMARY KEY (nfilotenfcod, nfilotenfiseq, nfilotelotecod),
    CONSTRAINT nfilote_nfi_fkey FOREIGN KEY (nfilotenfcod, nfilotenfiseq)
        REFERENCES nfi (nfinfcod, nfiseq) ON DELETE CASCADE,
    CONSTRAINT nfilote_nfilotelotecod_fkey FOREIGN KEY (nfilotelotecod) REFERENCES lote (lotecod),
    CONSTRAINT nfilote_nfiloteprocod_fkey FOREIGN KEY (nfiloteprocod) REFERENCES pro (procod),
    CONSTRAINT nfilote_nfiloteuvecod_fkey FOREIGN KEY (nfiloteuvecod) REFERENCES uve_base (uvecod)
);
CREATE INDEX nfilote_nfilotelotecod_idx ON nfilote (nfilotelotecod);
CREATE INDEX nfilote_nfiloteprocod_idx ON nfilote (nfiloteprocod);
CREATE INDEX nfilote_nfiloteuvecod_idx ON nfilote (nfiloteuvecod);
CREATE INDEX nfilote_numero_idx
    ON nfilote (nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie);

CREATE TRIGGER nfilote_colunas_gemeas BEFORE INSERT OR UPDATE ON nfilote
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('nfilote', 'nfilotenfempparcod', 'nfiltnfempparcod', NULL),
    ('nfilote', 'nfilotenfparcod', 'nfiltnfparcod', NULL),
    ('nfilote', 'nfilotenfnum', 'nfiltnfnum', NULL),
    ('nfilote', 'nfilotenfserie', 'nfiltnfserie', NULL),
    ('nfilote', 'nfiloteprocod', 'nfiltprocod', NULL),
    ('nfilote', 'nfiloteuvecod', 'nfiltuvessegcod', NULL),
    ('nfilote', 'nfiloteuvemult', 'nfiltuvemult', NULL),
    ('nfilote', 'nfiloteqtde', 'nfiltqtde', NULL),
    ('nfilote', 'nfilotelotecod', 'nfiltid', NULL);

CREATE OR REPLACE FUNCTION f_nfilote_completar() RETURNS trigger
LANGUAGE plpgsql
SET enable_seqscan = off -- the invoice's items and lots read by its key (see f_nf_da_chave)
AS $$
DECLARE
    n nf%ROWTYPE;
BEGIN
    n := f_nf_da_chave(NEW.nfilotenfcod, NEW.nfilotenfempparcod, NEW.nfilotenfparcod,
                       NEW.nfilotenfnum, NEW.nfilotenfserie);
    NEW.nfilotenfcod := n.nfcod;
    NEW.nfilotenfempparcod := n.nfempparcod; NEW.nfiltnfempparcod := n.nfempparcod;
    NEW.nfilotenfparcod := n.nfparcod; NEW.nfiltnfparcod := n.nfparcod;
    NEW.nfilotenfnum := n.nfnum; NEW.nfiltnfnum := n.nfnum;
    NEW.nfilotenfserie := n.nfserie; NEW.nfiltnfserie := n.nfserie;
    IF NEW.nfilotenfiseq IS NULL THEN
        SELECT i.nfiseq INTO NEW.nfilotenfiseq
        FROM nfi i
        WHERE i.nfinfcod = n.nfcod AND i.nfiprocod = NEW.nfiloteprocod
          AND (NEW.nfiloteuvecod IS NULL OR i.nfiuvecod = NEW.nfiloteuvecod)
        ORDER BY (SELECT coalesce(sum(l.nfiloteqtde * coalesce(l.nfiloteuvemult, 1)), 0)
                  FROM nfilote l WHERE l.nfilotenfcod = i.nfinfcod AND l.nfilotenfiseq = i.nfiseq)
                 >= coalesce(i.nfiqtde, 0) * coalesce(i.nfiuvemult, 1),
                 i.nfiseq
        LIMIT 1;
        IF NEW.nfilotenfiseq IS NULL THEN
            RAISE EXCEPTION 'A nota fiscal % não tem item do produto % para o lote %.', n.nfnum,
                coalesce(NEW.nfiloteprocod::text, '-'), NEW.nfilotelotecod;
        END IF;
    END IF;
    IF NEW.nfiloteprocod IS NULL OR NEW.nfiloteuvecod IS NULL THEN
        SELECT coalesce(NEW.nfiloteprocod, i.nfiprocod), coalesce(NEW.nfiloteuvecod, i.nfiuvecod)
        INTO NEW.nfiloteprocod, NEW.nfiloteuvecod
        FROM nfi i WHERE i.nfinfcod = n.nfcod AND i.nfiseq = NEW.nfilotenfiseq;
        NEW.nfiltprocod := NEW.nfiloteprocod;
        NEW.nfiltuvessegcod := NEW.nfiloteuvecod;
    END IF;
    IF NEW.nfiltnumero IS NULL OR NEW.nfiltvalidade IS NULL THEN
        SELECT coalesce(NEW.nfiltnumero, l.lotedes), coalesce(NEW.nfiltvalidade, l.lotedtvenc)
        INTO NEW.nfiltnumero, NEW.nfiltvalidade
        FROM lote l WHERE l.lotecod = NEW.nfilotelotecod;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER nfilote_completar BEFORE INSERT ON nfilote
    FOR EACH ROW EXECUTE FUNCTION f_nfilote_completar();

-- Other expenses of an invoice, so far the columns the supplier register checks before a
-- delete, with the invoice's four key columns (copies filled on insert; their key follows the
-- invoice's numbering). The goods-receipt screens add theirs.
CREATE TABLE nfod (
    nfodnfcod integer NOT NULL,             -- invoice
    nfodseq integer NOT NULL,
    nfodnfempparcod integer,
    nfodnfparcod integer,
    nfodnfnum integer,
    nfodnfserie varchar(4),
    nfodforparcod integer,                  -- supplier of the expense
    nfodopnfcod integer,                    -- operation of the expense
    nfodvc numeric(15,2),                   -- value of the expense
    nfodnum integer,                        -- the expense document: number and series
    nfodserie varchar(4),
    nfoddemi timestamp,                     -- emission, exit, launch and due dates
    nfoddsai timestamp,
    nfoddlan timestamp,
    nfoddvenc timestamp,
    nfodbcicms numeric(15,2),               -- its ICMS base and value
    nfodvicms numeric(15,2),
    nfodtccod integer,                      -- collection type of its payable (tc)
    CONSTRAINT nfod_pkey PRIMARY KEY (nfodnfcod, nfodseq),
    CONSTRAINT nfod_nfodopnfcod_fkey FOREIGN KEY (nfodopnfcod) REFERENCES opnf (opnfcod)
);
CREATE INDEX nfod_nfodforparcod_idx ON nfod (nfodforparcod);
CREATE INDEX nfod_nfodtccod_idx ON nfod (nfodtccod);
-- One expense document is entered once per company: its supplier, number and series.
CREATE UNIQUE INDEX nfod_documento_key ON nfod (nfodnfempparcod, nfodforparcod, nfodnum, nfodserie)
    WHERE nfodnum > 0;

CREATE TRIGGER nfod_completar BEFORE INSERT ON nfod
    FOR EACH ROW EXECUTE FUNCTION f_nf_chave_filha('nfodnfcod', 'nfodnfempparcod', 'nfodnfparcod',
                                                   'nfodnfnum', 'nfodnfserie');
-- Service notes (serv), their services (servi), instalments (servplpg) and electronic data
-- (nfeserv). servsta: "AA" open, "SA" entry saved, "FT" billed, "EX" cancelled.
CREATE TABLE serv (
    servcod serial NOT NULL,                -- drawn from "serv_servcod_seq"
    servempparcod integer,                  -- company
    servsta varchar(2) NOT NULL DEFAULT 'AA',
    servcliparcod integer,                  -- client (cli)
    servopnfcod integer,                    -- fiscal operation
    servplpgcod integer,                    -- payment plan; NULL: none
    servtccod integer,                      -- collection type (tc); NULL: none
    servvltotal numeric(15,2) NOT NULL DEFAULT 0, -- sum of the items
    servvldesc numeric(15,2),
    servtipofrete varchar(1) NOT NULL DEFAULT '0', -- "0" issuer, "1" recipient, "2" third
                                            -- party, "9" none
    servtranspcod integer,                  -- carrier (par)
    servveicod integer,                     -- vehicle (vei)
    servnfnum integer,                      -- number and series of the note
    servnfserie varchar(2),
    servdtemi date,
    servdtlanc date,
    servareatrabalhada double precision,
    servhoratrabalhada double precision,
    serv_cc_id integer,                     -- cost centre (centro_custo)
    serv_conta_id integer,                  -- managerial account (conta)
    servnumped integer NOT NULL DEFAULT 0,
    servcol integer,
    servacao text,
    servobs text,                           -- observation, written apart from the row
    servcadusuparcod integer,               -- creating user (par) and server time
    servcadhorario timestamp,
    servaltusuparcod integer,               -- last alteration
    servalthorario timestamp,
    servefetusuparcod integer,              -- user who effectivated the note
    servefetdt timestamp,                   -- when it was effectivated
    -- A utility bill received (electricity, gas, water, others): its sub-series, entry date,
    -- document model and the model's classes, and the ICMS and ICMS ST sums of its lines.
    servnfsubserie varchar(10),
    servdtentsai date,
    servmodelo varchar(2),                  -- "06", "28", "29", "99"; NULL: a service note
    servcodconsumo varchar(2),              -- consumption class
    servcodtipoligacao integer,             -- connection type 1, 2, 3 (electricity)
    servcodgrupotensao varchar(2),          -- voltage group "01" to "14" (electricity)
    servbcicms numeric(15,2),
    servvlicms numeric(15,2),
    servbcicmsst numeric(15,2),
    servvlicmsst numeric(15,2),
    CONSTRAINT serv_pkey PRIMARY KEY (servcod),
    CONSTRAINT serv_servmodelo_check CHECK (servmodelo IN ('06', '28', '29', '99')),
    CONSTRAINT serv_servcodtipoligacao_check CHECK (servcodtipoligacao BETWEEN 1 AND 3),
    CONSTRAINT serv_servsta_check CHECK (servsta IN ('AA', 'SA', 'FT', 'EX')),
    CONSTRAINT serv_servtipofrete_check CHECK (servtipofrete IN ('0', '1', '2', '9')),
    CONSTRAINT serv_servempparcod_fkey FOREIGN KEY (servempparcod) REFERENCES emp (empparcod),
    -- The client of a service note, the supplier of a bill: a party either way.
    CONSTRAINT serv_servcliparcod_fkey FOREIGN KEY (servcliparcod) REFERENCES par (parcod),
    CONSTRAINT serv_servopnfcod_fkey FOREIGN KEY (servopnfcod) REFERENCES opnf (opnfcod),
    CONSTRAINT serv_servplpgcod_fkey FOREIGN KEY (servplpgcod) REFERENCES plpg (plpgcod),
    CONSTRAINT serv_servtranspcod_fkey FOREIGN KEY (servtranspcod) REFERENCES par (parcod),
    CONSTRAINT serv_servcadusuparcod_fkey FOREIGN KEY (servcadusuparcod) REFERENCES par (parcod),
    CONSTRAINT serv_servaltusuparcod_fkey FOREIGN KEY (servaltusuparcod) REFERENCES par (parcod)
);
CREATE INDEX serv_servcliparcod_idx ON serv (servcliparcod);
-- A bill is entered once: one live bill per company, supplier, model, number and series.
CREATE UNIQUE INDEX serv_conta_unica_idx
    ON serv (servempparcod, servcliparcod, servmodelo, servnfnum, servnfserie)
    WHERE servmodelo IS NOT NULL AND servsta <> 'EX';
CREATE INDEX serv_servopnfcod_idx ON serv (servopnfcod);
CREATE INDEX serv_servplpgcod_idx ON serv (servplpgcod);
CREATE INDEX serv_servtccod_idx ON serv (servtccod);
CREATE INDEX serv_servtranspcod_idx ON serv (servtranspcod);
CREATE INDEX serv_servveicod_idx ON serv (servveicod);
CREATE INDEX serv_serv_cc_id_idx ON serv (serv_cc_id);
CREATE INDEX serv_serv_conta_id_idx ON serv (serv_conta_id);
CREATE INDEX serv_servcadusuparcod_idx ON serv (servcadusuparcod);
CREATE INDEX serv_servaltusuparcod_idx ON serv (servaltusuparcod);

-- A goods invoice referred to by a service note.
ALTER TABLE nf ADD CONSTRAINT nf_nfservcod_fkey FOREIGN KEY (nfservcod) REFERENCES serv (servcod);
CREATE INDEX nf_nfservcod_idx ON nf (nfservcod);

-- The registers of the service items: economic activities (CNAE), the items of the federal
-- service list (each under its activity) and the municipal tax codes.
CREATE TABLE cnae (
    cnaecod varchar(15) NOT NULL,
    cnaedes varchar(254),
    CONSTRAINT cnae_pkey PRIMARY KEY (cnaecod)
);
CREATE TABLE itemlistaserv (
    itemlistaservcod varchar(10) NOT NULL,
    itemlistaservdes varchar(254),
    itemlistaservcnaecod varchar(15),       -- activity (cnae)
    CONSTRAINT itemlistaserv_pkey PRIMARY KEY (itemlistaservcod),
    CONSTRAINT itemlistaserv_itemlistaservcnaecod_fkey FOREIGN KEY (itemlistaservcnaecod)
        REFERENCES cnae (cnaecod)
);
CREATE INDEX itemlistaserv_itemlistaservcnaecod_idx ON itemlistaserv (itemlistaservcnaecod);
CREATE TABLE tribmun (
    tribmuncod varchar(10) NOT NULL,
    tribmundes varchar(254),
    CONSTRAINT tribmun_pkey PRIMARY KEY (tribmuncod)
);

-- Items of a service note, one per service (proserv) rendered, with the taxes the NF-e reads.
CREATE TABLE servi (
    serviservempparcod integer NOT NULL,    -- company
    serviservcod integer NOT NULL,          -- service note (serv)
    serviproservcod integer NOT NULL,       -- service (proserv)
    serviqtde double precision,
    servivltotal double precision,
    serviobs varchar(254),
    serviprestcod integer,                  -- provider (a supplier's party)
    servdtlanc date,                        -- when the service was rendered
    serviarea double precision,
    servicnae varchar(15),                  -- activity (cnae)
    servicoditemlistaserv varchar(10),      -- item of the service list (itemlistaserv)
    servicodtribmun varchar(10),            -- municipal tax code (tribmun)
    serviacao text,
    servicfopcod integer,                   -- CFOP
    servibasecalc double precision,         -- ISSQN base, rate and value
    servialiqissqn double precision,
    servivlissqn double precision,
    servicstpiscofinscod varchar(3),        -- PIS/COFINS situation
    servicstcod varchar(3),                 -- ICMS situation (a bill's line), as typed
    servialiqicms double precision,         -- ICMS, ICMS ST, PIS and COFINS of a bill's line
    servibcicms double precision,
    servivlicms double precision,
    servialiqicmsst double precision,
    servibcicmsst double precision,
    servivlicmsst double precision,
    servibcpis double precision,
    servibccofins double precision,
    servialiqpis double precision,
    servialiqcofins double precision,
    servivlpautapis double precision,
    servivlpautacofins double precision,
    servivlpis double precision,
    servivlcofins double precision,
    servicadusuparcod integer,              -- creating user (par) and server time
    servicadhorario timestamp,
    servialtusuparcod integer,              -- last alteration
    servialthorario timestamp,
    CONSTRAINT servi_pkey PRIMARY KEY (serviservempparcod, serviservcod, serviproservcod),
    CONSTRAINT servi_serviservcod_fkey FOREIGN KEY (serviservcod) REFERENCES serv (servcod)
        ON DELETE CASCADE,
    CONSTRAINT servi_serviproservcod_fkey FOREIGN KEY (serviproservcod)
        REFERENCES proserv (proservcod),
    CONSTRAINT servi_serviprestcod_fkey FOREIGN KEY (serviprestcod) REFERENCES par (parcod),
    CONSTRAINT servi_servicfopcod_fkey FOREIGN KEY (servicfopcod) REFERENCES cfop (cfopcod),
    CONSTRAINT servi_servicnae_fkey FOREIGN KEY (servicnae) REFERENCES cnae (cnaecod),
    CONSTRAINT servi_servicoditemlistaserv_fkey FOREIGN KEY (servicoditemlistaserv)
        REFERENCES itemlistaserv (itemlistaservcod),
    CONSTRAINT servi_servicodtribmun_fkey FOREIGN KEY (servicodtribmun)
        REFERENCES tribmun (tribmuncod),
    CONSTRAINT servi_servicadusuparcod_fkey FOREIGN KEY (servicadusuparcod) REFERENCES par (parcod),
    CONSTRAINT servi_servialtusuparcod_fkey FOREIGN KEY (servialtusuparcod) REFERENCES par (parcod)
);
CREATE INDEX servi_serviservcod_idx ON servi (serviservcod);
CREATE INDEX servi_serviproservcod_idx ON servi (serviproservcod);
CREATE INDEX servi_serviprestcod_idx ON servi (serviprestcod);
CREATE INDEX servi_servicfopcod_idx ON servi (servicfopcod);
CREATE INDEX servi_servicnae_idx ON servi (servicnae);
CREATE INDEX servi_servicoditemlistaserv_idx ON servi (servicoditemlistaserv);
CREATE INDEX servi_servicodtribmun_idx ON servi (servicodtribmun);
CREATE INDEX servi_servicadusuparcod_idx ON servi (servicadusuparcod);
CREATE INDEX servi_servialtusuparcod_idx ON servi (servialtusuparcod);

-- Instalments of a service note, numbered from 1.
CREATE TABLE servplpg (
    servplpgpvcod integer NOT NULL,         -- service note (serv)
    servplpgparc integer NOT NULL,          -- instalment number
    servplpgtccod integer,                  -- collection type (tc)
    servplpgv numeric(15,2),                -- value
    servplpgdtvenc date,                    -- due date
    CONSTRAINT servplpg_pkey PRIMARY KEY (servplpgpvcod, servplpgparc),
    CONSTRAINT servplpg_servplpgpvcod_fkey FOREIGN KEY (servplpgpvcod) REFERENCES serv (servcod)
        ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);
CREATE INDEX servplpg_servplpgtccod_idx ON servplpg (servplpgtccod);

-- The electronic document of a service note (one row per note), written by its NF-e sender.
CREATE TABLE nfeserv (
    nfeservservcod integer NOT NULL,        -- service note (serv)
    nfeservnfempparcod integer,
    nfeservnfparcod integer,
    nfeservnfnum integer,
    nfeservnfserie varchar(4),
    nfeservchave varchar(47),               -- access key
    nfeserv_xml_id varchar(47),
    nfeserv_texto_xml text,
    nfeserv_infprot_nprot varchar(20),      -- authorisation protocol
    nfeserv_infprot_dhrecbto timestamp,
    nfeserv_infprot_msg varchar(254),
    nfeserv_infprot_recibo varchar(20),
    nfeserv_infprot_id varchar(30),
    nfeserv_infprot_tpamb varchar(1),
    nfeserv_infprot_veraplic varchar(30),
    nfeserv_infprot_digval varchar(40),
    nfeserv_infprot_cstat varchar(4),
    nfeserv_infdeneg_nprot varchar(20),     -- denial protocol
    nfeserv_infdeneg_dhrecbto timestamp,
    nfeserv_infdeneg_msg varchar(254),
    nfeserv_infcanc_nprot varchar(20),      -- cancellation protocol
    nfeserv_infinut_nprot varchar(20),      -- number-voiding protocol
    CONSTRAINT nfeserv_pkey PRIMARY KEY (nfeservservcod),
    CONSTRAINT nfeserv_nfeservservcod_fkey FOREIGN KEY (nfeservservcod) REFERENCES serv (servcod)
        ON DELETE CASCADE,
    CONSTRAINT nfeserv_nfeservnfempparcod_fkey FOREIGN KEY (nfeservnfempparcod)
        REFERENCES emp (empparcod),
    CONSTRAINT nfeserv_nfeservnfparcod_fkey FOREIGN KEY (nfeservnfparcod) REFERENCES par (parcod)
);
CREATE INDEX nfeserv_nfeservnfempparcod_idx ON nfeserv (nfeservnfempparcod);
CREATE INDEX nfeserv_nfeservnfparcod_idx ON nfeserv (nfeservnfparcod);
CREATE INDEX nfeserv_nfeservchave_idx ON nfeserv (nfeservchave);

-- Electronic correction letters of an invoice (nfcce, one row per letter, numbered per
-- invoice by nfcceseq) and their corrected values (nfccei). The letter's rows are written
-- values first, so the values' key to their letter is checked at commit. The event columns
-- hold the tax authority's answer to the correction event.
CREATE TABLE nfcce (
    nfccecod serial NOT NULL,               -- drawn from "nfcce_nfccecod_seq"
    nfccenfcod integer,                     -- the invoice (nf); NULL for a service letter
    nfcceseq integer NOT NULL,              -- letter number within its invoice
    nfccecadusuparcod integer NOT NULL,     -- user who recorded it (par)
    nfccecadhorario timestamp NOT NULL,
    nfcceacao text,
    nfcceservcod integer,                   -- the service note of a service letter
    nfccetpamb varchar(1),
    nfcceveraplic varchar(10),
    nfccecorgao varchar(2),
    nfccecstat varchar(4),
    nfccexmotivo varchar(100),
    nfcceinfevento_id varchar(254),
    nfccechnfe varchar(60),
    nfccetpevento varchar(15),
    nfccexevento varchar(60),
    nfccenseqevento varchar(4),
    nfccedhregevento varchar(30),
    nfccenprot varchar(30),
    CONSTRAINT nfcce_pkey PRIMARY KEY (nfccecod),
    CONSTRAINT nfcce_nfccenfcod_fkey FOREIGN KEY (nfccenfcod) REFERENCES nf (nfcod),
    CONSTRAINT nfcce_nfccecadusuparcod_fkey FOREIGN KEY (nfccecadusuparcod) REFERENCES par (parcod),
    CONSTRAINT nfcce_nfcceservcod_fkey FOREIGN KEY (nfcceservcod) REFERENCES serv (servcod),
    -- one number per letter of a document: the save counts under the document's row lock,
    -- these keys are the last guard
    CONSTRAINT nfcce_nfccenfcod_nfcceseq_key UNIQUE (nfccenfcod, nfcceseq),
    CONSTRAINT nfcce_nfcceservcod_nfcceseq_key UNIQUE (nfcceservcod, nfcceseq)
);
CREATE INDEX nfcce_nfccecadusuparcod_idx ON nfcce (nfccecadusuparcod);

CREATE TABLE nfccei (
    nfcceicod serial NOT NULL,
    nfcceinfccecod integer NOT NULL,        -- the letter
    nfcceiseq integer NOT NULL,             -- 1..n within the letter
    nfcceiitem varchar(60),                 -- tag of the corrected value
    nfcceiitemcod integer,                  -- code of the corrected record
    nfcceiitemdes varchar(60),              -- its kind: "cliente", "nf" or "nfi"
    nfcceivaloranterior text,
    nfcceivaloratual text,
    nfcceidescricao text,                   -- the correction sentence
    nfcceinfccecodorigem integer,
    CONSTRAINT nfccei_pkey PRIMARY KEY (nfcceicod),
    CONSTRAINT nfccei_seq_key UNIQUE (nfcceinfccecod, nfcceiseq),
    CONSTRAINT nfccei_nfcceinfccecod_fkey FOREIGN KEY (nfcceinfccecod) REFERENCES nfcce (nfccecod)
        ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);



