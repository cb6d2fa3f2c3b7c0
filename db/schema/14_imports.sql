-- Imports and other inbound invoices: the import proposals as the desk sales order reads them
-- so far (an approved proposal becomes an order). The proposal screens add their columns to
-- these CREATE TABLEs.

-- Import proposals. pista "AA" while it exists (approved for an order), "EX" once deleted.
CREATE SEQUENCE pi_picod_seq;
CREATE TABLE pi (
    picod integer NOT NULL DEFAULT nextval('pi_picod_seq'),
    picadusuparcod integer,                 -- user who created it
    picadhorario timestamp,
    piempparcod integer NOT NULL,           -- company
    piparcod integer,                       -- supplier (party), listed by its trade name
    picliparcod integer,                    -- client the import is made for, NULL for none
    pista char(2),
    pinum char(20),                         -- quotation number ("Cotação")
    pivl numeric(15,2),                     -- value of the proposal
    piobs text,
    CONSTRAINT pi_pkey PRIMARY KEY (picod),
    CONSTRAINT pi_piempparcod_fkey FOREIGN KEY (piempparcod) REFERENCES emp (empparcod),
    CONSTRAINT pi_piparcod_fkey FOREIGN KEY (piparcod) REFERENCES par (parcod),
    CONSTRAINT pi_picliparcod_fkey FOREIGN KEY (picliparcod) REFERENCES cli (cliparcod),
    CONSTRAINT pi_picadusuparcod_fkey FOREIGN KEY (picadusuparcod) REFERENCES par (parcod)
);
ALTER SEQUENCE pi_picod_seq OWNED BY pi.picod;
CREATE INDEX pi_piempparcod_idx ON pi (piempparcod);
CREATE INDEX pi_piparcod_idx ON pi (piparcod);
CREATE INDEX pi_picliparcod_idx ON pi (picliparcod);
CREATE INDEX pi_picadusuparcod_idx ON pi (picadusuparcod);

-- Items of a proposal: a product packaging at most once per proposal.
CREATE TABLE pii (
    piipicod integer NOT NULL,              -- proposal
    piipiempparcod integer NOT NULL,        -- the proposal's company
    piiseq integer,
    piiprocod integer NOT NULL,             -- product
    piiuvecod integer NOT NULL,             -- packaging
    piiqtde double precision,
    piivl numeric(15,2),                    -- value of the item
    CONSTRAINT pii_pkey PRIMARY KEY (piipicod, piiprocod, piiuvecod),
    CONSTRAINT pii_piipicod_fkey FOREIGN KEY (piipicod) REFERENCES pi (picod) ON DELETE CASCADE,
    CONSTRAINT pii_piipiempparcod_fkey FOREIGN KEY (piipiempparcod) REFERENCES emp (empparcod),
    CONSTRAINT pii_piiprocod_fkey FOREIGN KEY (piiprocod) REFERENCES pro (procod),
    CONSTRAINT pii_piiuvecod_fkey FOREIGN KEY (piiuvecod) REFERENCES uve_base (uvecod)
);
CREATE INDEX pii_piipiempparcod_idx ON pii (piipiempparcod);
CREATE INDEX pii_piiprocod_idx ON pii (piiprocod);
CREATE INDEX pii_piiuvecod_idx ON pii (piiuvecod);

