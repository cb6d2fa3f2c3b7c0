-- Finance base and receivables: the tables the application shell reads so far. The finance
-- registers add their columns to these CREATE TABLEs.

-- Collection types.
CREATE SEQUENCE seq_tc;

CREATE TABLE tc (
    tccod integer NOT NULL DEFAULT nextval('seq_tc'),
    tcdes varchar(40) NOT NULL,
    tccom varchar(1) NOT NULL DEFAULT 'N',  -- offered where a sale's collection type is chosen
    CONSTRAINT tc_pkey PRIMARY KEY (tccod)
);

ALTER SEQUENCE seq_tc OWNED BY tc.tccod;
