-- Sales orders: header, items, negotiated instalments, status history, removed-items log,
-- discount requests and pre-authorised discounts.
--
-- pv and pvi are written under two column vocabularies (the desk screens and the counter
-- screens); each pair is one value under two names, kept equal by f_colunas_gemeas (pairs
-- registered below, no column default on either name).

-- Order numbers: one series for every company. The desk screens draw from pv_pvcod_seq, the
-- counter screens from seq_pv<company>; pv_pvcod_sincronizar raises all of them past every new
-- number, and the unique index on pvcod stops the rare race between two names.
CREATE SEQUENCE pv_pvcod_seq;

-- Order headers, keyed by company and order code.
CREATE TABLE pv (
    pvempparcod integer NOT NULL,           -- company
    pvcod integer NOT NULL,
    pvnumped integer,                       -- order number (= pvcod)
    pvopnfcod integer,                      -- fiscal operation
    pvsta varchar(2),                       -- AP, AB, AA, MP, SP, MT, FT, EX
    pvsit varchar(20),                      -- "DIGITANDO", "BLOQUEADO", "APROVADO"
    pvbloq varchar(1),                      -- blocked waiting for discount authorisation: "S"/"N"
    pvbloqobs text,
    pvcanal varchar(2),                     -- channel (twin pvca)
    pvca varchar(2),
    pvcliparcod integer,                    -- client
    pvrcaparcod integer,                    -- representative (twin pvparcod)
    pvparcod integer,
    pvrcaauxparcod integer,                 -- auxiliary representative (twin pvrcaaltparcod)
    pvrcaaltparcod integer,
    pvsupparcod integer,                    -- the representative's supervisor
    pvplpgcod integer,                      -- payment plan (twin pvppcod)
    pvppcod integer,
    pvtccod integer,                        -- collection type
    pvcol integer,
    pvclpcod integer,
    pvclpcodate integer,
    pvvltotal numeric(15,2),                -- order total (twin pvvt)
    pvvt numeric(15,2),
    pvvltotalate numeric(15,2),             -- attended total (twin pvvtate)
    pvvtate numeric(15,2),
    pvvltotalatecar numeric(15,2),          -- attended for loading (twin pvvtatecar)
    pvvtatecar numeric(15,2),
    pvvldesc numeric(15,2),                 -- discount (twin pvdesc)
    pvdesc numeric(15,2),
    pvvlfrete numeric(15,2),                -- freight (twin pvfrete)
    pvfrete numeric(15,2),
    pvvlseguro numeric(15,2),               -- insurance (twin pv_seguro)
    pv_seguro numeric(15,2),
    pvindice double precision,              -- price index (twin pv_indice)
    pv_indice double precision,
    pvpedcli varchar(15),                   -- the client's own order number
    pvdtprog timestamp,                     -- scheduled date "Programado p/" (twin pvdprog)
    pvdprog timestamp,
    pvcadhorario timestamp,                 -- entry date and time (twin pvdlanc)
    pvdlanc timestamp,
    pvcadusuparcod integer,
    pvaltusuparcod integer,
    pvalthorario timestamp,
    pvcarcod integer,                       -- loading
    pvcarcodorig integer,
    pvnomecliente varchar(80),              -- final consumer's name
    pv_apelido varchar(80),                 -- walk-in client's nickname
    pvecfnumserie varchar(30),              -- fiscal-printer serial (twin pv_numserieecf)
    pv_numserieecf varchar(30),
    pvecfcpf varchar(18),                   -- consumer CNPJ/CPF (twin pv_cnpjcpf_ecf)
    pv_cnpjcpf_ecf varchar(18),
    pvfvcodrem varchar(30),                 -- order number in the order-taking program (twin pvcodrem)
    pvcodrem varchar(30),
    pvtmecod integer,                       -- exclusion reason (tme)
    pvusuparcodalterando integer NOT NULL DEFAULT 0, -- party code of the user editing it, 0 none
    pvdescpvcod integer,                    -- pre-authorised discount consumed (descontopv), NULL none
    pvtipofrete varchar(1),                 -- "0", "1", "2", "9"
    pvcliendcod integer,                    -- delivery address (cliend, type "E"), NULL none
    pvpropcod integer,                      -- import proposal the order was made from (pi), NULL none
    pvmetrocubico double precision,
    pvrefnfcod integer,                     -- invoice the order was copied from; 0 or NULL none
    pvrefpvcod integer,                     -- order the order was copied from; 0 or NULL none
    pvobsnf text,                           -- observation for the invoice (twin pvobs)
    pvobs text,
    pvobsmapa text,                         -- observation for the separation map (twin pvobsmap)
    pvobsmap text,
    pvobsped text,                          -- order observation (twin pvobspv)
    pvobspv text,
    pvobscx text,
    pvpesobruto double precision,           -- gross weight (twin pvpesob)
    pvpesob double precision,
    pvpesoliq double precision,
    pvvol double precision,
    pvcbopcod integer,                      -- basket production order the order came from, NULL none
    pvfvenvio text,                         -- what was sent to / answered by the order server
    pvfvresposta text,
    pvacao text,
    pvnumautorizacao varchar(60),
    pvdtentrega timestamp,
    pvtranspparcod integer,
    pvvlfreteentrega numeric(15,2),
    pvusuparcod integer,
    pvhorarioacao timestamp,
    pv_conf_cega_liberado varchar(1),
    pv_acompanhamento_inscrestadual varchar(1),
    pv_av_codigo integer,
    pv_cg_codigo integer,
    pv_canal_atendimento integer,
    pv_qtde_cestas double precision,
    pv_rca_externo integer,
    pv_tipo_venda varchar(2),
    pv_sta_emb varchar(2),
    pvacompanhamento text,
    pvavalparcod integer,
    pvclippprorrog integer,
    pvdadoscob text,
    pvqtdetitens double precision,
    pvqtdetitensate double precision,
    pvretornofv text,
    pvufmf varchar(2),
    CONSTRAINT pv_pkey PRIMARY KEY (pvempparcod, pvcod),
    CONSTRAINT pv_pvempparcod_fkey FOREIGN KEY (pvempparcod) REFERENCES emp (empparcod),
    CONSTRAINT pv_pvcliendcod_fkey FOREIGN KEY (pvcliendcod) REFERENCES cliend (cliendcod)
);
ALTER SEQUENCE pv_pvcod_seq OWNED BY pv.pvcod;
CREATE UNIQUE INDEX pv_pvcod_key ON pv (pvcod);
-- A client's orders by entry time: the sale restriction's window (f_corte_estoque_pv) reads only
-- the client's orders of its last days, however long the client's history.
CREATE INDEX pv_pvcliparcod_pvcadhorario_idx ON pv (pvcliparcod, pvcadhorario);
CREATE INDEX pv_pvrcaparcod_idx ON pv (pvrcaparcod);
CREATE INDEX pv_pvplpgcod_idx ON pv (pvplpgcod);
CREATE INDEX pv_pvtmecod_idx ON pv (pvtmecod);
CREATE INDEX pv_pvopnfcod_idx ON pv (pvopnfcod);
CREATE INDEX pv_pvsupparcod_idx ON pv (pvsupparcod);
CREATE INDEX pv_pvcarcod_idx ON pv (pvcarcod, pvempparcod);
CREATE INDEX pv_pvcarcodorig_idx ON pv (pvcarcodorig, pvempparcod);
-- One order per basket production order (a deleted order gives its production order up).
CREATE UNIQUE INDEX pv_pvcbopcod_key ON pv (pvcbopcod);
CREATE INDEX pv_pvavalparcod_idx ON pv (pvavalparcod);
-- The orders not yet invoiced that hold stock, by client and by guarantor: the available credit
-- (f_calc_clilimdisp) sums their attended totals at every order save, and reads only these,
-- never the client's billed history.
CREATE INDEX pv_abertos_cliente_idx ON pv (pvcliparcod)
    WHERE pvsta IN ('AA', 'AB', 'MP', 'MT', 'FN');
