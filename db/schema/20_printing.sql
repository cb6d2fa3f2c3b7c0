-- Subsystem 20: print manager and text layouts.

-- Label layouts of the label printer: each names the view its labels read their data from.
CREATE SEQUENCE seq_layetiq;
CREATE TABLE layetiq (
    lecod integer NOT NULL DEFAULT nextval('seq_layetiq'),
    ledes varchar(100),                     -- description
    CONSTRAINT layetiq_pkey PRIMARY KEY (lecod)
);
ALTER SEQUENCE seq_layetiq OWNED BY layetiq.lecod;

-- Print operations of the print manager: the code a screen asks to print ("MAPA_SEP_CAR" ...).
-- Installation data: no screen writes them.
CREATE TABLE operacaogerimpr (
    opgerimprcodigo integer NOT NULL,
    opgerimprdescricao varchar(120),
    opgerimprsigla varchar(120) NOT NULL,   -- the operation code callers pass
    CONSTRAINT operacaogerimpr_pkey PRIMARY KEY (opgerimprcodigo),
    CONSTRAINT operacaogerimpr_sigla_key UNIQUE (opgerimprsigla)
);

-- The layouts of each operation: a Jasper report (tipo 'J', arquivo = report file) or a text
-- layout of the program (arquivo = the key of its variant); padrao 'S' preselects it.
CREATE TABLE gerimpr (
    gerimprcodigo integer NOT NULL,
    gerimpropgerimprcodigo integer NOT NULL,
    gerimprrelatorio varchar(120),          -- name shown to the user
    gerimprarquivo varchar(120),
    gerimprtipo char(1),
    gerimprpadrao char(1),
    CONSTRAINT gerimpr_pkey PRIMARY KEY (gerimprcodigo),
    CONSTRAINT gerimpr_operacao_fkey FOREIGN KEY (gerimpropgerimprcodigo)
        REFERENCES operacaogerimpr (opgerimprcodigo)
);
CREATE INDEX gerimpr_operacao_idx ON gerimpr (gerimpropgerimprcodigo);
