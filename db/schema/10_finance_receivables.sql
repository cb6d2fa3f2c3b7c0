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

-- Account groups of the chart of accounts.
CREATE SEQUENCE seq_gc;

CREATE TABLE grupo_conta (
    gc_id integer NOT NULL DEFAULT nextval('seq_gc'),
    gc_codigo varchar(20),
    gc_descricao varchar(60) NOT NULL,
    CONSTRAINT grupo_conta_pkey PRIMARY KEY (gc_id)
);

ALTER SEQUENCE seq_gc OWNED BY grupo_conta.gc_id;

-- Cash registers and bank accounts of the companies. The code is unique over all companies.
CREATE TABLE cx (
    cxcod integer NOT NULL,
    cxempparcod integer NOT NULL,           -- company
    cxdes varchar(40) NOT NULL,
    cxsta varchar(1),                       -- "A" active
    CONSTRAINT cx_pkey PRIMARY KEY (cxcod, cxempparcod),
    CONSTRAINT cx_cxcod_key UNIQUE (cxcod),
    CONSTRAINT cx_cxempparcod_fkey FOREIGN KEY (cxempparcod) REFERENCES emp (empparcod)
);

-- Financial documents (titles payable and receivable), keyed by code.
CREATE TABLE doc (
    doccod integer NOT NULL,
    docempparcod integer NOT NULL,          -- company
    doctipo varchar(3),                     -- CPF, CPO payables; others receivables
    docsta varchar(2),                      -- LA launched, BA settled, EX cancelled
    docv numeric(15,2),                     -- value
    docdvenc timestamp,                     -- due date
    CONSTRAINT doc_pkey PRIMARY KEY (doccod),
    CONSTRAINT doc_docempparcod_fkey FOREIGN KEY (docempparcod) REFERENCES emp (empparcod)
);