CREATE INDEX pv_abertos_avalista_idx ON pv (pvavalparcod)
    WHERE pvsta IN ('AA', 'AB', 'MP', 'MT', 'FN');
-- The counter cash register's list: the orders waiting at the counter and the counter orders
-- blocked for a discount authorisation, newest first, of one company or of all.
CREATE INDEX pv_caixa_balcao_idx ON pv (pvempparcod, pvcod)
    WHERE pvsta = 'MP' OR (pvsta = 'AA' AND pvbloq = 'S');
CREATE INDEX pv_pvcliendcod_idx ON pv (pvcliendcod);
CREATE INDEX pv_pvpropcod_idx ON pv (pvpropcod);
-- The order and the invoice an order was copied from (0 or NULL: none, so no key): the re-use
-- checks and the deletion's refusal look orders up by them.
CREATE INDEX pv_pvrefpvcod_idx ON pv (pvrefpvcod);
CREATE INDEX pv_pvrefnfcod_idx ON pv (pvrefnfcod);
-- The representative's supervisor, the carrier and the payment plan's price-book column of an
-- order (NULL: none).
ALTER TABLE pv ADD CONSTRAINT pv_pvclpcod_fkey FOREIGN KEY (pvclpcod) REFERENCES clp (clpcod);
CREATE INDEX pv_pvclpcod_idx ON pv (pvclpcod);
-- The supervisor names a party: a supervisor named only by cancelled orders may lose his role
-- (the supervisors' screen refuses it while an order that is not cancelled names him), and the
-- cancelled order keeps the person.
ALTER TABLE pv ADD CONSTRAINT pv_pvsupparcod_fkey
    FOREIGN KEY (pvsupparcod) REFERENCES par (parcod);
ALTER TABLE pv ADD CONSTRAINT pv_pvtranspparcod_fkey
    FOREIGN KEY (pvtranspparcod) REFERENCES forn (forparcod);
CREATE INDEX pv_pvtranspparcod_idx ON pv (pvtranspparcod);

INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('pv', 'pvcanal', 'pvca', NULL),
    ('pv', 'pvrcaparcod', 'pvparcod', NULL),
    ('pv', 'pvplpgcod', 'pvppcod', NULL),
    ('pv', 'pvdtprog', 'pvdprog', NULL),
    ('pv', 'pvcadhorario', 'pvdlanc', 'now()'),
    ('pv', 'pvvltotal', 'pvvt', NULL),
    ('pv', 'pvvltotalate', 'pvvtate', NULL),
    ('pv', 'pvvltotalatecar', 'pvvtatecar', NULL),
    ('pv', 'pvvldesc', 'pvdesc', NULL),
    ('pv', 'pvvlfrete', 'pvfrete', NULL),
    ('pv', 'pvvlseguro', 'pv_seguro', NULL),
    ('pv', 'pvindice', 'pv_indice', NULL),
    ('pv', 'pvobsnf', 'pvobs', NULL),
    ('pv', 'pvobsmapa', 'pvobsmap', NULL),
    ('pv', 'pvobsped', 'pvobspv', NULL),
    ('pv', 'pvfvcodrem', 'pvcodrem', NULL),
    ('pv', 'pvpesobruto', 'pvpesob', NULL),
    ('pv', 'pvecfcpf', 'pv_cnpjcpf_ecf', NULL),
    ('pv', 'pvecfnumserie', 'pv_numserieecf', NULL),
    ('pv', 'pvrcaauxparcod', 'pvrcaaltparcod', NULL);

CREATE TRIGGER pv_colunas_gemeas BEFORE INSERT OR UPDATE ON pv
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

-- Columns the desk screens read as always set, for orders the counter screens insert: the order
-- number is the code, the situation follows the status (none "DIGITANDO", AP "BLOQUEADO", any
-- other "APROVADO"), not blocked. A number already used by another company is refused here with
-- a clear message (the unique index catches two sessions at the same instant).
CREATE OR REPLACE FUNCTION f_pv_completar() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.pvnumped := coalesce(NEW.pvnumped, NEW.pvcod);
    IF NEW.pvsit IS NULL THEN
        NEW.pvsit := CASE WHEN coalesce(NEW.pvsta, '') = '' THEN 'DIGITANDO'
                          WHEN NEW.pvsta = 'AP' THEN 'BLOQUEADO'
                          ELSE 'APROVADO' END;
    END IF;
    NEW.pvbloq := coalesce(NEW.pvbloq, 'N');
    IF EXISTS (SELECT 1 FROM pv WHERE pvcod = NEW.pvcod) THEN
        RAISE EXCEPTION 'Número de pedido % já usado. Grave o pedido novamente.', NEW.pvcod
            USING ERRCODE = 'unique_violation';
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER pv_completar BEFORE INSERT ON pv
    FOR EACH ROW EXECUTE FUNCTION f_pv_completar();

-- No loading is NULL: a writer that still stores 0 for "none" keeps working against the keys to
-- car (readers accept both).
CREATE OR REPLACE FUNCTION f_pv_carregamento_nulo() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.pvcarcod = 0 THEN NEW.pvcarcod := NULL; END IF;
    IF NEW.pvcarcodorig = 0 THEN NEW.pvcarcodorig := NULL; END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER pv_carregamento_nulo BEFORE INSERT OR UPDATE OF pvcarcod, pvcarcodorig ON pv
    FOR EACH ROW EXECUTE FUNCTION f_pv_carregamento_nulo();

-- Raises pv_pvcod_seq and every seq_pv<company> to at least the inserted code, so that each
-- name's next value is a number no company has used.
CREATE OR REPLACE FUNCTION f_pv_pvcod_sincronizar() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    s record;
BEGIN
    FOR s IN SELECT schemaname, sequencename, last_value FROM pg_sequences
             WHERE schemaname = current_schema()
               AND (sequencename = 'pv_pvcod_seq' OR sequencename ~ '^seq_pv[0-9]+$') LOOP
        IF coalesce(s.last_value, 0) < NEW.pvcod THEN
            PERFORM setval(format('%I.%I', s.schemaname, s.sequencename), NEW.pvcod);
        END IF;
    END LOOP;
    RETURN NULL;
END;
$$;

CREATE TRIGGER pv_pvcod_sincronizar AFTER INSERT ON pv
    FOR EACH ROW EXECUTE FUNCTION f_pv_pvcod_sincronizar();

-- An import proposal becomes one live order at most. The write that names a proposal (or brings
-- an order naming one back from "EX") locks the proposal's row and refuses it when another order
-- not deleted names it already: two workstations importing one proposal wait for each other, and
-- the second is refused once the first has committed.
CREATE OR REPLACE FUNCTION f_pv_proposta_unica() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_outro integer;
BEGIN
    IF NEW.pvpropcod IS NULL OR coalesce(NEW.pvsta, '') = 'EX' THEN
        RETURN NEW;
    END IF;
    IF TG_OP = 'UPDATE' AND NEW.pvpropcod IS NOT DISTINCT FROM OLD.pvpropcod
       AND coalesce(OLD.pvsta, '') <> 'EX' THEN
        RETURN NEW;
    END IF;
    PERFORM 1 FROM pi WHERE picod = NEW.pvpropcod FOR UPDATE;
    SELECT pvcod INTO v_outro FROM pv
     WHERE pvpropcod = NEW.pvpropcod AND coalesce(pvsta, '') <> 'EX' AND pvcod <> NEW.pvcod
     ORDER BY pvcod LIMIT 1;
    IF v_outro IS NOT NULL THEN
        RAISE EXCEPTION 'Proposta já importada no pedido: %', v_outro;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER pv_proposta_unica BEFORE INSERT OR UPDATE OF pvpropcod, pvsta ON pv
    FOR EACH ROW EXECUTE FUNCTION f_pv_proposta_unica();

-- Baskets that an order screen adds whole ("Incluir Cesta"): a set of products, each in a
-- packaging and a quantity per basket. Not the basic-food baskets of the products register.
CREATE SEQUENCE cesta_cesta_id_seq;
CREATE TABLE cesta (
    cesta_id integer NOT NULL DEFAULT nextval('cesta_cesta_id_seq'),
    cesta_descricao varchar(100),
    -- the basket's line on an invoice: tax situation, and the ICMS rate and CFOP within the
    -- issuer's state (e) and to another state (i); no screen writes them yet
    cesta_cst varchar(3),
    cesta_aliq_icmse numeric(5,2),
    cesta_cfope integer,
    cesta_aliq_icmsi numeric(5,2),
    cesta_cfopi integer,
    CONSTRAINT cesta_pkey PRIMARY KEY (cesta_id),
    CONSTRAINT cesta_cesta_cfope_fkey FOREIGN KEY (cesta_cfope) REFERENCES cfop (cfopcod),
    CONSTRAINT cesta_cesta_cfopi_fkey FOREIGN KEY (cesta_cfopi) REFERENCES cfop (cfopcod)
);
CREATE INDEX cesta_cesta_cfope_idx ON cesta (cesta_cfope);
CREATE INDEX cesta_cesta_cfopi_idx ON cesta (cesta_cfopi);
ALTER SEQUENCE cesta_cesta_id_seq OWNED BY cesta.cesta_id;

CREATE TABLE cesta_item (
    ci_cesta_id integer NOT NULL,
    ci_pro_id integer NOT NULL,             -- product
    ci_sseg_id integer NOT NULL,            -- packaging (uvecod)
    ci_qtde integer NOT NULL DEFAULT 1,     -- packages per basket
    CONSTRAINT cesta_item_pkey PRIMARY KEY (ci_cesta_id, ci_pro_id, ci_sseg_id),
    CONSTRAINT cesta_item_ci_cesta_id_fkey FOREIGN KEY (ci_cesta_id) REFERENCES cesta (cesta_id)
        ON DELETE CASCADE,
    CONSTRAINT cesta_item_ci_pro_id_fkey FOREIGN KEY (ci_pro_id) REFERENCES pro (procod),
    CONSTRAINT cesta_item_ci_sseg_id_fkey FOREIGN KEY (ci_sseg_id) REFERENCES uve_base (uvecod)
);
CREATE INDEX cesta_item_ci_pro_id_idx ON cesta_item (ci_pro_id);
CREATE INDEX cesta_item_ci_sseg_id_idx ON cesta_item (ci_sseg_id);

-- Order items, one row per line; a product may appear on two lines of one order.
CREATE TABLE pvi (
    pvipvempparcod integer NOT NULL,
    pvipvcod integer NOT NULL,
    pviseq integer NOT NULL,                -- line number inside the order (max + 1 when omitted)
    pviprocod integer NOT NULL,             -- product
    pviuvecod integer NOT NULL,             -- packaging (twin pviuvessegcod)
    pviuvessegcod integer,
    pviuvedes varchar(60),
    pviuveun varchar(2),
    pviuvemult double precision,            -- stock units per package
    pviqtde double precision,               -- ordered
    pviqtdeate double precision,            -- attended
    pviqtdeatecar double precision,         -- attended on a loading
    pviqtderes double precision,            -- held in stock while the order is typed: the attended
                                            -- quantity when its alteration began, NULL for a line
                                            -- typed since (see f_tratar_reserva)
    pvivltab numeric(15,4),                 -- list unit price (twin pvivtab)
    pvivtab numeric(15,4),
    pvivlven numeric(15,4),                 -- net unit price (twin pvivvate)
    pvivvate numeric(15,4),
    pvivltotal numeric(15,2),               -- line total (twin pvivt)
    pvivt numeric(15,2),
    pvivldesc numeric(15,4),                -- unit discount (twin pvivdesc)
    pvivdesc numeric(15,4),
    pvipromcod integer,                     -- promotion (twin pvipopcod)
    pvipopcod integer,
    pvicanal varchar(2),                    -- channel (twin pvi_ca)
    pvi_ca varchar(2),
    pvicustoreal numeric(15,4),             -- real cost (twin pvivcre)
    pvivcre numeric(15,4),
    pvicadusuparcod integer,
    pvicadhorario timestamp,
    pvialtusuparcod integer,
    pvialthorario timestamp,
    pvibasedebcred numeric(15,4),
    pvidescflex double precision,
    pvidescqtdecod integer,
    pviinfadprod text,
    pvimetrocubico double precision,
    pvipedcli varchar(15),
    pvivlipi numeric(15,4),
    pvivlst numeric(15,4),
    pvicustocompra numeric(15,4),
    pvivlfrete numeric(15,2),               -- share of the order's freight
    pviacao text,
    pvivv numeric(15,4),                    -- gross unit value
    pvivtate numeric(15,2),
    pvivunit numeric(15,4),
    pvipercdesc double precision,
    pvivcfi numeric(15,4),                  -- cost snapshot
    pvivcme numeric(15,4),
    pvivcmf numeric(15,4),
    pvivccb numeric(15,4),
    pvicecod integer,                       -- commission snapshot
    pvicrcecarencia integer,
    pvicrcecrcod integer,
    pvicrceperccom double precision,
    pvicrcepercded double precision,
    pvicrcepercdesc double precision,
    pvicrcepercinter double precision,
    pvicrcepercmin double precision,
    pvicrtcperccom double precision,
    pvicrtcpercded double precision,
    pvicrtcpercdesc double precision,
    pvialtcrcecarencia integer,
    pvialtcrcecrcod integer,
    pvialtcrceperccom double precision,
    pvialtcrcepercded double precision,
    pvialtcrcepercdesc double precision,
    pvialtcrcepercinter double precision,
    pvialtcrcepercmin double precision,
    pvi_cesta_id integer,                   -- basket the line came from (cesta), NULL none
    pvi_val_vendido numeric(15,4),
    pvi_orig_uvessegcod integer,            -- the line before a packaging conversion
    pvi_orig_uveun varchar(2),
    pvi_orig_uvemult double precision,
    pvi_orig_qtde double precision,
    pvi_orig_qtdeate double precision,
    pvi_orig_qtdeatecar double precision,
    pvi_orig_vv numeric(15,4),
    pvi_orig_vvate numeric(15,4),
    pvi_qtde_bon double precision,
    pvi_lpclp_perc_com double precision,
    pvi_vvinculado numeric(15,4),
    pvifunparcod integer,
    pvipesob double precision,
    pviprodes varchar(120),
    pviproref varchar(60),
    pviqtdest double precision,
    pviprocodst integer,
    pviuvessegcodst integer,
    pvicbprocod integer,                    -- basket product the line was exploded from, NULL none
    pvipvaberto boolean NOT NULL DEFAULT true, -- false once the order is billed ("FT") or deleted
                                            -- ("EX"): kept by the trigger pv_linhas_abertas
    CONSTRAINT pvi_pkey PRIMARY KEY (pvipvempparcod, pvipvcod, pviseq),
    CONSTRAINT pvi_pv_fkey FOREIGN KEY (pvipvempparcod, pvipvcod)
        REFERENCES pv (pvempparcod, pvcod) ON DELETE CASCADE,
    CONSTRAINT pvi_pviprocod_fkey FOREIGN KEY (pviprocod) REFERENCES pro (procod),
    CONSTRAINT pvi_pviuvecod_fkey FOREIGN KEY (pviuvecod) REFERENCES uve_base (uvecod),
    CONSTRAINT pvi_pvi_cesta_id_fkey FOREIGN KEY (pvi_cesta_id) REFERENCES cesta (cesta_id),
    CONSTRAINT pvi_pvicbprocod_fkey FOREIGN KEY (pvicbprocod) REFERENCES pro (procod)
);
CREATE INDEX pvi_pviprocod_idx ON pvi (pviprocod);
CREATE INDEX pvi_pviuvecod_idx ON pvi (pviuvecod);
CREATE INDEX pvi_pvi_cesta_id_idx ON pvi (pvi_cesta_id);
CREATE INDEX pvi_pvicbprocod_idx ON pvi (pvicbprocod);
-- The lines of the orders neither billed nor deleted, by product: the reservation's recount
-- (f_reserva_produtos, f_tratar_reserva) reads these, never the lines a product has had in
-- every order since the company began.
CREATE INDEX pvi_aberto_produto_idx ON pvi (pvipvempparcod, pviprocod) WHERE pvipvaberto;

-- The lots an order line is separated from: per order, product, packaging and lot, the lot's
-- quantity in the line and what of it goes on the loading, and who changed that last (0 or NULL:
-- nobody). Deleted with the order; a lot in use cannot be deleted.
CREATE TABLE pvilote (
    pvilotepvipvcod integer NOT NULL,
    pvilotepvempparcod integer NOT NULL,
    pviloteprocod integer NOT NULL,
    pviloteuvecod integer NOT NULL,
    pvilotelotecod integer NOT NULL,
    pviloteqtde double precision,
    pviloteqtdeatecar double precision,
    pvilotealtusuparcod integer,
    pvilotealthorario timestamp,
    pvilotealtusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(pvilotealtusuparcod, 0)) STORED,
    CONSTRAINT pvilote_pkey PRIMARY KEY (pvilotepvipvcod, pvilotepvempparcod, pviloteprocod,
        pviloteuvecod, pvilotelotecod),
    CONSTRAINT pvilote_pv_fkey FOREIGN KEY (pvilotepvempparcod, pvilotepvipvcod)
        REFERENCES pv (pvempparcod, pvcod) ON DELETE CASCADE,
    CONSTRAINT pvilote_pvilotelotecod_fkey FOREIGN KEY (pvilotelotecod) REFERENCES lote (lotecod),
    CONSTRAINT pvilote_pviloteprocod_fkey FOREIGN KEY (pviloteprocod) REFERENCES pro (procod),
    CONSTRAINT pvilote_pvilotealtusuparcod_chave_fkey FOREIGN KEY (pvilotealtusuparcod_chave)
        REFERENCES par (parcod)
);
CREATE INDEX pvilote_pvilotelotecod_idx ON pvilote (pvilotelotecod);
CREATE INDEX pvilote_pviloteprocod_idx ON pvilote (pviloteprocod);
CREATE INDEX pvilote_pvilotealtusuparcod_chave_idx ON pvilote (pvilotealtusuparcod_chave);

INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('pvi', 'pviuvecod', 'pviuvessegcod', NULL),
    ('pvi', 'pvivltab', 'pvivtab', NULL),
    ('pvi', 'pvivlven', 'pvivvate', NULL),
    ('pvi', 'pvivltotal', 'pvivt', NULL),
    ('pvi', 'pvivldesc', 'pvivdesc', NULL),
    ('pvi', 'pvipromcod', 'pvipopcod', NULL),
    ('pvi', 'pvicanal', 'pvi_ca', NULL),
    ('pvi', 'pvicustoreal', 'pvivcre', NULL);

CREATE TRIGGER pvi_colunas_gemeas BEFORE INSERT OR UPDATE ON pvi
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

-- A line inserted without a sequence (counter screens key lines by product and packaging) takes
-- the order's highest plus one.
CREATE OR REPLACE FUNCTION f_pvi_pviseq() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.pviseq IS NULL THEN
        NEW.pviseq := (SELECT coalesce(max(pviseq), 0) + 1 FROM pvi
                       WHERE pvipvempparcod = NEW.pvipvempparcod AND pvipvcod = NEW.pvipvcod);
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER pvi_pviseq BEFORE INSERT ON pvi
    FOR EACH ROW EXECUTE FUNCTION f_pvi_pviseq();

