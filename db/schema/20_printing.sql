-- Subsystem 20: print manager and text layouts.

-- Label layouts of the label printer (one company's): the view their labels read one row per
-- product from, the printer language and port, the labels side by side on the roll.
CREATE SEQUENCE seq_layetiq;
CREATE TABLE layetiq (
    lecod integer NOT NULL DEFAULT nextval('seq_layetiq'),
    leempparcod integer,                    -- company whose layout it is (emp)
    ledes varchar(254),                     -- description
    letipo integer DEFAULT 0,               -- layout kind; always 0
    leview varchar(254),                    -- table or view with a column procod
    lemodelo integer DEFAULT 0,             -- 0 none, 1 PPLA, 2 PPLB, 3 ZPL II, 4 EPL2
    leporta varchar(254),                   -- printer port
    lecolunas integer,                      -- labels side by side
    le_dif_colunas integer,                 -- distance from one label column to the next
    CONSTRAINT layetiq_pkey PRIMARY KEY (lecod),
    CONSTRAINT layetiq_empresa_key UNIQUE (leempparcod, lecod),
    CONSTRAINT layetiq_lemodelo_check CHECK (lemodelo BETWEEN 0 AND 4),
    CONSTRAINT layetiq_leempparcod_fkey FOREIGN KEY (leempparcod) REFERENCES emp (empparcod)
);
ALTER SEQUENCE seq_layetiq OWNED BY layetiq.lecod;
CREATE INDEX layetiq_leempparcod_idx ON layetiq (leempparcod);

-- The texts of a label layout: one per view column. Positions in the printer's units.
CREATE TABLE layetiq_it (
    itempparcod integer NOT NULL,
    itlecod integer NOT NULL,
    itcampo varchar(254) NOT NULL,          -- view column printed
    itorientacao integer,                   -- 0 normal, 1 270, 2 180, 3 90 degrees
    itfonte integer,
    itmultiplicadorh integer,
    itmultiplicadorv integer,
    itvertical integer,
    ithorizontal integer,
    itsubfonte integer,
    itimprimirreverso varchar(1),           -- 's' (lower case) prints reversed
    CONSTRAINT layetiq_it_pkey PRIMARY KEY (itempparcod, itlecod, itcampo),
    CONSTRAINT layetiq_it_layout_fkey FOREIGN KEY (itempparcod, itlecod)
        REFERENCES layetiq (leempparcod, lecod) ON DELETE CASCADE,
    CONSTRAINT layetiq_it_itempparcod_fkey FOREIGN KEY (itempparcod) REFERENCES emp (empparcod)
);
CREATE INDEX layetiq_it_itlecod_idx ON layetiq_it (itlecod);

-- The barcodes of a label layout: one per view column.
CREATE TABLE layetiq_icb (
    icbempparcod integer NOT NULL,
    icblecod integer NOT NULL,
    icbcampo varchar(254) NOT NULL,         -- view column encoded
    icborientacao integer,
    icbtipobarras varchar(254),             -- barcode type of the printer language
    icblargurabarralarga integer,
    icblargurabarrafina integer,
    icbvertical integer,
    icbhorizontal integer,
    icbalturacodbarras integer,
    icbexibecodigo varchar(1),              -- 'S': the code under the bars
    CONSTRAINT layetiq_icb_pkey PRIMARY KEY (icbempparcod, icblecod, icbcampo),
    CONSTRAINT layetiq_icb_layout_fkey FOREIGN KEY (icbempparcod, icblecod)
        REFERENCES layetiq (leempparcod, lecod) ON DELETE CASCADE,
    CONSTRAINT layetiq_icb_icbempparcod_fkey FOREIGN KEY (icbempparcod) REFERENCES emp (empparcod)
);
CREATE INDEX layetiq_icb_icblecod_idx ON layetiq_icb (icblecod);

-- The lines and boxes of a label layout, numbered.
CREATE TABLE layetiq_icx (
    icxempparcod integer NOT NULL,
    icxlecod integer NOT NULL,
    icxnum integer NOT NULL,
    icxhorizontal integer,
    icxvertical integer,
    icxlargura integer,
    icxaltura integer,
    icxespessurahorizontal integer,
    icxespessuravertical integer,
    CONSTRAINT layetiq_icx_pkey PRIMARY KEY (icxempparcod, icxlecod, icxnum),
    CONSTRAINT layetiq_icx_layout_fkey FOREIGN KEY (icxempparcod, icxlecod)
        REFERENCES layetiq (leempparcod, lecod) ON DELETE CASCADE,
    CONSTRAINT layetiq_icx_icxempparcod_fkey FOREIGN KEY (icxempparcod) REFERENCES emp (empparcod)
);
CREATE INDEX layetiq_icx_icxlecod_idx ON layetiq_icx (icxlecod);

-- Layouts of sheet labels printed on an ordinary printer: printer, paper and font, the sheet's
-- margins, the label's size and inner margins (centimetres), lines and characters per label,
-- label rows and columns per sheet; who saved the row last and when.
CREATE SEQUENCE seq_confgetiq;
CREATE TABLE confgetiq (
    confgetiqid integer NOT NULL DEFAULT nextval('seq_confgetiq'),
    confgetiqdes varchar(254),              -- description
    confgetiqimpr varchar(254),             -- printer
    confgetiqpag varchar(60),               -- paper name
    confgetiqfonte varchar(254),            -- font name
    confgetiqms numeric(12,2),              -- top margin of the sheet
    confgetiqme numeric(12,2),              -- left margin of the sheet
    confgetiqew numeric(12,2),              -- label width
    confgetiqeh numeric(12,2),              -- label height
    confgetiqems numeric(12,2),             -- top margin inside a label
    confgetiqeme numeric(12,2),             -- left margin inside a label
    confgetiqeql integer,                   -- lines per label
    confgetiqecar integer,                  -- characters per line
    confgetiqle integer,                    -- label rows per sheet
    confgetiqce integer,                    -- labels per row
    confgetiqusrid integer,                 -- party code of the user who saved it
    confgetiqdt timestamp,                  -- server time of the last save
    CONSTRAINT confgetiq_pkey PRIMARY KEY (confgetiqid),
    CONSTRAINT confgetiq_confgetiqusrid_fkey FOREIGN KEY (confgetiqusrid) REFERENCES par (parcod)
);
ALTER SEQUENCE seq_confgetiq OWNED BY confgetiq.confgetiqid;
CREATE INDEX confgetiq_confgetiqusrid_idx ON confgetiq (confgetiqusrid);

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
