-- Loading and transport: the loadings as the core rules read them so far. The loading screens
-- add their columns to this CREATE TABLE.

-- Loadings, keyed by code and company; codes come from one series for every company.
CREATE SEQUENCE car_carcod_seq;

CREATE TABLE car (
    carcod integer NOT NULL,
    carempparcod integer NOT NULL,          -- company
    carsta varchar(2),                      -- MT assembled, MP mapped, FT invoiced, AT expedited …
    car_conf_cega_liberado varchar(1),      -- released by the blind check: "S"/"N"
    cartmecod integer,                      -- exclusion reason (tme)
    cartf varchar(1),                       -- "F" for the counter loading of an order
    carparcod integer,                      -- carrier party
    carveicod integer,                      -- vehicle (vei)
    carmotparcod integer,                   -- driver (mot)
    carobs text,
    carnum integer,                         -- the company's loading number (f_proximo_carnum)
    caracao varchar(50),                    -- last action ("EXCLUSÃO", "CARREGAMENTO VIA …")
    carconferenteparcod integer,            -- checker (conferente)
    carcadusuparcod integer,                -- created by (user's party)
    carcadhorario timestamp,                -- created at (workstation's clock)
    caraltusuparcod integer,                -- last changed by
    caralthorario timestamp,                -- last changed at
    cartranspparcod integer,                -- carrier (forn of type 'TR') the loading billing shows
    carportariasaidahorariolan timestamp,   -- recorded leaving through the gate
    carportariaentradahorariolan timestamp, -- recorded back through the gate
    CONSTRAINT car_pkey PRIMARY KEY (carcod, carempparcod),
    CONSTRAINT car_carempparcod_fkey FOREIGN KEY (carempparcod) REFERENCES emp (empparcod),
    CONSTRAINT car_cartmecod_fkey FOREIGN KEY (cartmecod) REFERENCES tme (tmecod),
    CONSTRAINT car_carparcod_fkey FOREIGN KEY (carparcod) REFERENCES par (parcod),
    CONSTRAINT car_carmotparcod_fkey FOREIGN KEY (carmotparcod) REFERENCES mot (motparcod),
    CONSTRAINT car_cartranspparcod_fkey FOREIGN KEY (cartranspparcod) REFERENCES forn (forparcod)
);
ALTER SEQUENCE car_carcod_seq OWNED BY car.carcod;
CREATE INDEX car_carparcod_idx ON car (carparcod);
CREATE INDEX car_carveicod_idx ON car (carveicod);
CREATE INDEX car_carmotparcod_idx ON car (carmotparcod);
CREATE INDEX car_cartranspparcod_idx ON car (cartranspparcod);
CREATE INDEX car_carconferenteparcod_idx ON car (carconferenteparcod);
-- The carrier of a loading has two names: cartranspparcod (the assembly by orders, the billing)
-- and carparcod (the assembly by invoices, older statements); one value kept equal by the pair
-- trigger, so every reader finds the carrier whichever screen wrote it.
INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('car', 'cartranspparcod', 'carparcod', NULL);
-- One number per company: the last guard behind f_proximo_carnum.
CREATE UNIQUE INDEX car_carempparcod_carnum_idx ON car (carempparcod, carnum);

-- Every new loading is numbered from its company's series when its writer leaves carnum empty.
CREATE FUNCTION f_car_numerar() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF coalesce(NEW.carnum, 0) = 0 THEN
        NEW.carnum := f_proximo_carnum(NEW.carempparcod);
    END IF;
    RETURN NEW;
END;
$$;
CREATE TRIGGER car_numerar BEFORE INSERT ON car
    FOR EACH ROW EXECUTE FUNCTION f_car_numerar();

-- Checkers of loadings, keyed by their party, with their category.
CREATE TABLE conferente (
    conferenteparcod integer NOT NULL,
    conferentecrcod integer,                -- category (cr)
    CONSTRAINT conferente_pkey PRIMARY KEY (conferenteparcod),
    CONSTRAINT conferente_conferenteparcod_fkey FOREIGN KEY (conferenteparcod)
        REFERENCES par (parcod),
    CONSTRAINT conferente_conferentecrcod_fkey FOREIGN KEY (conferentecrcod) REFERENCES cr (crcod)
);
CREATE INDEX conferente_conferentecrcod_idx ON conferente (conferentecrcod);
ALTER TABLE car ADD CONSTRAINT car_carconferenteparcod_fkey
    FOREIGN KEY (carconferenteparcod) REFERENCES conferente (conferenteparcod);

-- Status rows of a loading (assembled, mapped, invoiced …), dated and signed by the user.
CREATE TABLE cars (
    carscod serial NOT NULL,
    carscarcod integer NOT NULL,
    carscarempparcod integer NOT NULL,
    carscarsta varchar(2) NOT NULL,
    carsdhi timestamp,                      -- the status began
    carsdhf timestamp,                      -- the status ended (NULL: the current one)
    carsobs text,
    carsparcod integer,                     -- user (party code)
    CONSTRAINT cars_pkey PRIMARY KEY (carscod),
    CONSTRAINT cars_car_fkey FOREIGN KEY (carscarcod, carscarempparcod)
        REFERENCES car (carcod, carempparcod),
    CONSTRAINT cars_carsparcod_fkey FOREIGN KEY (carsparcod) REFERENCES par (parcod)
);
CREATE INDEX cars_car_idx ON cars (carscarcod, carscarempparcod);
CREATE INDEX cars_carsparcod_idx ON cars (carsparcod);

-- CT-e (freight documents): so far what effectivation writes.
CREATE TABLE cte (
    ctecod serial NOT NULL,                 -- drawn from "cte_ctecod_seq"
    cteempparcod integer,                   -- company
    cteefetusuparcod integer,               -- user who effectivated the CT-e
    cteefetdt timestamp,                    -- when it was effectivated
    ctenum integer,                         -- the CT-e's number
    ctesta varchar(2),                      -- status; EX cancelled
    ctevl numeric(15,2),                    -- total of the service
    ctecadhorario timestamp,                -- created at
    ctedestparcod integer,                  -- recipient (par)
    cteopnfcod integer,                     -- fiscal operation
    ctetccod integer,                       -- collection type (tc); NULL: none
    CONSTRAINT cte_pkey PRIMARY KEY (ctecod),
    CONSTRAINT cte_cteempparcod_fkey FOREIGN KEY (cteempparcod) REFERENCES emp (empparcod),
    CONSTRAINT cte_ctedestparcod_fkey FOREIGN KEY (ctedestparcod) REFERENCES par (parcod),
    CONSTRAINT cte_cteopnfcod_fkey FOREIGN KEY (cteopnfcod) REFERENCES opnf (opnfcod),
    CONSTRAINT cte_ctetccod_fkey FOREIGN KEY (ctetccod) REFERENCES tc (tccod)
);
CREATE INDEX cte_ctedestparcod_idx ON cte (ctedestparcod);
CREATE INDEX cte_cteopnfcod_idx ON cte (cteopnfcod);
CREATE INDEX cte_ctetccod_idx ON cte (ctetccod);

-- The authorised XML of a CT-e, one row per CT-e: a CT-e is listed for effectivation only
-- once it has this row.
CREATE TABLE ctexml (
    ctexmlctecod integer NOT NULL,          -- the CT-e (cte)
    ctexmlchave varchar(44),                -- access key
    CONSTRAINT ctexml_pkey PRIMARY KEY (ctexmlctecod),
    CONSTRAINT ctexml_ctexmlctecod_fkey FOREIGN KEY (ctexmlctecod) REFERENCES cte (ctecod)
);

-- The rest of the company's own CT-e: its record, the stamps of who made and changed it (keyed
-- on their `…_chave` copies, 0 meaning nobody), numbering, taxes and insurance.
ALTER TABLE cte
    ADD COLUMN ctecadusuparcod integer,          -- user who created it
    ADD COLUMN ctealtusuparcod integer,          -- user of the last change
    ADD COLUMN ctealthorario timestamp,          -- moment of the last change
    ADD COLUMN cteserie varchar(4),              -- series; "0" until numbered
    ADD COLUMN ctedtemi date,                    -- emission date
    ADD COLUMN ctedtsai date,                    -- departure date
    ADD COLUMN ctehrsai time,                    -- departure time
    ADD COLUMN ctetipoemissao char(1),           -- emission type
    ADD COLUMN ctemodelo varchar(10),            -- document model, "57"
    ADD COLUMN cteobs varchar(254),              -- observation
    ADD COLUMN ctecstcod integer,                -- ICMS situation (CST) as a number
    ADD COLUMN ctepercredbcicms numeric(15,4),   -- percentage applied to the ICMS base
    ADD COLUMN ctevlicms numeric(15,2),          -- ICMS value
    ADD COLUMN ctebcicms numeric(15,2),          -- ICMS base
    ADD COLUMN ctealiqicms numeric(15,4),        -- ICMS rate
    ADD COLUMN cteplpgcod integer,               -- payment plan (plpg)
    ADD COLUMN ctecfopcod integer,               -- CFOP
    ADD COLUMN ctesegparcod integer,             -- insurer (par)
    ADD COLUMN cterespseguro integer,            -- insurance: 0 sender … 5 service taker
    ADD COLUMN ctevlmerc numeric(15,2);          -- value of the goods carried
ALTER TABLE cte ADD COLUMN ctecadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(ctecadusuparcod, 0)) STORED;
ALTER TABLE cte ADD COLUMN ctealtusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(ctealtusuparcod, 0)) STORED;
ALTER TABLE cte
    ADD CONSTRAINT cte_ctecadusuparcod_chave_fkey
        FOREIGN KEY (ctecadusuparcod_chave) REFERENCES par (parcod),
    ADD CONSTRAINT cte_ctealtusuparcod_chave_fkey
        FOREIGN KEY (ctealtusuparcod_chave) REFERENCES par (parcod),
    ADD CONSTRAINT cte_cteplpgcod_fkey FOREIGN KEY (cteplpgcod) REFERENCES plpg (plpgcod),
    ADD CONSTRAINT cte_ctecfopcod_fkey FOREIGN KEY (ctecfopcod) REFERENCES cfop (cfopcod),
    ADD CONSTRAINT cte_ctesegparcod_fkey FOREIGN KEY (ctesegparcod) REFERENCES par (parcod);