-- pvi.pvipvaberto follows its order: an order that becomes billed or deleted ("FT", "EX") marks
-- its lines closed, one brought back from either marks them open again. A new line starts open
-- (the default), and so does a line moved to another order (its new order may be open): an
-- open mark on a closed order's line only costs the recount a visit (it still reads the
-- order's status), a closed mark on an open order's line would lose its reservation.
CREATE OR REPLACE FUNCTION f_pv_fechado(p_status varchar) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(p_status, '') IN ('FT', 'EX')
$$;

CREATE OR REPLACE FUNCTION f_pv_linhas_abertas() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE pvi SET pvipvaberto = NOT f_pv_fechado(NEW.pvsta)
    WHERE pvipvempparcod = NEW.pvempparcod AND pvipvcod = NEW.pvcod
      AND pvipvaberto = f_pv_fechado(NEW.pvsta);
    RETURN NULL;
END;
$$;

CREATE TRIGGER pv_linhas_abertas AFTER UPDATE OF pvsta ON pv
    FOR EACH ROW WHEN (f_pv_fechado(OLD.pvsta) <> f_pv_fechado(NEW.pvsta))
    EXECUTE FUNCTION f_pv_linhas_abertas();

CREATE OR REPLACE FUNCTION f_pvi_aberto_ao_mudar_de_pedido() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.pvipvaberto := true;
    RETURN NEW;
