-- Subsystem 20: print manager and text layouts.

-- Label layouts of the label printer: each names the view its labels read their data from.
CREATE SEQUENCE seq_layetiq;
CREATE TABLE layetiq (
    lecod integer NOT NULL DEFAULT nextval('seq_layetiq'),
    ledes varchar(100),                     -- description
    leempparcod integer,                    -- company whose layout it is (emp)
    CONSTRAINT layetiq_pkey PRIMARY KEY (lecod),
    CONSTRAINT layetiq_leempparcod_fkey FOREIGN KEY (leempparcod) REFERENCES emp (empparcod)
);
ALTER SEQUENCE seq_layetiq OWNED BY layetiq.lecod;
CREATE INDEX layetiq_leempparcod_idx ON layetiq (leempparcod);

-- Layouts of text labels (dot-matrix): how many labels a printed row holds.
CREATE SEQUENCE seq_confgetiq;
CREATE TABLE confgetiq (
    confgetiqid integer NOT NULL DEFAULT nextval('seq_confgetiq'),
    confgetiqdes varchar(100),              -- description
    confgetiqce integer,                    -- labels per row
    CONSTRAINT confgetiq_pkey PRIMARY KEY (confgetiqid)
);
ALTER SEQUENCE seq_confgetiq OWNED BY confgetiq.confgetiqid;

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
