-- Imports and other inbound invoices: the import proposals (costing sheets made before an
-- import; an approved one becomes a desk sales order), their items, their other expenses and the
-- operation types of those expenses.

-- Import proposals. pista "AA" while it exists (approved for an order), "EX" once deleted.
CREATE SEQUENCE pi_picod_seq;
CREATE TABLE pi (
    picod integer NOT NULL DEFAULT nextval('pi_picod_seq'),
    picadusuparcod integer,                 -- user who created it
    picadhorario timestamp,                 -- the server's clock at creation
    pialtusuparcod integer,
    pialthorario timestamp,
    piempparcod integer NOT NULL,           -- company
    piparcod integer,                       -- supplier (party), listed by its trade name
    picliparcod integer,                    -- client the import is made for, NULL for none
    pista char(2),
    pinum char(20),                         -- quotation number ("Cotação")
    pinumproc char(20),                     -- import process number
    pivldolar numeric(15,4),                -- FOB exchange rate
    pivldolarfrete numeric(15,4),           -- freight exchange rate
    piptax numeric(9,4),                    -- PTAX spread, % added to the rates
    pidolarptax numeric(15,4),              -- FOB rate with the spread
    pitaxafuel numeric(9,4),                -- fuel surcharge on freight, %
    piadicao integer,                       -- additions of the declaration
    pitaxaorigem numeric(15,2),             -- origin fee of the whole proposal
    pitaxaforn numeric(15,2),
    pipesobruto numeric(15,4),
    pipesoliq numeric(15,4),
    pivlpro numeric(15,2),                  -- value of the products, typed
    pivl numeric(15,2),                     -- value of the proposal
    pibcicms numeric(15,2),
    pivlicms numeric(15,2),
    pivlfrete numeric(15,2),
    pivldesc numeric(15,2),
    pivloutrasdesp numeric(15,2),
    pivlipi numeric(15,2),
    pivlisento numeric(15,2),
    pibcicmsst numeric(15,2),
    pivlicmsst numeric(15,2),
    pivlseguro numeric(15,2),
    pivloutros numeric(15,2),
    pivol integer,
    pinumvol char(20),
    pitipofrete char(1),                    -- "C" CIF, "F" FOB
    piobs text,
    CONSTRAINT pi_pkey PRIMARY KEY (picod),
    CONSTRAINT pi_piempparcod_fkey FOREIGN KEY (piempparcod) REFERENCES emp (empparcod),
    CONSTRAINT pi_piparcod_fkey FOREIGN KEY (piparcod) REFERENCES par (parcod),
    CONSTRAINT pi_picliparcod_fkey FOREIGN KEY (picliparcod) REFERENCES cli (cliparcod),
    CONSTRAINT pi_picadusuparcod_fkey FOREIGN KEY (picadusuparcod) REFERENCES par (parcod),
    CONSTRAINT pi_pialtusuparcod_fkey FOREIGN KEY (pialtusuparcod) REFERENCES par (parcod)
);
ALTER SEQUENCE pi_picod_seq OWNED BY pi.picod;
CREATE INDEX pi_piempparcod_idx ON pi (piempparcod);
CREATE INDEX pi_piparcod_idx ON pi (piparcod);
CREATE INDEX pi_picliparcod_idx ON pi (picliparcod);
CREATE INDEX pi_picadusuparcod_idx ON pi (picadusuparcod);
CREATE INDEX pi_pialtusuparcod_idx ON pi (pialtusuparcod);