END;
$$;

CREATE TRIGGER pvi_aberto_ao_mudar_de_pedido BEFORE UPDATE OF pvipvempparcod, pvipvcod ON pvi
    FOR EACH ROW WHEN (NEW.pvipvempparcod IS DISTINCT FROM OLD.pvipvempparcod
                       OR NEW.pvipvcod IS DISTINCT FROM OLD.pvipvcod)
    EXECUTE FUNCTION f_pvi_aberto_ao_mudar_de_pedido();

-- Negotiated instalments of an order.
CREATE TABLE pvplpg (
    pvplpgpvcod integer NOT NULL,           -- order code
    pvplpgparc integer NOT NULL,            -- instalment number
    pvplpgtccod integer,                    -- collection type
    pvplpgdtvenc date,                      -- due date
    pvplpgv numeric(15,2),                  -- value
    CONSTRAINT pvplpg_pkey PRIMARY KEY (pvplpgpvcod, pvplpgparc),
    CONSTRAINT pvplpg_pvplpgpvcod_fkey FOREIGN KEY (pvplpgpvcod) REFERENCES pv (pvcod)
        ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);

-- Status history of an order.
CREATE SEQUENCE pvs_pvscod_seq;
CREATE TABLE pvs (
    pvscod integer NOT NULL DEFAULT nextval('pvs_pvscod_seq'),
    pvspvempparcod integer,                 -- company
    pvspvcod integer,                       -- order
    pvsparcod integer,                      -- user
    pvspvsta varchar(2),                    -- status
    pvsdhi timestamp,                       -- start
    pvsdhf timestamp,                       -- end
    pvsobs text,
    pvspvtccod integer,                     -- collection type
    pvspvppcod integer,                     -- payment plan
    CONSTRAINT pvs_pkey PRIMARY KEY (pvscod),
    CONSTRAINT pvs_pv_fkey FOREIGN KEY (pvspvempparcod, pvspvcod) REFERENCES pv (pvempparcod, pvcod)
        ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);