CREATE INDEX cte_ctecadusuparcod_chave_idx ON cte (ctecadusuparcod_chave);
CREATE INDEX cte_ctealtusuparcod_chave_idx ON cte (ctealtusuparcod_chave);
CREATE INDEX cte_cteplpgcod_idx ON cte (cteplpgcod);
CREATE INDEX cte_ctecfopcod_idx ON cte (ctecfopcod);
CREATE INDEX cte_ctesegparcod_idx ON cte (ctesegparcod);

-- The CT-e's XML record: who made and changed it, and the tax authority's answers, kept as the
-- text they came in (moments written "dd/MM/yyyy hh:mm").
ALTER TABLE ctexml
    ADD COLUMN ctexmlcadusuparcod integer,
    ADD COLUMN ctexmlcadhorario timestamp,
    ADD COLUMN ctexmlaltusuparcod integer,
    ADD COLUMN ctexmlalthorario timestamp,
    ADD COLUMN ctexml_xml_id varchar(254),
    ADD COLUMN ctexml_infprot_id varchar(254),
    ADD COLUMN ctexml_infprot_nprot varchar(254),
    ADD COLUMN ctexml_infprot_dhrecbto varchar(254),
    ADD COLUMN ctexml_infprot_msg varchar(254),
    ADD COLUMN ctexml_infprot_tpamb varchar(10),
    ADD COLUMN ctexml_infprot_veraplic varchar(30),
    ADD COLUMN ctexml_infprot_digval varchar(50),
    ADD COLUMN ctexml_infprot_cstat varchar(10),
    ADD COLUMN ctexml_infprot_recibo varchar(254),
    ADD COLUMN ctexml_infcanc_nprot varchar(254),
    ADD COLUMN ctexml_infcanc_dhrecbto varchar(254),
    ADD COLUMN ctexml_infcanc_msg varchar(254),
    ADD COLUMN ctexml_infinut_nprot varchar(254),
    ADD COLUMN ctexml_infinut_dhrecbto varchar(254),
    ADD COLUMN ctexml_infinut_msg varchar(254),
    ADD COLUMN ctexml_infdeneg_nprot varchar(254),
    ADD COLUMN ctexml_infdeneg_dhrecbto varchar(254),
    ADD COLUMN ctexml_infdeneg_msg varchar(254);