-- Items of a proposal: a product packaging at most once per proposal.
CREATE TABLE pii (
    piicadusuparcod integer,
    piicadhorario timestamp,
    piialtusuparcod integer,
    piialthorario timestamp,
    piipicod integer NOT NULL,              -- proposal
    piipiempparcod integer NOT NULL,        -- the proposal's company
    piipiparcod integer,                    -- the proposal's supplier
    piiseq integer,
    piiprocod integer NOT NULL,             -- product
    piiuvecod integer NOT NULL,             -- packaging
    piiuvedes varchar(60),
    piiuveun varchar(2),
    piiuvemult double precision,
    piiqtde double precision,
    piivltabunit numeric(15,6),
    piivlunit numeric(15,6),
    piivl numeric(15,2),                    -- value of the item
    piivlfrete numeric(15,2),
    piivlmarinhamerc numeric(15,2),
    piivldesc numeric(15,2),                -- the line's discount (unit discount x quantity)
    piivldesprat numeric(15,2),
    piivldespnrat numeric(15,2),
    piiforparcod integer,
    piibcicms numeric(15,2),
    piivlpautaicms numeric(15,4),
    piipercredbcicms numeric(9,4),
    piialiqicms numeric(9,4),
    piivlicms numeric(15,2),
    piibcicmsst numeric(15,2),
    piivlpautaicmsst numeric(15,4),
    piipercredbcicmsst numeric(9,4),
    piialiqicmsst numeric(9,4),
    piivlicmsst numeric(15,2),
    piialiqipi numeric(9,4),
    piivlipi numeric(15,2),
    piivlpautaipi numeric(15,4),
    piialiqpis numeric(9,4),
    piivlpautapis numeric(15,4),
    piivlpis numeric(15,2),
    piialiqcofins numeric(9,4),
    piivlpautacofins numeric(15,4),
    piivlcofins numeric(15,2),
    piivloutrasdesp numeric(15,2),          -- the item's share of the proposal's other expenses
    piivlisento numeric(15,2),
    piivloutros numeric(15,2),
    piivlseguro numeric(15,2),
    piivlfreteconhecfrete numeric(15,2),
    piiaprovcredicms char(1),
    piibcpis numeric(15,2),
    piibccofins numeric(15,2),
    piibcqtpis numeric(15,4),
    piibcqtcofins numeric(15,4),
    piiimpvlsiscomex numeric(15,2),
    piiimpbcii numeric(15,2),
    piiimpvlii numeric(15,2),
    piiimpvliof numeric(15,2),
    piivldespaduaneira numeric(15,2),
    piiimpnumadicao integer,
    piiimpaliqii numeric(9,4),
    -- the fiscal codes and the customs clearance the item dialog gives (as the invoice's items)
    piicstcod varchar(4),
    piicfopcod integer,
    piicstipicod varchar(4),
    piicstpiscofinscod varchar(4),
    piiimpcodexportador varchar(60),
    piiimpufdesembaraco varchar(2),
    piiimplocaldesembaraco varchar(40),
    piiimpdtdesembaraco timestamp,
    piivloutrasdespforn numeric(15,2),
    piialiqiva numeric(9,4),
    piiaprovcredipi char(1),
    piiaprovcredpiscofins char(1),
    piialiqfrete numeric(9,4),
    piibcipi numeric(15,2),
    piitaxaforn numeric(15,2),
    piitaxaorigem numeric(15,2),
    piivlarmazenagem numeric(15,2),
    pii_periodo_armazenagem integer,
    piitaxadestbrl numeric(15,2),
    piiasstecnica numeric(15,2),
    piivlfreteporto numeric(15,2),
    piivlfretecliente numeric(15,2),
    piitaxabancaria numeric(15,2),
    -- Written by f_calcular_custo_pii after each save, per unit of stock.
    piicustocompra numeric(15,6),
    piicustoreal numeric(15,6),
    piivlvensug numeric(15,4),
    CONSTRAINT pii_pkey PRIMARY KEY (piipicod, piiprocod, piiuvecod),
    CONSTRAINT pii_piipicod_fkey FOREIGN KEY (piipicod) REFERENCES pi (picod) ON DELETE CASCADE,
    CONSTRAINT pii_piipiempparcod_fkey FOREIGN KEY (piipiempparcod) REFERENCES emp (empparcod),
    CONSTRAINT pii_piipiparcod_fkey FOREIGN KEY (piipiparcod) REFERENCES par (parcod),
    CONSTRAINT pii_piiprocod_fkey FOREIGN KEY (piiprocod) REFERENCES pro (procod),
    CONSTRAINT pii_piiuvecod_fkey FOREIGN KEY (piiuvecod) REFERENCES uve_base (uvecod),
    CONSTRAINT pii_piiforparcod_fkey FOREIGN KEY (piiforparcod) REFERENCES par (parcod),
    CONSTRAINT pii_piicadusuparcod_fkey FOREIGN KEY (piicadusuparcod) REFERENCES par (parcod),
    CONSTRAINT pii_piialtusuparcod_fkey FOREIGN KEY (piialtusuparcod) REFERENCES par (parcod),
    CONSTRAINT pii_piicfopcod_fkey FOREIGN KEY (piicfopcod) REFERENCES cfop (cfopcod)
);
CREATE INDEX pii_piicfopcod_idx ON pii (piicfopcod);
CREATE INDEX pii_piipiempparcod_idx ON pii (piipiempparcod);
CREATE INDEX pii_piiprocod_idx ON pii (piiprocod);
CREATE INDEX pii_piiuvecod_idx ON pii (piiuvecod);
CREATE INDEX pii_piipiparcod_idx ON pii (piipiparcod);
CREATE INDEX pii_piiforparcod_idx ON pii (piiforparcod);
CREATE INDEX pii_piicadusuparcod_idx ON pii (piicadusuparcod);
CREATE INDEX pii_piialtusuparcod_idx ON pii (piialtusuparcod);

-- Operation types of the proposals' other expenses; pitoptipo names the calculation that
-- proposes an expense's value ("ARMAZENAGEM", "TAXA_NIMB_MEN", "TAXA_NIMB_TRI", "CUSTO_FIXO").
CREATE TABLE pitop (
    pitopcod integer NOT NULL,
    pitopdes varchar(60),
    pitoptipo varchar(20),
    pitopperc numeric(9,4),                 -- percentage
    pitoppercpeso numeric(15,4),            -- value per weight unit
    pitopvlmin numeric(15,2),               -- minimum value
    pitop_periodo_armazenagem integer,      -- storage period the row applies to
    CONSTRAINT pitop_pkey PRIMARY KEY (pitopcod)
);
CREATE INDEX pitop_pitoptipo_idx ON pitop (pitoptipo, pitop_periodo_armazenagem);

-- Freight bands of the suppliers' freight zones: the freight value of a chargeable weight
-- range (inclusive) within a zone; the proposals' freight takes the highest band of a value.
CREATE TABLE zona_frete (
    zona_fretezonacod integer NOT NULL,     -- zone (zona)
    zona_fretecod integer NOT NULL,         -- band within the zone
    zona_fretepesoini double precision,     -- weight range, inclusive
    zona_fretepesofim double precision,
    zona_fretevalor numeric(15,2),          -- freight value of the band
    CONSTRAINT zona_frete_pkey PRIMARY KEY (zona_fretezonacod, zona_fretecod),
    CONSTRAINT zona_frete_zona_fretezonacod_fkey FOREIGN KEY (zona_fretezonacod)
        REFERENCES zona (zonacod)
);

-- The SISCOMEX fee, in reais, by the number of additions of an import declaration.
CREATE TABLE siscomex (
    sisadicao integer NOT NULL,             -- number of additions
    sisvalor numeric(15,2),                 -- fee
    CONSTRAINT siscomex_pkey PRIMARY KEY (sisadicao)
);

-- Other expenses of a proposal, numbered within it; shared among the items by value.
CREATE TABLE piod (
    piodpicod integer NOT NULL,             -- proposal
    piodcod integer NOT NULL,               -- line within the proposal
    piodpiempparcod integer NOT NULL,       -- the proposal's company
    piodpiparcod integer,
    pioddlan date,                          -- entry date
    piodvc numeric(15,2),                   -- value
    piodtopcod integer,                     -- operation type
    piodvldolar numeric(15,4),              -- exchange rate of the expense
    piodforparcod integer,
    piodopnfcod integer,
    pioddvenc date,
    piodtccod integer,
    piodobs text,
    CONSTRAINT piod_pkey PRIMARY KEY (piodpicod, piodcod),
    CONSTRAINT piod_piodpicod_fkey FOREIGN KEY (piodpicod) REFERENCES pi (picod) ON DELETE CASCADE,
    CONSTRAINT piod_piodpiempparcod_fkey FOREIGN KEY (piodpiempparcod) REFERENCES emp (empparcod),
    CONSTRAINT piod_piodpiparcod_fkey FOREIGN KEY (piodpiparcod) REFERENCES par (parcod),
    CONSTRAINT piod_piodtopcod_fkey FOREIGN KEY (piodtopcod) REFERENCES pitop (pitopcod),
    CONSTRAINT piod_piodforparcod_fkey FOREIGN KEY (piodforparcod) REFERENCES par (parcod),
    CONSTRAINT piod_piodopnfcod_fkey FOREIGN KEY (piodopnfcod) REFERENCES opnf (opnfcod),
    CONSTRAINT piod_piodtccod_fkey FOREIGN KEY (piodtccod) REFERENCES tc (tccod)
);
CREATE INDEX piod_piodpiempparcod_idx ON piod (piodpiempparcod);
CREATE INDEX piod_piodpiparcod_idx ON piod (piodpiparcod);
CREATE INDEX piod_piodtopcod_idx ON piod (piodtopcod);
CREATE INDEX piod_piodforparcod_idx ON piod (piodforparcod);
CREATE INDEX piod_piodopnfcod_idx ON piod (piodopnfcod);
CREATE INDEX piod_piodtccod_idx ON piod (piodtccod);