ALTER SEQUENCE pvs_pvscod_seq OWNED BY pvs.pvscod;
CREATE INDEX pvs_pedido_idx ON pvs (pvspvempparcod, pvspvcod);

-- Lines removed from an order while it was edited (inserted positionally, in this order).
CREATE TABLE pvix (
    pvixempparcod integer,                  -- company
    pvixpvcod integer,                      -- order
    pvixprocod integer,                     -- product
    pvixuvessegcod integer,                 -- packaging
    pvixqtde double precision,              -- quantity when editing began
    pvixvv numeric(15,4),                   -- unit value then
    pvixusuparcod integer,                  -- user who removed it
    pvixdatahora timestamp,                 -- server date and time of the removal
    CONSTRAINT pvix_pv_fkey FOREIGN KEY (pvixempparcod, pvixpvcod) REFERENCES pv (pvempparcod, pvcod)
        ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED
);
CREATE INDEX pvix_pedido_idx ON pvix (pvixempparcod, pvixpvcod);

-- Discount authorisation requests.
CREATE SEQUENCE descpv_descpvcod_seq;
CREATE TABLE descpv (
    descpvcod integer NOT NULL DEFAULT nextval('descpv_descpvcod_seq'),
    descpvcadusuparcod integer,
    descpvcadhorario timestamp,
    descpvacao text,
    descpvtipo varchar(1),                  -- "P" whole order, "I" one item
    descpvpvcod integer,                    -- order
    descpvpviprocod integer,
    descpvpviseq integer,
    descpvdesctab double precision,         -- percentage the rules allow
    descpvdescsolicitado double precision,  -- percentage requested
    descpvvlmin numeric(15,2),
    descpvvlminsolicitado numeric(15,2),
    descpvparecerusuparcod integer,         -- 0 pending
    descpvparecerhorario timestamp,
    descpvparecer varchar(1),               -- "A" approved, "N" denied
    descpvparecerobs text,
    CONSTRAINT descpv_pkey PRIMARY KEY (descpvcod)
);
ALTER SEQUENCE descpv_descpvcod_seq OWNED BY descpv.descpvcod;
CREATE INDEX descpv_descpvpvcod_idx ON descpv (descpvpvcod);