ALTER TABLE ctexml ADD COLUMN ctexmlcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(ctexmlcadusuparcod, 0)) STORED;
ALTER TABLE ctexml ADD COLUMN ctexmlaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(ctexmlaltusuparcod, 0)) STORED;
ALTER TABLE ctexml
    ADD CONSTRAINT ctexml_ctexmlcadusuparcod_chave_fkey
        FOREIGN KEY (ctexmlcadusuparcod_chave) REFERENCES par (parcod),
    ADD CONSTRAINT ctexml_ctexmlaltusuparcod_chave_fkey
        FOREIGN KEY (ctexmlaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX ctexml_ctexmlcadusuparcod_chave_idx ON ctexml (ctexmlcadusuparcod_chave);
CREATE INDEX ctexml_ctexmlaltusuparcod_chave_idx ON ctexml (ctexmlaltusuparcod_chave);

-- The instalments of a CT-e's payment.
CREATE TABLE cteplpg (
    cteplpgctecod integer NOT NULL,         -- the CT-e (cte)
    cteplpgparc integer NOT NULL,           -- instalment number
    cteplpgtccod integer,                   -- collection type (tc)
    cteplpgv numeric(15,2),                 -- value
    cteplpgdtvenc date,                     -- due date
    CONSTRAINT cteplpg_pkey PRIMARY KEY (cteplpgctecod, cteplpgparc),
    CONSTRAINT cteplpg_cteplpgctecod_fkey FOREIGN KEY (cteplpgctecod) REFERENCES cte (ctecod),
    CONSTRAINT cteplpg_cteplpgtccod_fkey FOREIGN KEY (cteplpgtccod) REFERENCES tc (tccod)
);
CREATE INDEX cteplpg_cteplpgtccod_idx ON cteplpg (cteplpgtccod);

-- The CT-e settings of a company: folders, certificate, the tax authority's state and
-- environment (1 production, 2 homologation).
CREATE TABLE confcte (
    confcteempparcod integer NOT NULL,      -- company
    confcte_dir_arq_xml varchar(100),       -- folder of the XML files
    confcte_dir_arq_pdf varchar(100),
    confcte_cert_num_serie varchar(50),     -- serial number of the signing certificate
    confcte_nfe_uf varchar(2),              -- state of the tax authority's services
    confcte_ambiente integer,
    confcte_dir_schemas varchar(100),
    CONSTRAINT confcte_pkey PRIMARY KEY (confcteempparcod),
    CONSTRAINT confcte_confcteempparcod_fkey FOREIGN KEY (confcteempparcod) REFERENCES emp (empparcod)
);

-- The CT-e that carries an invoice.
ALTER TABLE nf ADD COLUMN nfctecod integer;
ALTER TABLE nf ADD CONSTRAINT nf_nfctecod_fkey FOREIGN KEY (nfctecod) REFERENCES cte (ctecod);
CREATE INDEX nf_nfctecod_idx ON nf (nfctecod);

-- Freight bills (conhecimentos de frete) received from or issued to carriers: entry ('E') and
-- exit ('S') bills, their instalments (cfpg) and, on nf.nfconhecfretecod, the invoices whose
-- freight they charge. Money numeric(15,2), rates numeric(15,4).
CREATE SEQUENCE seq_cfrete;

CREATE TABLE cfrete (
    cfrete_id integer NOT NULL DEFAULT nextval('seq_cfrete'),
    cfrete_empparcod integer NOT NULL,      -- company
    cfrete_tipo varchar(1),                 -- 'E' entry, 'S' exit
    cfrete_conhecimento integer,            -- the bill's number
    cfrete_serie varchar(5),
    cfrete_subserie varchar(5),
    cfrete_modelo varchar(5),               -- "57", "08", "07", "67"
    cfrete_chave varchar(254),              -- access key (44 digits for 57 and 67)
    cfrete_demi date,
    cfrete_dlan date,
    cfrete_situacao varchar(1),
    cfrete_opnfcod integer,                 -- fiscal operation of type 'CT' (the screen requires it)
    cfrete_frete varchar(1),                -- '0' CIF, '1' FOB, '2' other
    cfrete_fornecedor_cod integer,          -- carrier (a supplier)
    cfrete_remetente_cod integer,           -- sender (par)
    cfrete_destinatario_cod integer,        -- recipient (par)
    cfrete_cfop varchar(10),
    cfrete_cst varchar(3),                  -- ICMS CST (cst)
    cfrete_comp_bcicms numeric(15,2),
    cfrete_comp_aliqicms numeric(15,4),
    cfrete_comp_vicms numeric(15,2),
    cfrete_comp_isento numeric(15,2),
    cfrete_comp_outros numeric(15,2),
    cfrete_comp_totalserv numeric(15,2),    -- the service total, apportioned over the invoices
    cfrete_cstpiscofinscod varchar(4),
    cfrete_vl_bc_pis numeric(15,2),
    cfrete_aliq_pis numeric(15,4),
    cfrete_vl_pis numeric(15,2),
    cfrete_vl_bc_cofins numeric(15,2),
    cfrete_aliq_cofins numeric(15,4),
    cfrete_vl_cofins numeric(15,2),
    cfrete_consignatario_des varchar(80),
    cfrete_consignatario_end varchar(80),
    cfrete_consignatario_cid varchar(80),
    cfrete_consignatario_uf varchar(2),
    cfrete_consignatario_cep varchar(10),
    cfrete_consignatario_inscr varchar(20),
    cfrete_consignatario_cnpjcpf varchar(20),
    cfrete_redespacho varchar(80),
    cfrete_redespacho_end varchar(80),
    cfrete_redespacho_cid varchar(40),
    cfrete_redespacho_cep varchar(10),
    cfrete_redespacho_uf varchar(2),
    cfrete_veimarca varchar(40),
    cfrete_veiplaca varchar(8),
    cfrete_veilocal varchar(40),
    cfrete_veiuf varchar(2),
    cfrete_peso double precision,
    cfrete_pesoaferido double precision,
    cfrete_cubagem varchar(80),
    cfrete_valornotas numeric(15,2),
    cfrete_volumes double precision,
    cfrete_especie varchar(10),
    cfrete_idetiqueta varchar(80),
    cfrete_previagem varchar(80),
    cfrete_dt_agendamento date,
    cfrete_usuario varchar(80),
    cfrete_frota varchar(80),
    cfrete_rota varchar(80),
    cfrete_formulario varchar(40),
    cfrete_obs varchar(254),
    cfrete_comp_peso numeric(15,2),
    cfrete_comp_tas numeric(15,2),
    cfrete_comp_gris numeric(15,2),
    cfrete_comp_fvalor numeric(15,2),
    cfrete_comp_cat numeric(15,2),
    cfrete_comp_desp numeric(15,2),
    cfrete_comp_itr numeric(15,2),
    cfrete_comp_pedagio numeric(15,2),
    cfrete_comp_suframa numeric(15,2),
    cfrete_comp_subtotal numeric(15,2),
    CONSTRAINT cfrete_pkey PRIMARY KEY (cfrete_id),
    CONSTRAINT cfrete_cfrete_empparcod_fkey FOREIGN KEY (cfrete_empparcod) REFERENCES emp (empparcod),
    CONSTRAINT cfrete_cfrete_fornecedor_cod_fkey FOREIGN KEY (cfrete_fornecedor_cod)
        REFERENCES forn (forparcod),
    CONSTRAINT cfrete_cfrete_remetente_cod_fkey FOREIGN KEY (cfrete_remetente_cod)
        REFERENCES par (parcod),
    CONSTRAINT cfrete_cfrete_destinatario_cod_fkey FOREIGN KEY (cfrete_destinatario_cod)
        REFERENCES par (parcod),
    CONSTRAINT cfrete_cfrete_opnfcod_fkey FOREIGN KEY (cfrete_opnfcod) REFERENCES opnf (opnfcod),
    CONSTRAINT cfrete_tipo_check CHECK (cfrete_tipo IN ('E', 'S'))
);
CREATE INDEX cfrete_cfrete_empparcod_idx ON cfrete (cfrete_empparcod);
CREATE INDEX cfrete_cfrete_fornecedor_cod_idx ON cfrete (cfrete_fornecedor_cod);
CREATE INDEX cfrete_cfrete_remetente_cod_idx ON cfrete (cfrete_remetente_cod);
CREATE INDEX cfrete_cfrete_destinatario_cod_idx ON cfrete (cfrete_destinatario_cod);
CREATE INDEX cfrete_cfrete_opnfcod_idx ON cfrete (cfrete_opnfcod);
CREATE INDEX cfrete_cfrete_cst_idx ON cfrete (cfrete_cst);
CREATE INDEX cfrete_cfrete_cstpiscofinscod_idx ON cfrete (cfrete_cstpiscofinscod);
-- A carrier's bill is entered once per company: by number, series and carrier, and by access
-- key when it has one. The checks before the save name the bill; these keys are the guarantee
-- when two stations store the same bill at once.
CREATE UNIQUE INDEX cfrete_numero_key
    ON cfrete (cfrete_empparcod, cfrete_conhecimento, cfrete_serie, cfrete_fornecedor_cod);
CREATE UNIQUE INDEX cfrete_chave_key ON cfrete (cfrete_empparcod, cfrete_chave)
    WHERE coalesce(cfrete_chave, '') <> '';

-- Instalments of a freight bill, which become the carrier's payable when the bill is stored.
CREATE TABLE cfpg (
    cfpg_cfrete_id integer NOT NULL,        -- the bill
    cfpgcod integer NOT NULL,               -- instalment number as typed
    cfpgv numeric(15,2),
    cfpgdvenc date,
    cfpgtccod integer,                      -- collection type (tc)
    CONSTRAINT cfpg_pkey PRIMARY KEY (cfpg_cfrete_id, cfpgcod),
    CONSTRAINT cfpg_cfpg_cfrete_id_fkey FOREIGN KEY (cfpg_cfrete_id) REFERENCES cfrete (cfrete_id)
        ON DELETE CASCADE,
    CONSTRAINT cfpg_cfpgtccod_fkey FOREIGN KEY (cfpgtccod) REFERENCES tc (tccod)
);
CREATE INDEX cfpg_cfpgtccod_idx ON cfpg (cfpgtccod);

-- Fleet categories (vehicles by capacity), fuels, and the trip commissions: distance bands
-- (regions) and, per region and category, the values paid per trip.
CREATE TABLE categoriafrota (
    categfrotacod serial NOT NULL,
    categfrotades varchar(80) NOT NULL,
    categfrotacapacidade double precision,
    CONSTRAINT categoriafrota_pkey PRIMARY KEY (categfrotacod)
);

CREATE TABLE combustivel (
    comcod serial NOT NULL,
    comdes varchar(80) NOT NULL,
    CONSTRAINT combustivel_pkey PRIMARY KEY (comcod)
);

CREATE TABLE comissaoregiao (
    comissregcod serial NOT NULL,
    comissregdes varchar(80) NOT NULL,
    comissregkmde double precision,         -- first kilometre of the band
    comissregkmate double precision,        -- last kilometre of the band
    CONSTRAINT comissaoregiao_pkey PRIMARY KEY (comissregcod)
);

CREATE TABLE comissaoviagem (
    comissviagcod serial NOT NULL,
    comissviagcomissregcod integer NOT NULL,   -- region (comissaoregiao)
    comissviagcategfrotacod integer NOT NULL,  -- fleet category (categoriafrota)
    comissviagvlptab double precision,         -- fixed value per trip
    comissviagvlpton double precision,         -- value per trip
    comissviagcadusuparcod integer,
    comissviagcadhorario timestamp,
    comissviagaltusuparcod integer,
    comissviagalthorario timestamp,
    CONSTRAINT comissaoviagem_pkey PRIMARY KEY (comissviagcod),
    CONSTRAINT comissaoviagem_regiao_fkey FOREIGN KEY (comissviagcomissregcod)
        REFERENCES comissaoregiao (comissregcod),
    CONSTRAINT comissaoviagem_categoria_fkey FOREIGN KEY (comissviagcategfrotacod)
        REFERENCES categoriafrota (categfrotacod),
    CONSTRAINT comissaoviagem_cadusu_fkey FOREIGN KEY (comissviagcadusuparcod)
        REFERENCES par (parcod),
    CONSTRAINT comissaoviagem_altusu_fkey FOREIGN KEY (comissviagaltusuparcod)
        REFERENCES par (parcod)
);
CREATE INDEX comissaoviagem_regiao_idx ON comissaoviagem (comissviagcomissregcod);
CREATE INDEX comissaoviagem_categoria_idx ON comissaoviagem (comissviagcategfrotacod);
CREATE INDEX comissaoviagem_cadusu_idx ON comissaoviagem (comissviagcadusuparcod);
CREATE INDEX comissaoviagem_altusu_idx ON comissaoviagem (comissviagaltusuparcod);

-- Vehicles, with their usual driver and the state of their plate (one vehicle per plate and
-- state), their company, fleet category and fuel.
CREATE SEQUENCE seq_vei;

CREATE TABLE vei (
    veicod integer NOT NULL DEFAULT nextval('seq_vei'),
    veides varchar(40) NOT NULL,
    veiplaca varchar(10) NOT NULL,
    veimotcod integer,                      -- driver (mot)
    vei_capacidade double precision,        -- capacity (kg)
    vei_volume double precision,
    veiufplaca varchar(2),
    vei_rntc varchar(50),                   -- RNTRC registration
    veiativo varchar(1) DEFAULT 'A',        -- 'A' active (offered by the loading billing)
    veiempparcod integer,                   -- company (emp)
    veicategfrotacod integer,               -- fleet category (categoriafrota)
    veitipofrota varchar(1),                -- 'P' own, 'T' outsourced
    veimodelo varchar(80),
    veirenavam varchar(80),
    veichassi varchar(80),
    veimaxqtdeentrega integer,              -- deliveries per trip at most
    veimaxqtdepalet integer,                -- pallets at most
    veicombustivel integer,                 -- fuel (combustivel)
    veiaditivo varchar(80),
    CONSTRAINT vei_pkey PRIMARY KEY (veicod),
    CONSTRAINT vei_placa_key UNIQUE (veiplaca, veiufplaca),
    CONSTRAINT vei_veiempparcod_fkey FOREIGN KEY (veiempparcod) REFERENCES emp (empparcod),
    CONSTRAINT vei_veicategfrotacod_fkey FOREIGN KEY (veicategfrotacod)
        REFERENCES categoriafrota (categfrotacod),
    CONSTRAINT vei_veicombustivel_fkey FOREIGN KEY (veicombustivel) REFERENCES combustivel (comcod),
    CONSTRAINT vei_veimotcod_fkey FOREIGN KEY (veimotcod) REFERENCES mot (motparcod),
    CONSTRAINT vei_veiufplaca_fkey FOREIGN KEY (veiufplaca) REFERENCES uf (ufsigla)
);
ALTER TABLE car ADD CONSTRAINT car_carveicod_fkey FOREIGN KEY (carveicod) REFERENCES vei (veicod);
CREATE INDEX vei_veimotcod_idx ON vei (veimotcod);
CREATE INDEX vei_veiufplaca_idx ON vei (veiufplaca);
CREATE INDEX vei_veiempparcod_idx ON vei (veiempparcod);
CREATE INDEX vei_veicategfrotacod_idx ON vei (veicategfrotacod);
CREATE INDEX vei_veicombustivel_idx ON vei (veicombustivel);

ALTER SEQUENCE seq_vei OWNED BY vei.veicod;

-- Gate services: a priced kind of service trip.
CREATE SEQUENCE servicoportaria_servportcod_seq;

CREATE TABLE servicoportaria (
    servportcod integer NOT NULL,
    servportdes varchar(200) NOT NULL,
    servportvl numeric(15,2) NOT NULL,
    CONSTRAINT servicoportaria_pkey PRIMARY KEY (servportcod)
);
ALTER SEQUENCE servicoportaria_servportcod_seq OWNED BY servicoportaria.servportcod;

-- Gate occurrences: what a service trip through the gate is for. The service's value is copied
-- when it is chosen, so deleting a gate service only clears the occurrence's link to it.
CREATE SEQUENCE portariaocorr_portocorrcod_seq;

CREATE TABLE portariaocorr (
    portocorrcod integer NOT NULL,
    portocorrcadusuparcod integer,
    portocorrcadhorario timestamp,
    portocorraltusuparcod integer,
    portocorralthorario timestamp,
    portocorrempparcod integer NOT NULL,     -- company (emp)
    portocorrdes varchar(254) NOT NULL,
    portocorrsta varchar(1) NOT NULL,       -- "A" when created
    portocorrveicod integer NOT NULL,        -- vehicle (vei)
    portocorrmotparcod integer NOT NULL,     -- driver (mot)
    portocorrservportcod integer,            -- gate service (servicoportaria); NULL for none
    portocorrservportvl numeric(15,2),       -- the service's value when it was chosen
    portocorracao varchar(20),               -- last save: "INSERCAO" / "ALTERACAO"
    portocorrobs text,
    portocorrcadusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(portocorrcadusuparcod, 0)) STORED,
    portocorraltusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(portocorraltusuparcod, 0)) STORED,
    CONSTRAINT portariaocorr_pkey PRIMARY KEY (portocorrcod),
    CONSTRAINT portariaocorr_empresa_fkey FOREIGN KEY (portocorrempparcod) REFERENCES emp (empparcod),
    CONSTRAINT portariaocorr_veiculo_fkey FOREIGN KEY (portocorrveicod) REFERENCES vei (veicod),
    CONSTRAINT portariaocorr_motorista_fkey FOREIGN KEY (portocorrmotparcod) REFERENCES mot (motparcod),
    CONSTRAINT portariaocorr_servico_fkey FOREIGN KEY (portocorrservportcod)
        REFERENCES servicoportaria (servportcod) ON DELETE SET NULL,
    CONSTRAINT portariaocorr_cadusu_fkey FOREIGN KEY (portocorrcadusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT portariaocorr_altusu_fkey FOREIGN KEY (portocorraltusuparcod_chave) REFERENCES par (parcod)
);
ALTER SEQUENCE portariaocorr_portocorrcod_seq OWNED BY portariaocorr.portocorrcod;
CREATE INDEX portariaocorr_empresa_idx ON portariaocorr (portocorrempparcod);
CREATE INDEX portariaocorr_veiculo_idx ON portariaocorr (portocorrveicod);
CREATE INDEX portariaocorr_motorista_idx ON portariaocorr (portocorrmotparcod);
CREATE INDEX portariaocorr_servico_idx ON portariaocorr (portocorrservportcod);
CREATE INDEX portariaocorr_cadusu_idx ON portariaocorr (portocorrcadusuparcod_chave);
CREATE INDEX portariaocorr_altusu_idx ON portariaocorr (portocorraltusuparcod_chave);

