-- Stock, purchasing and production: the stock counts as the application shell reads them so far.
-- The stock-count screens add their columns to this CREATE TABLE.

-- Stock counts (inventories) of a company. While one is open ("AB") stock-moving screens refuse
-- to open: a full count ("N" in inv_parcial) stops all of them, a partial one only some. A
-- company has at most one open inventory (inventario_aberto_idx), so two users opening at once
-- get one. The counting slots hold the user counting count 1 / count 2, 0 for nobody (the key is
-- on their generated copies).
CREATE TABLE inventario (
    inv_id serial NOT NULL,
    inv_empparcod integer NOT NULL,         -- company
    inv_dt timestamp,                       -- opened (closed, once applied)
    inv_usrid integer,                      -- user who opened it
    inv_sta varchar(2),                     -- AB open, FA finished and applied, FN not applied
    inv_ultcont integer,
    inv_parcial varchar(1),                 -- "S" rotating (partial), "N" full
    inv_usrfinid integer,                   -- user who finished it
    inv_funparcod_contando_1 integer NOT NULL DEFAULT 0,
    inv_funparcod_contando_2 integer NOT NULL DEFAULT 0,
    inv_funparcod_contando_1_chave integer
        GENERATED ALWAYS AS (NULLIF(inv_funparcod_contando_1, 0)) STORED,
    inv_funparcod_contando_2_chave integer
        GENERATED ALWAYS AS (NULLIF(inv_funparcod_contando_2, 0)) STORED,
    CONSTRAINT inventario_pkey PRIMARY KEY (inv_id),
    CONSTRAINT inventario_inv_empparcod_fkey FOREIGN KEY (inv_empparcod) REFERENCES emp (empparcod),
    CONSTRAINT inventario_inv_usrfinid_fkey
        FOREIGN KEY (inv_usrfinid) REFERENCES par (parcod) ON DELETE SET NULL,
    CONSTRAINT inventario_contando_1_fkey
        FOREIGN KEY (inv_funparcod_contando_1_chave) REFERENCES par (parcod),
    CONSTRAINT inventario_contando_2_fkey
        FOREIGN KEY (inv_funparcod_contando_2_chave) REFERENCES par (parcod)
);
CREATE UNIQUE INDEX inventario_aberto_idx ON inventario (inv_empparcod) WHERE inv_sta = 'AB';
CREATE INDEX inventario_inv_usrfinid_idx ON inventario (inv_usrfinid);
CREATE INDEX inventario_contando_1_idx ON inventario (inv_funparcod_contando_1_chave);
CREATE INDEX inventario_contando_2_idx ON inventario (inv_funparcod_contando_2_chave);

-- Lot stock per company and product: moved only through f_insert_estlotemv (estloteqtde)
-- and f_insert_estlotependmv (estloteqtdepend); f_apontar_lote takes from what is left.
CREATE TABLE estlote (
    estloteempparcod integer NOT NULL,
    estloteprocod integer NOT NULL,
    estlotelotecod integer NOT NULL,
    estloteqtde double precision,
    estloteqtdepend double precision,       -- of it, pending (damaged) and not to be taken
    CONSTRAINT estlote_pkey PRIMARY KEY (estloteempparcod, estloteprocod, estlotelotecod),
    CONSTRAINT estlote_estloteprocod_fkey FOREIGN KEY (estloteprocod) REFERENCES pro (procod),
    CONSTRAINT estlote_estlotelotecod_fkey FOREIGN KEY (estlotelotecod) REFERENCES lote (lotecod)
);
CREATE INDEX estlote_estloteprocod_idx ON estlote (estloteprocod);
CREATE INDEX estlote_estlotelotecod_idx ON estlote (estlotelotecod);
ALTER TABLE estlote ADD CONSTRAINT estlote_estloteempparcod_fkey
    FOREIGN KEY (estloteempparcod) REFERENCES emp (empparcod);

-- Stock movements of a product in a company: one row per call of the stock functions
-- (f_insert_estmv), and likewise for the damaged (estpendmv), reprocessing (estreprocessomv)
-- and lot stocks (estlotemv, estlotependmv). estmvnatcod is "E" entry or "S" exit, estmvesp
-- the stock moved ("G" managerial, "C" accounting, "GC" both), estmvqtde the quantity in the
-- packaging of estmvuvemult units, estmvestqtde the balance before the movement (the
-- managerial one, or the accounting one for "C").
CREATE TABLE estmv (
    estmvcod serial NOT NULL,
    estmvempparcod integer NOT NULL,
    estmvprocod integer NOT NULL,
    estmvcadhorario timestamp,
    estmvcadusuparcod integer,
    estmvnatcod varchar(10),                -- nature of the movement
    estmvesp varchar(4),                    -- stock moved
    estmvdoccod integer,                    -- document of the movement
    estmvopnfcod integer,                   -- fiscal operation
    estmvparcod integer,                    -- partner of the document
    estmvuvecod integer,
    estmvuvedes varchar(60),
    estmvuveun varchar(10),
    estmvuvemult double precision,
    estmvqtde double precision,             -- quantity moved
    estmvestqtde double precision,          -- balance before the movement
    estmvrotina varchar(100),               -- routine that moved it
    estmvhistorico text,
    estmvtipo varchar(60),                  -- kind of movement given by the caller
    estmvbloqest varchar(1),                -- production entry: 'N' once its goods are free
    CONSTRAINT estmv_pkey PRIMARY KEY (estmvcod),
    CONSTRAINT estmv_estmvprocod_fkey FOREIGN KEY (estmvprocod) REFERENCES pro (procod)
);
CREATE INDEX estmv_estmvprocod_idx ON estmv (estmvprocod, estmvempparcod);
CREATE INDEX estmv_estmvdoccod_idx ON estmv (estmvdoccod);

