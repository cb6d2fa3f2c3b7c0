-- Financial documents, cheques and collection: the tables the application shell reads so far.
-- The finance registers add their columns to these CREATE TABLEs.

-- Chart of accounts: income ("E", "R") and expense ("S", "D", "I", "C") accounts, each in an
-- account group; "I" in conta_status marks an inactive account.
CREATE SEQUENCE seq_conta;

CREATE TABLE conta (
    conta_id integer NOT NULL DEFAULT nextval('seq_conta'),
    conta_codigo varchar(20),
    conta_descricao varchar(60) NOT NULL,
    conta_tipo varchar(1) NOT NULL,
    conta_status varchar(1) DEFAULT 'A',
    conta_gc_id integer,                    -- account group
    CONSTRAINT conta_pkey PRIMARY KEY (conta_id),
    CONSTRAINT conta_conta_gc_id_fkey FOREIGN KEY (conta_gc_id) REFERENCES grupo_conta (gc_id)
);

ALTER SEQUENCE seq_conta OWNED BY conta.conta_id;

-- The company's account for reversing an anticipation's cash (conf lives with the shell; the
-- finance columns of conf are added here, once the chart of accounts exists).
ALTER TABLE conf ADD COLUMN confcontaestornoantecip integer
    CONSTRAINT conf_confcontaestornoantecip_fkey REFERENCES conta (conta_id);

CREATE INDEX IF NOT EXISTS conf_confcontaestornoantecip_idx ON conf (confcontaestornoantecip);

-- Cost centres (levels 1 to 3; suppliers take those of level 2 or 3).
CREATE SEQUENCE seq_centro_custo;

CREATE TABLE centro_custo (
    cc_id integer NOT NULL DEFAULT nextval('seq_centro_custo'),
    cc_codigo varchar(20),
    cc_descricao varchar(60),
    cc_nivel integer,
    CONSTRAINT centro_custo_pkey PRIMARY KEY (cc_id)
);