-- Trips through the gate: one row per exit of a loading ("C") or of a service trip ("S"),
-- completed at the entry. Codes of 0 (no vehicle, no driver, no user yet) are kept as written;
-- the keys are on their generated copies.
CREATE SEQUENCE portaria_portcod_seq;

CREATE TABLE portaria (
    portcod integer NOT NULL,
    portcadusuparcod integer,
    portcadhorario timestamp,
    portaltusuparcod integer,
    portalthorario timestamp,
    portempparcod integer NOT NULL,          -- company (emp)
    portdes varchar(120),
    portsta varchar(1),
    porttipooper varchar(1) NOT NULL,        -- "C" loading, "S" service (gate occurrence)
    portcarcod integer,                      -- the loading (car, with the company)
    portportocorrcod integer,                -- the gate occurrence (portariaocorr)
    portveicod integer,                      -- vehicle (vei)
    portmotparcod integer,                   -- driver (mot)
    portsaidahorariolan timestamp,           -- exit: recorded at
    portsaidahorario timestamp,              -- exit: the event
    portsaidausuparcod integer,              -- exit: user; above 0 once exited
    portsaidakm double precision,
    portentradahorariolan timestamp,
    portentradahorario timestamp,
    portentradausuparcod integer,            -- entry: user; above 0 once entered
    portentradakm double precision,
    portsaidaobs text,
    portentradaobs text,
    portcarcod_chave integer GENERATED ALWAYS AS (NULLIF(portcarcod, 0)) STORED,
    portportocorrcod_chave integer GENERATED ALWAYS AS (NULLIF(portportocorrcod, 0)) STORED,
    portveicod_chave integer GENERATED ALWAYS AS (NULLIF(portveicod, 0)) STORED,
    portmotparcod_chave integer GENERATED ALWAYS AS (NULLIF(portmotparcod, 0)) STORED,
    portcadusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(portcadusuparcod, 0)) STORED,
    portaltusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(portaltusuparcod, 0)) STORED,
    portsaidausuparcod_chave integer GENERATED ALWAYS AS (NULLIF(portsaidausuparcod, 0)) STORED,
    portentradausuparcod_chave integer GENERATED ALWAYS AS (NULLIF(portentradausuparcod, 0)) STORED,
    CONSTRAINT portaria_pkey PRIMARY KEY (portcod),
    CONSTRAINT portaria_tipooper_check CHECK (porttipooper IN ('C', 'S')),
    CONSTRAINT portaria_empresa_fkey FOREIGN KEY (portempparcod) REFERENCES emp (empparcod),
    CONSTRAINT portaria_carregamento_fkey FOREIGN KEY (portcarcod_chave, portempparcod)
        REFERENCES car (carcod, carempparcod),
    CONSTRAINT portaria_ocorrencia_fkey FOREIGN KEY (portportocorrcod_chave)
        REFERENCES portariaocorr (portocorrcod),
    CONSTRAINT portaria_veiculo_fkey FOREIGN KEY (portveicod_chave) REFERENCES vei (veicod),
    CONSTRAINT portaria_motorista_fkey FOREIGN KEY (portmotparcod_chave) REFERENCES mot (motparcod),
    CONSTRAINT portaria_cadusu_fkey FOREIGN KEY (portcadusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT portaria_altusu_fkey FOREIGN KEY (portaltusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT portaria_saidausu_fkey FOREIGN KEY (portsaidausuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT portaria_entradausu_fkey FOREIGN KEY (portentradausuparcod_chave)
        REFERENCES par (parcod)
);
ALTER SEQUENCE portaria_portcod_seq OWNED BY portaria.portcod;
CREATE INDEX portaria_empresa_idx ON portaria (portempparcod);
CREATE INDEX portaria_carregamento_idx ON portaria (portcarcod_chave, portempparcod);
CREATE INDEX portaria_ocorrencia_idx ON portaria (portportocorrcod_chave);
CREATE INDEX portaria_veiculo_idx ON portaria (portveicod_chave);
CREATE INDEX portaria_motorista_idx ON portaria (portmotparcod_chave);
CREATE INDEX portaria_cadusu_idx ON portaria (portcadusuparcod_chave);
CREATE INDEX portaria_altusu_idx ON portaria (portaltusuparcod_chave);
CREATE INDEX portaria_saidausu_idx ON portaria (portsaidausuparcod_chave);
CREATE INDEX portaria_entradausu_idx ON portaria (portentradausuparcod_chave);
-- A loading or an occurrence leaves through the gate once: the guarantee behind the exit check
-- when two gate clerks record the same exit.
CREATE UNIQUE INDEX portaria_carregamento_key ON portaria (portcarcod) WHERE porttipooper = 'C';
CREATE UNIQUE INDEX portaria_ocorrencia_key ON portaria (portportocorrcod)
    WHERE porttipooper = 'S';

-- Fleet service types and the services launched for them.
CREATE SEQUENCE seq_tservico;

CREATE TABLE tipo_servico (
    tservcod integer NOT NULL DEFAULT nextval('seq_tservico'),
    tservdes varchar(254),
    CONSTRAINT tipo_servico_pkey PRIMARY KEY (tservcod)
);
ALTER SEQUENCE seq_tservico OWNED BY tipo_servico.tservcod;

-- Shares its prefix and the names servcod, servempparcod with the service notes (serv): a
-- statement joining both aliases its tables.
CREATE SEQUENCE seq_servico;

CREATE TABLE servico (
    servempparcod integer NOT NULL,          -- company (emp)
    servcod integer NOT NULL,
    servforparcod integer,                   -- supplier that performed it (forn)
    servsta varchar(2),                      -- "LA" launched
    servtservcod integer NOT NULL,           -- service type (tipo_servico)
    servdtlanc timestamp NOT NULL,
    servdtreal timestamp,
    servkmlanc double precision NOT NULL,
    servkmreal double precision,
    servfunparcod integer,                   -- the user who launched it
    serv_sta_obs varchar(254),
    servforparcod_chave integer GENERATED ALWAYS AS (NULLIF(servforparcod, 0)) STORED,
    servfunparcod_chave integer GENERATED ALWAYS AS (NULLIF(servfunparcod, 0)) STORED,
    CONSTRAINT servico_pkey PRIMARY KEY (servcod, servempparcod),
    CONSTRAINT servico_empresa_fkey FOREIGN KEY (servempparcod) REFERENCES emp (empparcod),
    CONSTRAINT servico_tipo_fkey FOREIGN KEY (servtservcod) REFERENCES tipo_servico (tservcod),
    CONSTRAINT servico_fornecedor_fkey FOREIGN KEY (servforparcod_chave) REFERENCES forn (forparcod),
    CONSTRAINT servico_usuario_fkey FOREIGN KEY (servfunparcod_chave) REFERENCES par (parcod)
);
ALTER SEQUENCE seq_servico OWNED BY servico.servcod;
CREATE INDEX servico_empresa_idx ON servico (servempparcod);
CREATE INDEX servico_tipo_idx ON servico (servtservcod);
CREATE INDEX servico_fornecedor_idx ON servico (servforparcod_chave);
CREATE INDEX servico_usuario_idx ON servico (servfunparcod_chave);
-- One launched, not yet performed service of a type per company.
CREATE UNIQUE INDEX servico_lancado_key ON servico (servempparcod, servtservcod)
    WHERE servsta = 'LA';

-- Blind checks of a loading or of an order: the header names one of them (the other NULL; a
-- writer's 0 for "none" is stored NULL by the trigger, as the order's loading columns are).
CREATE SEQUENCE confcega_cccod_seq;

CREATE TABLE confcega (
    cccod integer NOT NULL,                 -- from confcega_cccod_seq
    ccempparcod integer NOT NULL,           -- company
    cccadusuparcod integer,
    cccadhorario timestamp,
    ccaltusuparcod integer,
    ccalthorario timestamp,
    ccfunparcod integer,                    -- the checker (user's party; 0 none)
    cccarcod integer,                       -- loading under check (NULL in a check by order)
    ccpvcod integer,                        -- order under check (NULL in a check by loading)
    ccsta varchar(254),                     -- "AA" open, "EX" deleted
    ccdata timestamp,                       -- when the check was started
    cc_tipo_conf_cega integer,              -- conf_tipo_conf_cega when started (1 by loading)
    cc_modo_produto integer,                -- conf_modo_produto when started (1 unit readings)
    -- user codes of 0 (no user) kept as written, keyed through these copies
    cccadusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(cccadusuparcod, 0)) STORED,
    ccaltusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(ccaltusuparcod, 0)) STORED,
    ccfunparcod_chave integer GENERATED ALWAYS AS (NULLIF(ccfunparcod, 0)) STORED,
    CONSTRAINT confcega_pkey PRIMARY KEY (cccod, ccempparcod),
    CONSTRAINT confcega_empresa_fkey FOREIGN KEY (ccempparcod) REFERENCES emp (empparcod),
    CONSTRAINT confcega_car_fkey FOREIGN KEY (cccarcod, ccempparcod)
        REFERENCES car (carcod, carempparcod),
    CONSTRAINT confcega_pv_fkey FOREIGN KEY (ccempparcod, ccpvcod)
        REFERENCES pv (pvempparcod, pvcod),
    CONSTRAINT confcega_cadusu_fkey FOREIGN KEY (cccadusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT confcega_altusu_fkey FOREIGN KEY (ccaltusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT confcega_fun_fkey FOREIGN KEY (ccfunparcod_chave) REFERENCES par (parcod)
);
ALTER SEQUENCE confcega_cccod_seq OWNED BY confcega.cccod;
CREATE INDEX confcega_car_idx ON confcega (cccarcod, ccempparcod);
CREATE INDEX confcega_pv_idx ON confcega (ccpvcod, ccempparcod);
CREATE INDEX confcega_cadusu_idx ON confcega (cccadusuparcod_chave);
CREATE INDEX confcega_altusu_idx ON confcega (ccaltusuparcod_chave);
CREATE INDEX confcega_fun_idx ON confcega (ccfunparcod_chave);
-- One live check per order (a loading may have several).
CREATE UNIQUE INDEX confcega_pedido_key ON confcega (ccempparcod, ccpvcod)
    WHERE ccsta <> 'EX' AND ccpvcod IS NOT NULL;

CREATE FUNCTION f_confcega_nulos() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    IF NEW.cccarcod = 0 THEN NEW.cccarcod := NULL; END IF;
    IF NEW.ccpvcod = 0 THEN NEW.ccpvcod := NULL; END IF;
    RETURN NEW;
END;
$$;
CREATE TRIGGER confcega_nulos BEFORE INSERT OR UPDATE OF cccarcod, ccpvcod ON confcega
    FOR EACH ROW EXECUTE FUNCTION f_confcega_nulos();

-- The counted items of a check, one row per product and packaging; kept when the check is
-- deleted (its status "EX").
CREATE TABLE cci (
    ccicccod integer NOT NULL,
    cciccempparcod integer NOT NULL,
    cciprocod integer NOT NULL,
    cciuvecod integer NOT NULL,
    cciqtde double precision,               -- counted, in the packaging
    ccicadusuparcod integer,
    ccicadhorario timestamp,
    ccialtusuparcod integer,
    ccialthorario timestamp,
    ccicadusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(ccicadusuparcod, 0)) STORED,
    ccialtusuparcod_chave integer GENERATED ALWAYS AS (NULLIF(ccialtusuparcod, 0)) STORED,
    CONSTRAINT cci_pkey PRIMARY KEY (ccicccod, cciccempparcod, cciprocod, cciuvecod),
    CONSTRAINT cci_confcega_fkey FOREIGN KEY (ccicccod, cciccempparcod)
        REFERENCES confcega (cccod, ccempparcod),
    CONSTRAINT cci_pro_fkey FOREIGN KEY (cciprocod) REFERENCES pro (procod),
    CONSTRAINT cci_uve_fkey FOREIGN KEY (cciuvecod) REFERENCES uve_base (uvecod),
    CONSTRAINT cci_cadusu_fkey FOREIGN KEY (ccicadusuparcod_chave) REFERENCES par (parcod),
    CONSTRAINT cci_altusu_fkey FOREIGN KEY (ccialtusuparcod_chave) REFERENCES par (parcod)
);
CREATE INDEX cci_pro_idx ON cci (cciprocod);
CREATE INDEX cci_uve_idx ON cci (cciuvecod);
CREATE INDEX cci_cadusu_idx ON cci (ccicadusuparcod_chave);
CREATE INDEX cci_altusu_idx ON cci (ccialtusuparcod_chave);
