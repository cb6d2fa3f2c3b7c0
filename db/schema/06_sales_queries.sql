-- Order queries and the basic-basket line: so far the basket proposals and the production
-- orders as the order lists of the loading by order read them (a proposal's description
-- through the order's production order). The basket screens add their columns here.

-- Basket proposals.
CREATE SEQUENCE cbprop_cbpropcod_seq;

CREATE TABLE cbprop (
    cbpropcod integer NOT NULL DEFAULT nextval('cbprop_cbpropcod_seq'),
    cbpropdes varchar(100),
    cbpropcadusuparcod integer,             -- creation: user's party and server time
    cbpropcadhorario timestamp,
    cbpropaltusuparcod integer,             -- last change
    cbpropalthorario timestamp,
    cbpropacao varchar(100),                -- last action ("INSERT-Tela Proposta Cesta Básica" …)
    cbpropsta varchar(2) NOT NULL DEFAULT 'P', -- "P" pending, "A" approved
    cbpropdtprog date,                      -- programmed for
    cbproplpcod integer,                    -- price book the items were priced from
    cbpropplpgcod integer,                  -- payment plan
    cbproptccod integer,                    -- collection type
    cbpropcadcli varchar(1) NOT NULL DEFAULT 'N', -- "N" registered client, "S" prospective one
    cbpropcliparcod integer,                -- registered client (NULL for a prospective one)
    cbpropclinome varchar(80),              -- prospective client's data
    cbpropclicnpj varchar(18),
    cbpropcliuf varchar(2),
    cbpropclimuncod integer,
    cbpropecliemail varchar(80),
    cbpropclifone varchar(15),
    cbpropclicontato varchar(80),
    cbpropcadpro varchar(1) NOT NULL DEFAULT 'A', -- approval: "C" registers a basket, "A" updates the reference
    cbpropcbprocod integer,                 -- reference basket product (NULL: none)
    cbpropvl numeric(15,2) NOT NULL DEFAULT 0,     -- items at their prices
    cbproppercdesc double precision NOT NULL DEFAULT 0,
    cbpropvlven numeric(15,2) NOT NULL DEFAULT 0,  -- sale value after the discount
    cbpropobs varchar(254),                 -- for the client
    cbpropobssep text,                      -- for separation
    cbpropobsnf text,                       -- for the invoice
    CONSTRAINT cbprop_pkey PRIMARY KEY (cbpropcod),
    CONSTRAINT cbprop_cbpropsta_check CHECK (cbpropsta IN ('P', 'A')),
    CONSTRAINT cbprop_cbpropcadusuparcod_fkey FOREIGN KEY (cbpropcadusuparcod) REFERENCES par (parcod),
    CONSTRAINT cbprop_cbpropaltusuparcod_fkey FOREIGN KEY (cbpropaltusuparcod) REFERENCES par (parcod),
    CONSTRAINT cbprop_cbproplpcod_fkey FOREIGN KEY (cbproplpcod) REFERENCES lp (lpcod),
    CONSTRAINT cbprop_cbpropplpgcod_fkey FOREIGN KEY (cbpropplpgcod) REFERENCES plpg (plpgcod),
    CONSTRAINT cbprop_cbpropcliparcod_fkey FOREIGN KEY (cbpropcliparcod) REFERENCES cli (cliparcod),
    CONSTRAINT cbprop_cbpropclimuncod_fkey FOREIGN KEY (cbpropclimuncod) REFERENCES mun (muncod),
    CONSTRAINT cbprop_cbpropcbprocod_fkey FOREIGN KEY (cbpropcbprocod) REFERENCES pro (procod)
);
ALTER SEQUENCE cbprop_cbpropcod_seq OWNED BY cbprop.cbpropcod;
CREATE INDEX cbprop_cbpropcadusuparcod_idx ON cbprop (cbpropcadusuparcod);
CREATE INDEX cbprop_cbpropaltusuparcod_idx ON cbprop (cbpropaltusuparcod);
CREATE INDEX cbprop_cbproplpcod_idx ON cbprop (cbproplpcod);
CREATE INDEX cbprop_cbpropplpgcod_idx ON cbprop (cbpropplpgcod);
CREATE INDEX cbprop_cbproptccod_idx ON cbprop (cbproptccod);
CREATE INDEX cbprop_cbpropcliparcod_idx ON cbprop (cbpropcliparcod);
CREATE INDEX cbprop_cbpropclimuncod_idx ON cbprop (cbpropclimuncod);
CREATE INDEX cbprop_cbpropcbprocod_idx ON cbprop (cbpropcbprocod);

-- Items of a proposal: one row per product.
CREATE TABLE cbpropi (
    cbpropicbpropcod integer NOT NULL,
    cbpropiprocod integer NOT NULL,
    cbpropivl numeric(15,4),                -- unit price (NULL: no price found)
    cbpropiqtde double precision NOT NULL DEFAULT 0, -- whole units
    cbpropipercdesc double precision NOT NULL DEFAULT 0, -- the header's discount at the save
    cbpropivlven numeric(15,4),             -- unit sale value after the discount
    CONSTRAINT cbpropi_pkey PRIMARY KEY (cbpropicbpropcod, cbpropiprocod),
    CONSTRAINT cbpropi_cbpropicbpropcod_fkey FOREIGN KEY (cbpropicbpropcod)
        REFERENCES cbprop (cbpropcod) ON DELETE CASCADE,
    CONSTRAINT cbpropi_cbpropiprocod_fkey FOREIGN KEY (cbpropiprocod) REFERENCES pro (procod)
);
CREATE INDEX cbpropi_cbpropiprocod_idx ON cbpropi (cbpropiprocod);

-- Production orders of the basket line (status "AA" open, "PD" produced, "EX" voided): one
-- series of codes for every company. While open, an order holds its items' stock: the remaining
-- baskets (planned less produced) times each item's quantity per basket, counted by
-- f_tratar_reserva. The stock subsystem's general orders add their columns here.
CREATE SEQUENCE op_opcod_seq;

CREATE TABLE op (
    opcod integer NOT NULL DEFAULT nextval('op_opcod_seq'),
    opempparcod integer,                    -- company
    opcadusuparcod integer,                 -- creation: user's party and server time
    opcadhorario timestamp,
    opaltusuparcod integer,                 -- last change
    opalthorario timestamp,
    opacao varchar(100),                    -- last action
    opsta varchar(2) NOT NULL DEFAULT 'AA', -- "AA" open, "PD" produced, "EX" voided
    opobs text,
    opobsentrada text,                      -- observation of the production entry
    opcbpropcod integer,                    -- the proposal (cbprop; NULL: none)
    CONSTRAINT op_pkey PRIMARY KEY (opcod),
    CONSTRAINT op_opcod_opempparcod_key UNIQUE (opcod, opempparcod),
    CONSTRAINT op_opempparcod_fkey FOREIGN KEY (opempparcod) REFERENCES emp (empparcod),
    CONSTRAINT op_opcadusuparcod_fkey FOREIGN KEY (opcadusuparcod) REFERENCES par (parcod),
    CONSTRAINT op_opaltusuparcod_fkey FOREIGN KEY (opaltusuparcod) REFERENCES par (parcod),
    CONSTRAINT op_opcbpropcod_fkey FOREIGN KEY (opcbpropcod) REFERENCES cbprop (cbpropcod)
);
ALTER SEQUENCE op_opcod_seq OWNED BY op.opcod;
CREATE INDEX op_opcbpropcod_idx ON op (opcbpropcod);
CREATE INDEX op_opempparcod_opsta_idx ON op (opempparcod, opsta);
CREATE INDEX op_opcadusuparcod_idx ON op (opcadusuparcod);
CREATE INDEX op_opaltusuparcod_idx ON op (opaltusuparcod);

-- The items of an order (baskets, or the finished products of a general order): planned,
-- produced and lost batches (NULL produced: nothing yet), the units one batch yields and the
-- costs of one batch (raw materials plus cost items).
CREATE TABLE opi (
    opiopcod integer NOT NULL,
    opiprocod integer NOT NULL,             -- the basket or finished product
    opiqtde double precision NOT NULL DEFAULT 0,
    opiqtdeate double precision,
    opiproacabqtde double precision,
    opiqtdeperda double precision,
    opicustocompra numeric(15,4),
    opicustoreal numeric(15,4),
    opicustomediocompra numeric(15,4),
    opicustomedioreal numeric(15,4),
    CONSTRAINT opi_pkey PRIMARY KEY (opiopcod, opiprocod),
    CONSTRAINT opi_opiopcod_fkey FOREIGN KEY (opiopcod) REFERENCES op (opcod) ON DELETE CASCADE,
    CONSTRAINT opi_opiprocod_fkey FOREIGN KEY (opiprocod) REFERENCES pro (procod)
);
CREATE INDEX opi_opiprocod_idx ON opi (opiprocod);

-- The items of each basket of an order: quantity per basket, list value, discount, sale value.
CREATE TABLE opimp (
    opimpopiopcod integer NOT NULL,
    opimpopiprocod integer NOT NULL,
    opimpprocod integer NOT NULL,           -- the item product
    opimpqtde double precision NOT NULL DEFAULT 0,
    opimpvl numeric(15,4),
    opimppercdesc double precision,
    opimpvlven numeric(15,4),
    opimpreprocesso varchar(1),             -- reprocessing mark of the item entry
    opimpcustocompra numeric(15,4),         -- costs of the row for one batch
    opimpcustoreal numeric(15,4),
    opimpcustomediocompra numeric(15,4),
    opimpcustomedioreal numeric(15,4),
    opimpopaberto boolean NOT NULL DEFAULT true, -- false once its order is neither "AA" nor "SP":
                                            -- kept by the trigger op_itens_abertos
    CONSTRAINT opimp_pkey PRIMARY KEY (opimpopiopcod, opimpopiprocod, opimpprocod),
    CONSTRAINT opimp_opi_fkey FOREIGN KEY (opimpopiopcod, opimpopiprocod)
        REFERENCES opi (opiopcod, opiprocod) ON DELETE CASCADE,
    CONSTRAINT opimp_opimpprocod_fkey FOREIGN KEY (opimpprocod) REFERENCES pro (procod)
);
CREATE INDEX opimp_opimpprocod_idx ON opimp (opimpprocod);
-- The items of open production orders by product: what the stock reservation reads, so that a
-- product's produced and voided orders, however many, cost it nothing.
CREATE INDEX opimp_aberto_produto_idx ON opimp (opimpprocod) WHERE opimpopaberto;

-- An order holds stock for its items while it is open ("AA") or separated ("SP"). Its items'
-- mark follows its status; a new item is open (the default), and so is an item moved to another
-- order: an open mark on a closed order's item only costs the recount a visit (it still reads the
-- order's status), a closed mark on an open order's item would lose its reservation.
CREATE OR REPLACE FUNCTION f_op_fechada(p_status varchar) RETURNS boolean
LANGUAGE sql IMMUTABLE AS $$
    SELECT coalesce(p_status, '') NOT IN ('AA', 'SP')
$$;

CREATE OR REPLACE FUNCTION f_op_itens_abertos() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE opimp SET opimpopaberto = NOT f_op_fechada(NEW.opsta)
    WHERE opimpopiopcod = NEW.opcod AND opimpopaberto = f_op_fechada(NEW.opsta);
    RETURN NULL;
END;
$$;

CREATE TRIGGER op_itens_abertos AFTER UPDATE OF opsta ON op
    FOR EACH ROW WHEN (f_op_fechada(OLD.opsta) <> f_op_fechada(NEW.opsta))
    EXECUTE FUNCTION f_op_itens_abertos();

CREATE OR REPLACE FUNCTION f_opimp_aberto_ao_mudar_de_ordem() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    NEW.opimpopaberto := true;
    RETURN NEW;
END;
$$;

CREATE TRIGGER opimp_aberto_ao_mudar_de_ordem BEFORE UPDATE OF opimpopiopcod ON opimp
    FOR EACH ROW WHEN (NEW.opimpopiopcod IS DISTINCT FROM OLD.opimpopiopcod)
    EXECUTE FUNCTION f_opimp_aberto_ao_mudar_de_ordem();

-- Basket lines of a basket sales order (channel "BR"): one row per product and sold packaging.
-- The order's items (pvi) are rebuilt from them at every save: a basket product ("CB") becomes
-- one item per component, any other product one item.
CREATE TABLE pvicb (
    pvipvempparcod integer NOT NULL,
    pvipvcod integer NOT NULL,
    pviprocod integer NOT NULL,             -- product
    pviuvecod integer NOT NULL,             -- sold packaging
    pviuvedes varchar(60),
    pviuveun varchar(2),
    pviuvemult double precision,            -- stock units per package
    pviqtde double precision,               -- ordered
    pviqtdeate double precision,            -- attended
    pviqtdeatecar double precision,         -- attended on a loading
    pvivltab numeric(15,4),                 -- table value per package
    pvivlven numeric(15,4),                 -- sale value per package
    pvivltotal numeric(15,2),               -- line value before the order's discount
    pvicustocompra numeric(15,4),
    pvicustoreal numeric(15,4),
    pvipromcod integer,
    pvicanal varchar(2),
    pvicadusuparcod integer,
    pvicadhorario timestamp,
    pvialtusuparcod integer,
    pvialthorario timestamp,
    CONSTRAINT pvicb_pkey PRIMARY KEY (pvipvempparcod, pvipvcod, pviprocod, pviuvecod),
    CONSTRAINT pvicb_pv_fkey FOREIGN KEY (pvipvempparcod, pvipvcod)
        REFERENCES pv (pvempparcod, pvcod) ON DELETE CASCADE DEFERRABLE INITIALLY DEFERRED,
    CONSTRAINT pvicb_pviprocod_fkey FOREIGN KEY (pviprocod) REFERENCES pro (procod),
    CONSTRAINT pvicb_pviuvecod_fkey FOREIGN KEY (pviuvecod) REFERENCES uve_base (uvecod)
);
CREATE INDEX pvicb_pviprocod_idx ON pvicb (pviprocod);
CREATE INDEX pvicb_pviuvecod_idx ON pvicb (pviuvecod);