-- An order as it was last saved, kept while an alteration of it is typed: the alteration writes
-- the header and lines as it goes, so giving it up when the workstation that typed it is gone
-- (the unfinished order declined at the next opening) brings the order back from here instead
-- of deleting it. Written by f_pv_guardar_gravado when "&Alterar" begins, read back by
-- f_pv_restaurar_gravado; gone once the order leaves "DIGITANDO" or is deleted. A new order never
-- saved has none.
CREATE TABLE pvgravado (
    pvgempparcod integer NOT NULL,
    pvgpvcod integer NOT NULL,
    pvghorario timestamp NOT NULL DEFAULT now(),
    pvgcabecalho jsonb NOT NULL,            -- the pv row
    pvgitens jsonb NOT NULL,                -- its pvi rows
    pvgparcelas jsonb NOT NULL,             -- its negotiated instalments (pvplpg)
    pvgdescontos jsonb NOT NULL,            -- its discount requests (descpv)
    CONSTRAINT pvgravado_pkey PRIMARY KEY (pvgempparcod, pvgpvcod),
    CONSTRAINT pvgravado_pv_fkey FOREIGN KEY (pvgempparcod, pvgpvcod)
        REFERENCES pv (pvempparcod, pvcod) ON DELETE CASCADE
);

CREATE OR REPLACE FUNCTION f_pv_descarta_gravado() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    DELETE FROM pvgravado WHERE pvgempparcod = NEW.pvempparcod AND pvgpvcod = NEW.pvcod;
    RETURN NULL;