CREATE TABLE estpendmv (
    estpendmvcod serial NOT NULL,
    estpendmvempparcod integer NOT NULL,
    estpendmvprocod integer NOT NULL,
    estpendmvcadhorario timestamp,
    estpendmvcadusuparcod integer,
    estpendmvnatcod varchar(10),
    estpendmvesp varchar(4),
    estpendmvdoccod integer,
    estpendmvuvecod integer,
    estpendmvuvedes varchar(60),
    estpendmvuveun varchar(10),
    estpendmvuvemult double precision,
    estpendmvqtde double precision,
    estpendmvestqtde double precision,      -- pending balance before the movement
    estpendmvrotina varchar(100),
    estpendmvhistorico text,
    CONSTRAINT estpendmv_pkey PRIMARY KEY (estpendmvcod),
    CONSTRAINT estpendmv_estpendmvprocod_fkey FOREIGN KEY (estpendmvprocod) REFERENCES pro (procod)
);
CREATE INDEX estpendmv_estpendmvprocod_idx ON estpendmv (estpendmvprocod, estpendmvempparcod);

CREATE TABLE estreprocessomv (
    estreprocessomvcod serial NOT NULL,
    estreprocessomvempparcod integer NOT NULL,
    estreprocessomvprocod integer NOT NULL,
    estreprocessomvcadhorario timestamp,
    estreprocessomvcadusuparcod integer,
    estreprocessomvnatcod varchar(10),
    estreprocessomvesp varchar(4),
    estreprocessomvdoccod integer,
    estreprocessomvuvecod integer,
    estreprocessomvuvedes varchar(60),
    estreprocessomvuveun varchar(10),
    estreprocessomvuvemult double precision,
    estreprocessomvqtde double precision,
    estreprocessomvestqtde double precision, -- reprocessing balance before the movement
    estreprocessomvrotina varchar(100),
    estreprocessomvhistorico text,
    CONSTRAINT estreprocessomv_pkey PRIMARY KEY (estreprocessomvcod),
    CONSTRAINT estreprocessomv_estreprocessomvprocod_fkey
        FOREIGN KEY (estreprocessomvprocod) REFERENCES pro (procod)
);
CREATE INDEX estreprocessomv_estreprocessomvprocod_idx
    ON estreprocessomv (estreprocessomvprocod, estreprocessomvempparcod);

CREATE TABLE estlotemv (
    estlotemvcod serial NOT NULL,
    estlotemvempparcod integer NOT NULL,
    estlotemvprocod integer NOT NULL,
    estlotemvlotecod integer NOT NULL,
    estlotemvcadhorario timestamp,
    estlotemvcadusuparcod integer,
    estlotemvnatcod varchar(10),
    estlotemvesp varchar(4),
    estlotemvdoccod integer,
    estlotemvuvecod integer,
    estlotemvuvedes varchar(60),
    estlotemvuveun varchar(10),
    estlotemvuvemult double precision,
    estlotemvqtde double precision,         -- quantity moved
    estlotemvqtdelote double precision,     -- lot stock before the movement
    estlotemvrotina varchar(100),
    estlotemvhistorico text,
    CONSTRAINT estlotemv_pkey PRIMARY KEY (estlotemvcod),
    CONSTRAINT estlotemv_estlotemvprocod_fkey
        FOREIGN KEY (estlotemvprocod) REFERENCES pro (procod),
    CONSTRAINT estlotemv_estlotemvlotecod_fkey
        FOREIGN KEY (estlotemvlotecod) REFERENCES lote (lotecod)
);
CREATE INDEX estlotemv_lote_idx
    ON estlotemv (estlotemvempparcod, estlotemvprocod, estlotemvlotecod);
CREATE INDEX estlotemv_estlotemvlotecod_idx ON estlotemv (estlotemvlotecod);

CREATE TABLE estlotependmv (
    estlotependmvcod serial NOT NULL,
    estlotependmvempparcod integer NOT NULL,
    estlotependmvprocod integer NOT NULL,
    estlotependmvlotecod integer NOT NULL,
    estlotependmvcadhorario timestamp,
    estlotependmvcadusuparcod integer,
    estlotependmvnatcod varchar(10),
    estlotependmvesp varchar(4),
    estlotependmvdoccod integer,
    estlotependmvuvecod integer,
    estlotependmvuvedes varchar(60),
    estlotependmvuveun varchar(10),
    estlotependmvuvemult double precision,
    estlotependmvqtde double precision,
    estlotependmvqtdelote double precision, -- pending lot stock before the movement
    estlotependmvrotina varchar(100),
    estlotependmvhistorico text,
    CONSTRAINT estlotependmv_pkey PRIMARY KEY (estlotependmvcod),
    CONSTRAINT estlotependmv_estlotependmvprocod_fkey
        FOREIGN KEY (estlotependmvprocod) REFERENCES pro (procod),
    CONSTRAINT estlotependmv_estlotependmvlotecod_fkey
        FOREIGN KEY (estlotependmvlotecod) REFERENCES lote (lotecod)
);
CREATE INDEX estlotependmv_lote_idx
    ON estlotependmv (estlotependmvempparcod, estlotependmvprocod, estlotependmvlotecod);
