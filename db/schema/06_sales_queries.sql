-- Order queries and the basic-basket line: so far the basket proposals and the production
-- orders as the order lists of the loading by order read them (a proposal's description
-- through the order's production order). The basket screens add their columns here.

-- Basket proposals.
CREATE SEQUENCE cbprop_cbpropcod_seq;

CREATE TABLE cbprop (
    cbpropcod integer NOT NULL DEFAULT nextval('cbprop_cbpropcod_seq'),
    cbpropdes varchar(100),
    CONSTRAINT cbprop_pkey PRIMARY KEY (cbpropcod)
);
ALTER SEQUENCE cbprop_cbpropcod_seq OWNED BY cbprop.cbpropcod;

-- Production orders of the basket line, each of one proposal.
CREATE SEQUENCE op_opcod_seq;

CREATE TABLE op (
    opcod integer NOT NULL DEFAULT nextval('op_opcod_seq'),
    opcbpropcod integer,                    -- the proposal (cbprop)
    CONSTRAINT op_pkey PRIMARY KEY (opcod),
    CONSTRAINT op_opcbpropcod_fkey FOREIGN KEY (opcbpropcod) REFERENCES cbprop (cbpropcod)
);
ALTER SEQUENCE op_opcod_seq OWNED BY op.opcod;
CREATE INDEX op_opcbpropcod_idx ON op (opcbpropcod);