END;
$$;

CREATE TRIGGER pv_descarta_gravado AFTER UPDATE OF pvsit, pvsta ON pv
    FOR EACH ROW
    WHEN (coalesce(NEW.pvsit, '') <> 'DIGITANDO' OR coalesce(NEW.pvsta, '') = 'EX')
    EXECUTE FUNCTION f_pv_descarta_gravado();

-- Pre-authorised discounts for a representative, client and negotiated payment plan.
CREATE SEQUENCE descontopv_descpvcod_seq;
CREATE TABLE descontopv (
    descpvcod integer NOT NULL DEFAULT nextval('descontopv_descpvcod_seq'),
    descpvrcaparcod integer,
    descpvcliparcod integer,
    descpvplpgcod integer,
    descpvperc double precision NOT NULL,
    descpvsta varchar(1),                   -- "D" available, "U" used
    descpvcadusuparcod integer,
    descpvcadhorario timestamp,
    descpvaltusuparcod integer,
    descpvalthorario timestamp,
    descpvacao text,
    CONSTRAINT descontopv_pkey PRIMARY KEY (descpvcod)
);
ALTER SEQUENCE descontopv_descpvcod_seq OWNED BY descontopv.descpvcod;
CREATE INDEX descontopv_descpvrcaparcod_idx ON descontopv (descpvrcaparcod);
CREATE INDEX descontopv_descpvcliparcod_idx ON descontopv (descpvcliparcod);
-- The pre-authorised discount an order consumed.
ALTER TABLE pv ADD CONSTRAINT pv_pvdescpvcod_fkey
    FOREIGN KEY (pvdescpvcod) REFERENCES descontopv (descpvcod);
CREATE INDEX pv_pvdescpvcod_idx ON pv (pvdescpvcod);

-- Trace of reservations above the free stock (one text per line).
CREATE TABLE aux_info_est (
    aux_info text
);

-- The order-taking companion program's orders, read for their return note.
CREATE SCHEMA IF NOT EXISTS ordix;
CREATE TABLE ordix.ped (
    ped_numped integer NOT NULL,
    ped_obsretorno text,
    CONSTRAINT ped_pkey PRIMARY KEY (ped_numped)
);

-- An order line naming a promotion holds the promotion's row (key share) until its transaction
-- ends, and a promotion already deleted is refused: the promotion screen's alteration and delete
-- lock the row and test its use again, so a line saved meanwhile either waits for them or makes
-- them refuse (pvipromcod 0 means no promotion, so this is not a foreign key).
CREATE OR REPLACE FUNCTION f_pvi_promocao_existente() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.pvipromcod IS NULL OR NEW.pvipromcod <= 0
       OR (TG_OP = 'UPDATE' AND NEW.pvipromcod IS NOT DISTINCT FROM OLD.pvipromcod) THEN
        RETURN NEW;
    END IF;
    PERFORM 1 FROM promocao WHERE promcod = NEW.pvipromcod FOR KEY SHARE;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'A promoção % não existe mais.', NEW.pvipromcod
            USING ERRCODE = 'foreign_key_violation';
    END IF;
    RETURN NEW;
END $$;
CREATE TRIGGER pvi_promocao_existente BEFORE INSERT OR UPDATE ON pvi
    FOR EACH ROW EXECUTE FUNCTION f_pvi_promocao_existente();