CREATE INDEX estlotependmv_estlotependmvprocod_idx ON estlotependmv (estlotependmvprocod);
CREATE INDEX estlotependmv_estlotependmvlotecod_idx ON estlotependmv (estlotependmvlotecod);

-- Purchase orders of a company (pcsta AA open, FT received by goods receipt, EX deleted). The
-- number comes from "pc_pccod_seq", one series for every company. Money totals are
-- numeric(15,2); pcobs is written by its own statement. The screens require supplier, operation,
-- plan, charge type, value and delivery date; the columns stay nullable for the registers that
-- only check whether an order names a party. pcvt and pcfunparcod are the goods receipt's names
-- of pcvltotal and pcaltusuparcod (pairs below). The user stamps (0 before a login) are keyed on
-- their generated copies.
CREATE TABLE pc (
    pccod serial NOT NULL,                  -- drawn from "pc_pccod_seq"
    pcempparcod integer,                    -- company
    pcsta varchar(2),                       -- AA open, FT received, EX deleted
    pcforparcod integer,                    -- supplier
    pcrepparcod integer,                    -- supplier's representative
    pcopnfcod integer,                      -- fiscal operation of the expected entry
    pcplpgcod integer,                      -- payment plan
    pctccod integer,                        -- charge type
    pccol integer,
    pcvltotal numeric(15,2),                -- products value
    pcvt numeric(15,2),
    pcdtprog date,                          -- expected delivery
    pctipofrete varchar(1),                 -- C CIF, F FOB
    pcqtdedias double precision,
    pcvlfrete numeric(15,2),
    pcvlst numeric(15,2),
    pcvlipi numeric(15,2),
    pcvloutrasdesp numeric(15,2),
    pcvldespforn numeric(15,2),
    pcvldesc numeric(15,2),
    pcvlicms numeric(15,2),
    pcvlpiscofins numeric(15,2),
    pcobs text,
    pccadusuparcod integer,
    pccadhorario timestamp,
    pcaltusuparcod integer,
    pcfunparcod integer,
    pcalthorario timestamp,
    pcacao text,
    -- The receipt state the goods receipt against an order writes: items ordered and received,
    -- the value received, the receipt's observation; pcdpe is the receipt's name of pcdtprog.
    pcqtdetitens integer,
    pcqtdetitensent integer,
    pcvtent numeric(15,2),
    pc_pcsobs text,
    pcea varchar(1),
    pcdpe date,
    pccadusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(pccadusuparcod, 0)) STORED,
    pcaltusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(pcaltusuparcod, 0)) STORED,
    CONSTRAINT pc_pkey PRIMARY KEY (pccod),
    CONSTRAINT pc_pccadusuparcod_fkey FOREIGN KEY (pccadusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT pc_pcaltusuparcod_fkey FOREIGN KEY (pcaltusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT pc_pcempparcod_fkey FOREIGN KEY (pcempparcod) REFERENCES emp (empparcod),
    CONSTRAINT pc_pcforparcod_fkey FOREIGN KEY (pcforparcod) REFERENCES par (parcod),
    CONSTRAINT pc_pcrepparcod_fkey FOREIGN KEY (pcrepparcod) REFERENCES par (parcod),
    CONSTRAINT pc_pcopnfcod_fkey FOREIGN KEY (pcopnfcod) REFERENCES opnf (opnfcod),
    CONSTRAINT pc_pcplpgcod_fkey FOREIGN KEY (pcplpgcod) REFERENCES plpg (plpgcod),
    CONSTRAINT pc_pctccod_fkey FOREIGN KEY (pctccod) REFERENCES tc (tccod)
);
CREATE INDEX pc_pcempparcod_pcsta_idx ON pc (pcempparcod, pcsta);
CREATE INDEX pc_pcsta_idx ON pc (pcsta);
CREATE INDEX pc_pcforparcod_idx ON pc (pcforparcod);
CREATE INDEX pc_pcrepparcod_idx ON pc (pcrepparcod);
CREATE INDEX pc_pcopnfcod_idx ON pc (pcopnfcod);
CREATE INDEX pc_pcplpgcod_idx ON pc (pcplpgcod);
CREATE INDEX pc_pctccod_idx ON pc (pctccod);
CREATE INDEX pc_pccadusuparcod_idx ON pc (pccadusuparcod_chave);
CREATE INDEX pc_pcaltusuparcod_idx ON pc (pcaltusuparcod_chave);

-- Purchase-order items: one row per product per order. Quantities count supplier packages of
-- pciuvemult units; unit values and costs numeric(15,4). pciseq is a plain column. The goods
-- receipt's names pciuvessegcod and pciprcompra are pairs of pciuvecod and pcivl.
CREATE TABLE pci (
    pcipcempparcod integer,                 -- company
    pcipccod integer NOT NULL,              -- purchase order
    pciseq integer,
    pciprocod integer NOT NULL,             -- product
    pciuvecod integer,                      -- packaging
    pciuvessegcod integer,
    pciuvedes varchar(60),
    pciuveun varchar(10),
    pciuvemult double precision,            -- units per supplier package
    pcimultentr double precision,
    pciqtde double precision,               -- quantity ordered, in supplier packages
    pciqtdeent double precision,            -- quantity received so far, in the same packaging
    pcivl numeric(15,4),                    -- purchase value per supplier package
    pciprcompra numeric(15,4),
    pcivlun numeric(15,4),
    pcipercdesc double precision, pcivldesc numeric(15,4), pcivlundesc numeric(15,4),
    pcipercipi double precision, pcivlipi numeric(15,4), pcivlunipi numeric(15,4),
    pciperccredicms double precision, pcivlcredicms numeric(15,4), pcivluncredicms numeric(15,4),
    pcipercst double precision, pcivlst numeric(15,4), pcivlunst numeric(15,4),
    pcipercfrete double precision, pcivlfrete numeric(15,4), pcivlunfrete numeric(15,4),
    pcipercoutrasdesp double precision, pcivloutrasdesp numeric(15,4),
    pcivlunoutrasdesp numeric(15,4),
    pcipercoutrasdespforn double precision, pcivloutrasdespforn numeric(15,4),
    pcivlunoutrasdespforn numeric(15,4),
    pciperccredpiscofins double precision, pcivlcredpiscofins numeric(15,4),
    pcivluncredpiscofins numeric(15,4),
    pcicustocompra numeric(15,4),
    pcicustoreal numeric(15,4),
    pcivlvensug numeric(15,4),
    pcidue date,
    -- Tax and cost snapshot of the ordered quantity read by the goods receipt against the
    -- order; nothing writes them yet (a capture of the supplier's XML fills the item): read as
    -- 0 or empty.
    pcialiqicms numeric(15,4), pci_valor_vbcicms numeric(15,4), pci_valor_visento numeric(15,4),
    pci_valor_voutros numeric(15,4), pci_valor_vbcicmsret numeric(15,4),
    pci_subtrib_perc_iva numeric(15,4), pci_subtrib_perc_subtrib numeric(15,4),
    pcigtcst varchar(3), pcigtcfopcod integer, pcigtcsosncod varchar(3),
    pcigtpauta numeric(15,4), pcigtpautaret numeric(15,4),
    pci_valor_gtpercrbcicms numeric(15,4), pci_valor_gtpercrbcicmsret numeric(15,4),
    pci_valor_seguro numeric(15,4), pci_custoadic_desp_fin numeric(15,4),
    pci_custoadic_bon_prod numeric(15,4), pci_custoadic_bon_valor numeric(15,4),
    pcivendor numeric(15,4), pci_credicms_perc numeric(15,4), pci_credicms numeric(15,4),
    pcipis numeric(15,4), pcipis_cst varchar(2), pcipis_aliqvalor numeric(15,4),
    pcipis_percred numeric(15,4), pcicofins numeric(15,4), pcicofins_cst varchar(2),
    pcicofins_aliqvalor numeric(15,4), pcicofins_percred numeric(15,4),
    pcicadusuparcod integer,
    pcicadhorario timestamp,
    pcialtusuparcod integer,
    pcialthorario timestamp,
    pciacao text,
    pcicadusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(pcicadusuparcod, 0)) STORED,
    pcialtusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(pcialtusuparcod, 0)) STORED,
    CONSTRAINT pci_pkey PRIMARY KEY (pcipccod, pciprocod),
    CONSTRAINT pci_pcipcempparcod_fkey FOREIGN KEY (pcipcempparcod) REFERENCES emp (empparcod),
    CONSTRAINT pci_pcicadusuparcod_fkey FOREIGN KEY (pcicadusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT pci_pcialtusuparcod_fkey FOREIGN KEY (pcialtusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT pci_pcipccod_fkey FOREIGN KEY (pcipccod) REFERENCES pc (pccod) ON DELETE CASCADE,
    CONSTRAINT pci_pciprocod_fkey FOREIGN KEY (pciprocod) REFERENCES pro (procod),
    CONSTRAINT pci_pciuvecod_fkey FOREIGN KEY (pciuvecod) REFERENCES uve_base (uvecod)
);
CREATE INDEX pci_pciprocod_idx ON pci (pciprocod);
CREATE INDEX pci_pciuvecod_idx ON pci (pciuvecod);
CREATE INDEX pci_pcipcempparcod_idx ON pci (pcipcempparcod);
CREATE INDEX pci_pcicadusuparcod_idx ON pci (pcicadusuparcod_chave);
CREATE INDEX pci_pcialtusuparcod_idx ON pci (pcialtusuparcod_chave);

-- Payable instalments of a purchase order (number from 1). pcpgdvenc and pcpgvalor are the
-- goods receipt's names of the due date and the value.
CREATE TABLE pcpg (
    pcpgpcempparcod integer,                -- company
    pcpgpccod integer NOT NULL,             -- purchase order
    pcpgcod integer NOT NULL,               -- instalment number
    pcpgtccod integer,                      -- charge type
    pcpgvl numeric(15,2),
    pcpgvalor numeric(15,2),
    pcpgdtvenc date,
    pcpgdvenc date,
    pcpgpz integer,                         -- days from the order's date to the due date
    pcpgperc numeric(15,4),                 -- share (%) of the order's instalments
    CONSTRAINT pcpg_pkey PRIMARY KEY (pcpgpccod, pcpgcod),
    CONSTRAINT pcpg_pcpgpccod_fkey FOREIGN KEY (pcpgpccod) REFERENCES pc (pccod) ON DELETE CASCADE,
    CONSTRAINT pcpg_pcpgtccod_fkey FOREIGN KEY (pcpgtccod) REFERENCES tc (tccod),
    CONSTRAINT pcpg_pcpgpcempparcod_fkey FOREIGN KEY (pcpgpcempparcod) REFERENCES emp (empparcod)
);
CREATE INDEX pcpg_pcpgpcempparcod_idx ON pcpg (pcpgpcempparcod);
CREATE INDEX pcpg_pcpgtccod_idx ON pcpg (pcpgtccod);

-- The goods receipt reads an order's instalments as a term and a share: both follow the rows
-- the order register writes (every instalment of the order again when one changes).
CREATE OR REPLACE FUNCTION f_pcpg_prazos() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_pc integer := CASE WHEN TG_OP = 'DELETE' THEN OLD.pcpgpccod ELSE NEW.pcpgpccod END;
BEGIN
    UPDATE pcpg g
       SET pcpgpz = g.pcpgdtvenc - p.pccadhorario::date,
           pcpgperc = CASE WHEN t.soma > 0 THEN round(g.pcpgvl / t.soma * 100, 4) END
      FROM pc p, (SELECT sum(pcpgvl) AS soma FROM pcpg WHERE pcpgpccod = v_pc) t
     WHERE g.pcpgpccod = v_pc AND p.pccod = v_pc;
    RETURN NULL;
END;
$$;

CREATE TRIGGER pcpg_prazos AFTER INSERT OR DELETE OR UPDATE OF pcpgvl, pcpgvalor, pcpgdtvenc,
    pcpgdvenc ON pcpg FOR EACH ROW EXECUTE FUNCTION f_pcpg_prazos();

INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('pc', 'pcvltotal', 'pcvt', NULL),
    ('pc', 'pcdtprog', 'pcdpe', NULL),
    ('pc', 'pcaltusuparcod', 'pcfunparcod', NULL),
    ('pci', 'pciuvecod', 'pciuvessegcod', NULL),
    ('pci', 'pcivl', 'pciprcompra', NULL),
    ('pcpg', 'pcpgdtvenc', 'pcpgdvenc', NULL),
    ('pcpg', 'pcpgvl', 'pcpgvalor', NULL);

-- Stock adjustments: entries and exits of a company's products with a reason, written once and
-- never changed; each item moved the stock through f_insert_estmv at the save. The user stamps
-- name the session's user (0 before a login), keyed on their generated copies.
CREATE SEQUENCE ajusteest_ajusteestcod_seq;
CREATE TABLE ajusteest (
    ajusteestcod integer NOT NULL DEFAULT nextval('ajusteest_ajusteestcod_seq'),
    ajusteestempparcod integer NOT NULL,    -- company
    ajusteestcadusuparcod integer NOT NULL, -- user and server moment of the last post
    ajusteestcadhorario timestamp NOT NULL,
    ajusteestmotivo varchar(254) NOT NULL,  -- reason, upper case
    ajusteestesp varchar(2) NOT NULL,       -- stock adjusted: G, GC or C
    ajusteestacao varchar(100),             -- text of the last action
    ajusteestcadusuparcod_chave integer
        GENERATED ALWAYS AS (NULLIF(ajusteestcadusuparcod, 0)) STORED,
    CONSTRAINT ajusteest_pkey PRIMARY KEY (ajusteestcod),
    CONSTRAINT ajusteest_ajusteestesp_check CHECK (ajusteestesp IN ('G', 'GC', 'C')),
    CONSTRAINT ajusteest_ajusteestempparcod_fkey
        FOREIGN KEY (ajusteestempparcod) REFERENCES emp (empparcod),
    CONSTRAINT ajusteest_ajusteestcadusuparcod_chave_fkey
        FOREIGN KEY (ajusteestcadusuparcod_chave) REFERENCES par (parcod)
);
ALTER SEQUENCE ajusteest_ajusteestcod_seq OWNED BY ajusteest.ajusteestcod;
CREATE INDEX ajusteest_ajusteestempparcod_idx ON ajusteest (ajusteestempparcod);
CREATE INDEX ajusteest_ajusteestcadusuparcod_chave_idx ON ajusteest (ajusteestcadusuparcod_chave);

-- The items of an adjustment: one per product, the quantity in packages of the item's
-- packaging, "E" entry or "S" exit.
CREATE TABLE ajusteesti (
    ajusteestiajusteestcod integer NOT NULL,
    ajusteestiprocod integer NOT NULL,
    ajusteestiuvecod integer NOT NULL,
    ajusteestiuvedes varchar(60) NOT NULL,
    ajusteestiuveun varchar(10) NOT NULL,
    ajusteestiuvemult double precision NOT NULL,
    ajusteestinatureza char(1) NOT NULL,
    ajusteestiqtde double precision NOT NULL,
    ajusteesticadusuparcod integer,
    ajusteesticadhorario timestamp,
    ajusteestiacao varchar(100),
    ajusteesticadusuparcod_chave integer
        GENERATED ALWAYS AS (NULLIF(ajusteesticadusuparcod, 0)) STORED,
    CONSTRAINT ajusteesti_pkey PRIMARY KEY (ajusteestiajusteestcod, ajusteestiprocod),
    CONSTRAINT ajusteesti_ajusteestinatureza_check CHECK (ajusteestinatureza IN ('E', 'S')),
    CONSTRAINT ajusteesti_ajusteestiqtde_check CHECK (ajusteestiqtde > 0),
    CONSTRAINT ajusteesti_ajusteestiajusteestcod_fkey
        FOREIGN KEY (ajusteestiajusteestcod) REFERENCES ajusteest (ajusteestcod),
    CONSTRAINT ajusteesti_ajusteestiprocod_fkey
        FOREIGN KEY (ajusteestiprocod) REFERENCES pro (procod),
    CONSTRAINT ajusteesti_ajusteestiuvecod_fkey
        FOREIGN KEY (ajusteestiuvecod) REFERENCES uve_base (uvecod),
    CONSTRAINT ajusteesti_ajusteesticadusuparcod_chave_fkey
        FOREIGN KEY (ajusteesticadusuparcod_chave) REFERENCES par (parcod)
);
CREATE INDEX ajusteesti_ajusteestiprocod_idx ON ajusteesti (ajusteestiprocod);
CREATE INDEX ajusteesti_ajusteestiuvecod_idx ON ajusteesti (ajusteestiuvecod);
CREATE INDEX ajusteesti_ajusteesticadusuparcod_chave_idx
    ON ajusteesti (ajusteesticadusuparcod_chave);

-- The products of an inventory with their two counts (and who entered them), the book count, the
-- differences stored when each count was entered and the stock snapshot taken when the count is
-- applied.
CREATE TABLE itens_inventario (
    i_inv_id integer NOT NULL,
    i_proid integer NOT NULL,
    i_estempparcod integer NOT NULL,
    i_qtde1 double precision,
    i_qtde2 double precision,
    i_usr1 integer,
    i_usr2 integer,
    i_qtdecont double precision,
    i_dif_estoque double precision,         -- i_qtde1 - estqtde when count 1 was entered
    i_dif_estoque_cont double precision,    -- i_qtdecont - estqtdecont
    i_estqtde double precision,
    i_estqtderes double precision,
    i_estqtdebloq double precision,
    i_estqtdepend double precision,
    i_estqtdiverg double precision,
    i_estqtdecont double precision,
    CONSTRAINT itens_inventario_pkey PRIMARY KEY (i_inv_id, i_proid, i_estempparcod),
    CONSTRAINT itens_inventario_i_inv_id_fkey FOREIGN KEY (i_inv_id) REFERENCES inventario (inv_id),
    CONSTRAINT itens_inventario_i_proid_fkey FOREIGN KEY (i_proid) REFERENCES pro (procod),
    CONSTRAINT itens_inventario_i_estempparcod_fkey
        FOREIGN KEY (i_estempparcod) REFERENCES emp (empparcod),
    CONSTRAINT itens_inventario_i_usr1_fkey
        FOREIGN KEY (i_usr1) REFERENCES par (parcod) ON DELETE SET NULL,
    CONSTRAINT itens_inventario_i_usr2_fkey
        FOREIGN KEY (i_usr2) REFERENCES par (parcod) ON DELETE SET NULL
);
CREATE INDEX itens_inventario_i_proid_idx ON itens_inventario (i_proid);
CREATE INDEX itens_inventario_i_estempparcod_idx ON itens_inventario (i_estempparcod);
CREATE INDEX itens_inventario_i_usr1_idx ON itens_inventario (i_usr1);
CREATE INDEX itens_inventario_i_usr2_idx ON itens_inventario (i_usr2);

-- The lots of an inventory: every lot of every stocked product of the company.
CREATE TABLE ilotes_inventario (
    ilinvcod integer NOT NULL,
    ilprocod integer NOT NULL,
    illotecod integer NOT NULL,
    ilestempparcod integer NOT NULL,
    ilqtde1 double precision,
    ilqtde2 double precision,
    ilusr1 integer,
    ilusr2 integer,
    ilqtdecont double precision,
    ildifestoque double precision,          -- ilqtde1 - estloteqtde
    ilestqtde double precision,
    CONSTRAINT ilotes_inventario_pkey PRIMARY KEY (ilinvcod, ilprocod, illotecod),
    CONSTRAINT ilotes_inventario_ilinvcod_fkey FOREIGN KEY (ilinvcod) REFERENCES inventario (inv_id),
    CONSTRAINT ilotes_inventario_ilprocod_fkey FOREIGN KEY (ilprocod) REFERENCES pro (procod),
    CONSTRAINT ilotes_inventario_illotecod_fkey FOREIGN KEY (illotecod) REFERENCES lote (lotecod),
    CONSTRAINT ilotes_inventario_ilestempparcod_fkey
        FOREIGN KEY (ilestempparcod) REFERENCES emp (empparcod),
    CONSTRAINT ilotes_inventario_ilusr1_fkey
        FOREIGN KEY (ilusr1) REFERENCES par (parcod) ON DELETE SET NULL,
    CONSTRAINT ilotes_inventario_ilusr2_fkey
        FOREIGN KEY (ilusr2) REFERENCES par (parcod) ON DELETE SET NULL
);
CREATE INDEX ilotes_inventario_ilprocod_idx ON ilotes_inventario (ilprocod);
CREATE INDEX ilotes_inventario_illotecod_idx ON ilotes_inventario (illotecod);
CREATE INDEX ilotes_inventario_ilestempparcod_idx ON ilotes_inventario (ilestempparcod);
CREATE INDEX ilotes_inventario_ilusr1_idx ON ilotes_inventario (ilusr1);
CREATE INDEX ilotes_inventario_ilusr2_idx ON ilotes_inventario (ilusr2);

-- Collector counts (online, by barcode): one row per count, one contagemi row per scan; a count
-- cancelled without scans is deleted.
CREATE SEQUENCE contagem_contagcod_seq;
CREATE TABLE contagem (
    contagcod integer NOT NULL DEFAULT nextval('contagem_contagcod_seq'),
    contagempparcod integer NOT NULL,       -- company
    contagusuparcod integer NOT NULL,       -- counter (the user's employee party)
    contaginihorario timestamp,             -- last write of the row
    contagfimhorario timestamp,
    contagsta varchar(2),                   -- AB open, FE finished
    CONSTRAINT contagem_pkey PRIMARY KEY (contagcod),
    CONSTRAINT contagem_contagempparcod_fkey FOREIGN KEY (contagempparcod) REFERENCES emp (empparcod),
    CONSTRAINT contagem_contagusuparcod_fkey FOREIGN KEY (contagusuparcod) REFERENCES par (parcod)
);
ALTER SEQUENCE contagem_contagcod_seq OWNED BY contagem.contagcod;
CREATE INDEX contagem_contagempparcod_idx ON contagem (contagempparcod);
CREATE INDEX contagem_contagusuparcod_idx ON contagem (contagusuparcod, contagsta);

CREATE TABLE contagemi (
    contagicod serial NOT NULL,
    contagicontagcod integer NOT NULL,
    contagicodbar varchar(30),
    contagiprocod integer NOT NULL,
    contagiqtde integer NOT NULL,           -- a whole number
    contagicadhorario timestamp,
    contagiuvecod integer,
    contagiuvedes varchar(60),
    contagiuveun varchar(10),
    contagiuvemult double precision,        -- kept as the packaging has it
    CONSTRAINT contagemi_pkey PRIMARY KEY (contagicod),
    CONSTRAINT contagemi_contagicontagcod_fkey
        FOREIGN KEY (contagicontagcod) REFERENCES contagem (contagcod) ON DELETE CASCADE,
    CONSTRAINT contagemi_contagiprocod_fkey FOREIGN KEY (contagiprocod) REFERENCES pro (procod),
    CONSTRAINT contagemi_contagiuvecod_fkey FOREIGN KEY (contagiuvecod) REFERENCES uve_base (uvecod)
);
CREATE INDEX contagemi_contagicontagcod_idx ON contagemi (contagicontagcod);
CREATE INDEX contagemi_contagiprocod_idx ON contagemi (contagiprocod);
CREATE INDEX contagemi_contagiuvecod_idx ON contagemi (contagiuvecod);

-- The bonuses of purchase orders, so far the columns the finance registers check before a
-- delete (a bonus type, a collection type). The purchase-order screens add theirs.
CREATE TABLE pctbon (
    pctbonpccod integer NOT NULL,           -- purchase order
    pctbontboncod integer NOT NULL,         -- bonus type
    pctbontccod integer,                    -- collection type
    CONSTRAINT pctbon_pkey PRIMARY KEY (pctbonpccod, pctbontboncod),
    CONSTRAINT pctbon_pctbonpccod_fkey FOREIGN KEY (pctbonpccod) REFERENCES pc (pccod),
    CONSTRAINT pctbon_pctbontboncod_fkey FOREIGN KEY (pctbontboncod) REFERENCES tbon (tboncod),
    CONSTRAINT pctbon_pctbontccod_fkey FOREIGN KEY (pctbontccod) REFERENCES tc (tccod)
);
CREATE INDEX pctbon_pctbontboncod_idx ON pctbon (pctbontboncod);
CREATE INDEX pctbon_pctbontccod_idx ON pctbon (pctbontccod);

-- The bonus lines of purchase orders: per order and product, the bonus quantity ordered and
-- the part of it already received (the entry screen's bonus check reads both).
CREATE TABLE pcib (
    pcibpctbonpccod integer NOT NULL,       -- purchase order
    pcibpctbonpcempparcod integer,          -- company of the order
    pcibpctbontccod integer,                -- collection type
    pcibprocod integer,                     -- product
    pcibqtde double precision,              -- bonus quantity ordered
    pcibqtdeent double precision,           -- bonus quantity received so far
    CONSTRAINT pcib_pcibpctbonpccod_fkey FOREIGN KEY (pcibpctbonpccod) REFERENCES pc (pccod),
    CONSTRAINT pcib_pcibpctbontccod_fkey FOREIGN KEY (pcibpctbontccod) REFERENCES tc (tccod),
    CONSTRAINT pcib_pcibprocod_fkey FOREIGN KEY (pcibprocod) REFERENCES pro (procod),
    CONSTRAINT pcib_pcibpctbonpcempparcod_fkey FOREIGN KEY (pcibpctbonpcempparcod)
        REFERENCES emp (empparcod)
);
CREATE INDEX pcib_pcibpctbonpccod_idx ON pcib (pcibpctbonpccod);
CREATE INDEX pcib_pcibpctbontccod_idx ON pcib (pcibpctbontccod);
CREATE INDEX pcib_pcibprocod_idx ON pcib (pcibprocod);
CREATE INDEX pcib_pcibpctbonpcempparcod_idx ON pcib (pcibpctbonpcempparcod);

-- Production cost items (labour, energy, packaging services …), charged per batch.
CREATE SEQUENCE seq_icp;
CREATE TABLE icp (
    icpcod integer NOT NULL DEFAULT nextval('seq_icp'),
    icpdes varchar(40),
    CONSTRAINT icp_pkey PRIMARY KEY (icpcod)
);
ALTER SEQUENCE seq_icp OWNED BY icp.icpcod;

-- A product's composition: finished units one batch yields …
CREATE TABLE proacabado (
    proacabprocod integer NOT NULL,
    proacabqtde double precision NOT NULL DEFAULT 1,
    CONSTRAINT proacabado_pkey PRIMARY KEY (proacabprocod),
    CONSTRAINT proacabado_proacabprocod_fkey FOREIGN KEY (proacabprocod) REFERENCES pro (procod),
    CONSTRAINT proacabado_proacabqtde_check CHECK (proacabqtde > 0)
);

-- … the raw materials one batch consumes (base units) …
CREATE TABLE promp (
    prompprocod integer NOT NULL,
    prompmpcod integer NOT NULL,
    prompmpqtde double precision,
    CONSTRAINT promp_pkey PRIMARY KEY (prompprocod, prompmpcod),
    CONSTRAINT promp_prompprocod_fkey FOREIGN KEY (prompprocod) REFERENCES pro (procod),
    CONSTRAINT promp_prompmpcod_fkey FOREIGN KEY (prompmpcod) REFERENCES pro (procod)
);
CREATE INDEX promp_prompmpcod_idx ON promp (prompmpcod);

-- … and the cost items charged per batch.
CREATE TABLE proicp (
    proicpprocod integer NOT NULL,
    proicpicpcod integer NOT NULL,
    proicpv numeric(15,4),
    CONSTRAINT proicp_pkey PRIMARY KEY (proicpprocod, proicpicpcod),
    CONSTRAINT proicp_proicpprocod_fkey FOREIGN KEY (proicpprocod) REFERENCES pro (procod),
    CONSTRAINT proicp_proicpicpcod_fkey FOREIGN KEY (proicpicpcod) REFERENCES icp (icpcod)
);
CREATE INDEX proicp_proicpicpcod_idx ON proicp (proicpicpcod);

-- The cost items charged to an item of a production order (copied from the composition when
-- the item is entered).
CREATE TABLE opiicp (
    opiicpopiopcod integer NOT NULL,
    opiicpopiprocod integer NOT NULL,
    opiicpicpcod integer NOT NULL,
    opiicpicpv numeric(15,4),
    CONSTRAINT opiicp_pkey PRIMARY KEY (opiicpopiopcod, opiicpopiprocod, opiicpicpcod),
    CONSTRAINT opiicp_opi_fkey FOREIGN KEY (opiicpopiopcod, opiicpopiprocod)
        REFERENCES opi (opiopcod, opiprocod) ON DELETE CASCADE,
    CONSTRAINT opiicp_opiicpicpcod_fkey FOREIGN KEY (opiicpicpcod) REFERENCES icp (icpcod)
);
CREATE INDEX opiicp_opiicpicpcod_idx ON opiicp (opiicpicpcod);

-- Lotes a production order's items were produced into: batches accumulated over the entries.
CREATE TABLE opilote (
    opiloteopempparcod integer NOT NULL,
    opiloteopcod integer NOT NULL,
    opiloteprocod integer NOT NULL,
    opiloteuvecod integer NOT NULL,
    opiloteuvedes varchar(60),
    opiloteuveun varchar(10),
    opiloteuvemult double precision,
    opilotelotecod integer NOT NULL,
    opiloteqtde double precision NOT NULL DEFAULT 0,
    opilotecadusuparcod integer,
    opilotecadhorario timestamp,
    opilotealtusuparcod integer,
    opilotealthorario timestamp,
    CONSTRAINT opilote_pkey PRIMARY KEY (opiloteopcod, opiloteprocod, opiloteuvecod,
                                         opilotelotecod),
    CONSTRAINT opilote_opi_fkey FOREIGN KEY (opiloteopcod, opiloteprocod)
        REFERENCES opi (opiopcod, opiprocod) ON DELETE CASCADE,
    CONSTRAINT opilote_opiloteopempparcod_fkey FOREIGN KEY (opiloteopempparcod)
        REFERENCES emp (empparcod),
    CONSTRAINT opilote_opiloteuvecod_fkey FOREIGN KEY (opiloteuvecod) REFERENCES uve_base (uvecod),
    CONSTRAINT opilote_opilotelotecod_fkey FOREIGN KEY (opilotelotecod) REFERENCES lote (lotecod),
    CONSTRAINT opilote_opilotecadusuparcod_fkey FOREIGN KEY (opilotecadusuparcod)
        REFERENCES par (parcod),
    CONSTRAINT opilote_opilotealtusuparcod_fkey FOREIGN KEY (opilotealtusuparcod)
        REFERENCES par (parcod)
);
CREATE INDEX opilote_opiloteopempparcod_idx ON opilote (opiloteopempparcod);
CREATE INDEX opilote_opiloteuvecod_idx ON opilote (opiloteuvecod);
CREATE INDEX opilote_opilotelotecod_idx ON opilote (opilotelotecod);
CREATE INDEX opilote_opilotecadusuparcod_idx ON opilote (opilotecadusuparcod);
CREATE INDEX opilote_opilotealtusuparcod_idx ON opilote (opilotealtusuparcod);

-- One row per item and production entry (or reversal): the batches produced in it and the
-- item's loss after it.
CREATE TABLE opmv (
    opmvcod serial NOT NULL,
    opmvcadusuparcod integer,
    opmvcadhorario timestamp,
    opmvopcod integer NOT NULL,
    opmvprocod integer NOT NULL,
    opmvqtde double precision,
    opmvqtdeperda double precision,
    CONSTRAINT opmv_pkey PRIMARY KEY (opmvcod),
    CONSTRAINT opmv_opi_fkey FOREIGN KEY (opmvopcod, opmvprocod)
        REFERENCES opi (opiopcod, opiprocod) ON DELETE CASCADE,
    CONSTRAINT opmv_opmvcadusuparcod_fkey FOREIGN KEY (opmvcadusuparcod) REFERENCES par (parcod)
);
CREATE INDEX opmv_opmvopcod_idx ON opmv (opmvopcod, opmvprocod);
CREATE INDEX opmv_opmvcadusuparcod_idx ON opmv (opmvcadusuparcod);
