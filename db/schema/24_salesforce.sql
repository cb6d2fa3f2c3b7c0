-- Sales force and payroll: employees and company sections as the application shell reads them.
-- The employee screen keeps every column of `fun`; the columns stay nullable for the other
-- writers (user and cash-register screens), the screen requires what it requires.

-- Company sections, numbered from 1 inside each department.
CREATE TABLE sece (
    secedepecod integer NOT NULL,
    sececod integer NOT NULL,
    secedes varchar(40) NOT NULL,
    CONSTRAINT sece_pkey PRIMARY KEY (secedepecod, sececod),
    CONSTRAINT sece_secedepecod_fkey FOREIGN KEY (secedepecod) REFERENCES depe (depecod)
);

-- Employees (every user's login belongs to one).
CREATE TABLE fun (
    funparcod integer NOT NULL,
    funfunccod integer,                     -- job function
    funsecedepecod integer,                 -- department of the section
    funsececod integer,                     -- section
    funcxcod integer,                       -- the employee's cash register
    funempparcod integer,                   -- the company the employee works for (emp)
    funcentrocustocod integer,              -- the employee's cost centre (vouchers' default)
    -- Maintenance stamps of the employee screen: date and user (party) of creation and last change.
    fundcad timestamp,
    funusucad integer,
    fundalt timestamp,
    funusualt integer,
    -- Employment contract.
    funadmissao date,
    fundemissao date,
    fundentdoc date,                        -- documents delivered
    fundtnasc date,
    funmatricula varchar(20),
    funpis varchar(20),
    functps varchar(20),
    funsindicato varchar(80),
    -- Bank account for the salary, and filiation.
    funbancod integer,
    funag varchar(10),
    funagdv varchar(10),
    funcc varchar(10),
    funccdv varchar(10),
    funfili varchar(254),
    funcodoperadorpdv integer,              -- operator code at the counter terminals
    -- Simple payroll values.
    funfolhasalario numeric(14,2),
    funfolhaadicional numeric(14,2),
    funfolhaajudacusto numeric(14,2),
    funfolhadesconto numeric(14,2),
    -- Full payroll values, vouchers and deductions (money and percentages).
    funfolhavlsalario numeric(14,2),
    funfolhavlsalariofam numeric(14,2),
    funfolhavlgratificacao numeric(14,2),
    funfolhavlquinquenio numeric(14,2),
    funfolhapercinsalubridade numeric(7,4),
    funfolhavlcomissao numeric(14,2),
    funfolhavldescansosemanal numeric(14,2),
    funfolhapercfgts numeric(7,4),
    funvlvalealimentacao numeric(14,2),
    funvlvalerefeicao numeric(14,2),
    funvlvaletransporte numeric(14,2),
    funvlvaleoutros numeric(14,2),
    funvladiantamento numeric(14,2),
    funfolhapercinss numeric(7,4),
    funfolhapercvaletransp numeric(7,4),
    funfolhapercvaleref numeric(7,4),
    funfolhapercvalealim numeric(7,4),
    funfolhavlmensalidsind numeric(14,2),
    funfolhapercirrf numeric(7,4),
    funfolhavldescirrf numeric(14,2),
    funfolhavldependirrf numeric(14,2),
    funfolhaivlpensaoalimenticia numeric(14,2),
    fungerarfolha varchar(1),               -- "S" or "N"
    fungerarvale varchar(1),                -- "S" or "N"
    CONSTRAINT fun_pkey PRIMARY KEY (funparcod),
    CONSTRAINT fun_funparcod_fkey FOREIGN KEY (funparcod) REFERENCES par (parcod),
    CONSTRAINT fun_funempparcod_fkey FOREIGN KEY (funempparcod) REFERENCES emp (empparcod),
    CONSTRAINT fun_funfunccod_fkey FOREIGN KEY (funfunccod) REFERENCES func (funccod),
    CONSTRAINT fun_sece_fkey FOREIGN KEY (funsecedepecod, funsececod)
        REFERENCES sece (secedepecod, sececod),
    CONSTRAINT fun_funcxcod_fkey FOREIGN KEY (funcxcod) REFERENCES cx (cxcod),
    CONSTRAINT fun_funcentrocustocod_fkey FOREIGN KEY (funcentrocustocod)
        REFERENCES centro_custo (cc_id),
    CONSTRAINT fun_funusucad_fkey FOREIGN KEY (funusucad) REFERENCES par (parcod),
    CONSTRAINT fun_funusualt_fkey FOREIGN KEY (funusualt) REFERENCES par (parcod),
    CONSTRAINT fun_funbancod_fkey FOREIGN KEY (funbancod) REFERENCES ban (bancod)
);
CREATE INDEX fun_funempparcod_idx ON fun (funempparcod);
CREATE INDEX fun_funcentrocustocod_idx ON fun (funcentrocustocod);
CREATE INDEX fun_funusucad_idx ON fun (funusucad);
CREATE INDEX fun_funusualt_idx ON fun (funusualt);
CREATE INDEX fun_funbancod_idx ON fun (funbancod);

-- The quantity of each product a sales representative may sell (no company: one row per
-- representative and product).
CREATE TABLE cota_venda (
    cv_ven_id integer NOT NULL,             -- representative (rca)
    cv_pro_id integer NOT NULL,             -- product (pro)
    cv_qtde integer,
    CONSTRAINT cota_venda_pkey PRIMARY KEY (cv_ven_id, cv_pro_id),
    CONSTRAINT cota_venda_cv_ven_id_fkey FOREIGN KEY (cv_ven_id) REFERENCES rca (rcaparcod),
    CONSTRAINT cota_venda_cv_pro_id_fkey FOREIGN KEY (cv_pro_id) REFERENCES pro (procod)
);
CREATE INDEX cota_venda_cv_pro_id_idx ON cota_venda (cv_pro_id);

-- Manual movements of a sales representative's debit/credit account, one row each. So far the
-- columns the balance reads; the movements screen adds the rest.
CREATE SEQUENCE rcamv_rcamvcod_seq;
CREATE TABLE rcamv (
    rcamvcod integer NOT NULL DEFAULT nextval('rcamv_rcamvcod_seq'),
    rcamvempparcod integer NOT NULL,        -- company
    rcamvrcaparcod integer NOT NULL,        -- representative
    rcamvsta varchar(5) NOT NULL,           -- "A" active, "I" inactive
    rcamvdtlanc date NOT NULL,              -- date of the movement
    rcamvvalor numeric(15,2) NOT NULL,      -- always positive
    rcamvnatureza varchar(1) NOT NULL,      -- "C" credit, "D" debit
    rcamvcadusuparcod integer,              -- user and server time of creation
    rcamvcadhorario timestamp,
    rcamvaltusuparcod integer,              -- user and server time of the last change
    rcamvalthorario timestamp,
    rcamvpvacao varchar(254),               -- carried, not written by the movements screen
    rcamvhistorico text,
    CONSTRAINT rcamv_pkey PRIMARY KEY (rcamvcod),
    CONSTRAINT rcamv_rcamvvalor_check CHECK (rcamvvalor > 0),
    CONSTRAINT rcamv_rcamvempparcod_fkey FOREIGN KEY (rcamvempparcod) REFERENCES emp (empparcod),
    CONSTRAINT rcamv_rcamvrcaparcod_fkey FOREIGN KEY (rcamvrcaparcod) REFERENCES rca (rcaparcod),
    CONSTRAINT rcamv_rcamvcadusuparcod_fkey FOREIGN KEY (rcamvcadusuparcod) REFERENCES par (parcod),
    CONSTRAINT rcamv_rcamvaltusuparcod_fkey FOREIGN KEY (rcamvaltusuparcod) REFERENCES par (parcod)
);
ALTER SEQUENCE rcamv_rcamvcod_seq OWNED BY rcamv.rcamvcod;
CREATE INDEX rcamv_rcamvrcaparcod_idx ON rcamv (rcamvrcaparcod, rcamvempparcod);
CREATE INDEX rcamv_rcamvempparcod_idx ON rcamv (rcamvempparcod);
CREATE INDEX rcamv_rcamvcadusuparcod_idx ON rcamv (rcamvcadusuparcod);
CREATE INDEX rcamv_rcamvaltusuparcod_idx ON rcamv (rcamvaltusuparcod);

-- Supervisors: supparcod is the key sup_parcod under the name the supervisors' screen uses.
INSERT INTO colunas_gemeas (tabela, nome, gemea, padrao) VALUES
    ('supervisor', 'sup_parcod', 'supparcod', NULL);
CREATE TRIGGER supervisor_colunas_gemeas BEFORE INSERT OR UPDATE ON supervisor
    FOR EACH ROW EXECUTE FUNCTION f_colunas_gemeas();

-- The products a representative may sell: a representative with rows here is offered only
-- these products by the order's product search (in every packaging); one without rows sells
-- every product. The restrictions screen stamps each row with its user and time.
CREATE TABLE rcapro (
    rcaprousuparcod integer,                -- user (party) who saved the row
    rcaprohorario timestamp,                -- server time of that save
    rcaprorcaparcod integer NOT NULL,       -- representative (rca)
    rcaproprocod integer NOT NULL,          -- product (pro)
    CONSTRAINT rcapro_pkey PRIMARY KEY (rcaprorcaparcod, rcaproprocod),
    CONSTRAINT rcapro_rcaprousuparcod_fkey FOREIGN KEY (rcaprousuparcod) REFERENCES par (parcod),
    CONSTRAINT rcapro_rcaprorcaparcod_fkey FOREIGN KEY (rcaprorcaparcod) REFERENCES rca (rcaparcod)
        ON DELETE CASCADE,
    CONSTRAINT rcapro_rcaproprocod_fkey FOREIGN KEY (rcaproprocod) REFERENCES pro (procod)
        ON DELETE CASCADE
);
CREATE INDEX rcapro_rcaproprocod_idx ON rcapro (rcaproprocod);
CREATE INDEX rcapro_rcaprousuparcod_idx ON rcapro (rcaprousuparcod);

-- Orders as the sales-force program received them from the devices, with their items: written
-- by that program outside this system, read by the sales-order query. Its codes are the
-- device's own (no keys towards our tables).
CREATE SCHEMA IF NOT EXISTS tovel;
CREATE TABLE tovel.ped (
    ped_codigo integer NOT NULL,
    ped_numped integer,                     -- the device's order number (= pv.pvfvcodrem)
    ped_rcacod integer,                     -- representative
    ped_dtlan timestamp,
    ped_importado varchar(1),
    ped_clicod integer,
    ped_filcod integer,
    ped_cobcod integer,
    ped_plpgcod integer,
    ped_tvcod integer,
    ped_numpedcli text,
    ped_obs text,
    ped_vltotal numeric(15,2),
    ped_staretorno varchar(2),
    ped_obsretorno text,                    -- what the system answers to the device
    CONSTRAINT ped_pkey PRIMARY KEY (ped_codigo)
);
CREATE INDEX ped_numped_rca_idx ON tovel.ped (ped_numped, ped_rcacod);

CREATE TABLE tovel.pedi (
    pedi_codigo integer NOT NULL,
    pedi_ped_codigo integer,                -- its order (tovel.ped)
    pedi_ped_numped integer,
    pedi_ped_rcacod integer,
    pedi_ped_clicod integer,
    pedi_procod integer,
    pedi_embcod numeric(10,0),
    pedi_qt double precision,
    pedi_vltotal numeric(15,2),
    pedi_staretorno varchar(2),
    pedi_obsretorno text,
    CONSTRAINT pedi_pkey PRIMARY KEY (pedi_codigo)
);
CREATE INDEX pedi_ped_codigo_rca_idx ON tovel.pedi (pedi_ped_codigo, pedi_ped_rcacod);

-- Commission rules of a representative category (comisscatcomcod) by product commission category
-- (comisscecod) and company, kept by the commissions screen. Only active rules ("A") count; the
-- screen keeps one per category pair and company, which the partial unique index guarantees.
-- Deleting a category deletes its rules with it.
CREATE TABLE comissao (
    comisscod serial NOT NULL,
    comisscadusuparcod integer,             -- user of the last save through the screen
    comisscadhorario timestamp,             -- server time of that save
    comissaltusuparcod integer,
    comissalthorario timestamp,
    comisssta varchar(1) NOT NULL DEFAULT 'A',  -- "A" active
    comisstipo varchar(10),                 -- "RCA"
    comisscatcomcod integer NOT NULL,       -- representative category (cr)
    comisscecod integer NOT NULL,           -- product commission category (ce)
    comissempparcod integer NOT NULL,       -- company
    comissplpgcod integer,                  -- payment plan, NULL none
    comissgrupoclicod integer,              -- client group, NULL none
    comissgrupoclisigla varchar(10),
    comissperccom numeric(15,4) NOT NULL DEFAULT 0,
    comisspercdesc numeric(15,4) NOT NULL DEFAULT 0,
    comisspercded numeric(15,4) NOT NULL DEFAULT 0,
    comisspercinter numeric(15,4) NOT NULL DEFAULT 0,
    comisspercmin numeric(15,4) NOT NULL DEFAULT 0,
    comisspercmax numeric(15,4) NOT NULL DEFAULT 0,
    CONSTRAINT comissao_pkey PRIMARY KEY (comisscod),
    CONSTRAINT comissao_comisscatcomcod_fkey FOREIGN KEY (comisscatcomcod) REFERENCES cr (crcod)
        ON DELETE CASCADE,
    CONSTRAINT comissao_comisscecod_fkey FOREIGN KEY (comisscecod) REFERENCES ce (cecod)
        ON DELETE CASCADE,
    CONSTRAINT comissao_comissempparcod_fkey FOREIGN KEY (comissempparcod)
        REFERENCES emp (empparcod),
    CONSTRAINT comissao_comissplpgcod_fkey FOREIGN KEY (comissplpgcod) REFERENCES plpg (plpgcod),
    CONSTRAINT comissao_comissgrupoclicod_fkey FOREIGN KEY (comissgrupoclicod)
        REFERENCES cliente_grupo (cg_codigo),
    CONSTRAINT comissao_comisscadusuparcod_fkey FOREIGN KEY (comisscadusuparcod)
        REFERENCES par (parcod),
    CONSTRAINT comissao_comissaltusuparcod_fkey FOREIGN KEY (comissaltusuparcod)
        REFERENCES par (parcod)
);
CREATE INDEX comissao_comisscatcomcod_idx ON comissao (comisscatcomcod, comisscecod);
CREATE INDEX comissao_comisscecod_idx ON comissao (comisscecod);
CREATE INDEX comissao_comissempparcod_idx ON comissao (comissempparcod);
CREATE INDEX comissao_comissplpgcod_idx ON comissao (comissplpgcod);
CREATE INDEX comissao_comissgrupoclicod_idx ON comissao (comissgrupoclicod);
CREATE INDEX comissao_comisscadusuparcod_idx ON comissao (comisscadusuparcod);
CREATE INDEX comissao_comissaltusuparcod_idx ON comissao (comissaltusuparcod);
CREATE UNIQUE INDEX comissao_ativa_key ON comissao (comisscatcomcod, comisscecod, comissempparcod)
    WHERE comisssta = 'A';

-- Every seller reads crce: each active rule keeps its crce row (the five percentages), in the
-- same transaction; a rule removed, made inactive or moved to another key removes the row of its
-- old key. The grace days (crcecarencia) are crce's own and kept.
CREATE FUNCTION comissao_crce() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    IF TG_OP IN ('UPDATE', 'DELETE') AND OLD.comisssta = 'A'
       AND (TG_OP = 'DELETE' OR NEW.comisssta IS DISTINCT FROM 'A'
            OR (NEW.comisscatcomcod, NEW.comisscecod, NEW.comissempparcod)
               IS DISTINCT FROM (OLD.comisscatcomcod, OLD.comisscecod, OLD.comissempparcod)) THEN
        DELETE FROM crce
        WHERE crceempparcod = OLD.comissempparcod AND crcecrcod = OLD.comisscatcomcod
          AND crcececod = OLD.comisscecod;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') AND NEW.comisssta = 'A' THEN
        INSERT INTO crce (crceempparcod, crcecrcod, crcececod, crceperccom, crcepercdesc,
                          crcepercded, crcepercinter, crcepercmin)
        VALUES (NEW.comissempparcod, NEW.comisscatcomcod, NEW.comisscecod, NEW.comissperccom,
                NEW.comisspercdesc, NEW.comisspercded, NEW.comisspercinter, NEW.comisspercmin)
        ON CONFLICT (crceempparcod, crcecrcod, crcececod) DO UPDATE
            SET crceperccom = EXCLUDED.crceperccom, crcepercdesc = EXCLUDED.crcepercdesc,
                crcepercded = EXCLUDED.crcepercded, crcepercinter = EXCLUDED.crcepercinter,
                crcepercmin = EXCLUDED.crcepercmin;
    END IF;
    RETURN NULL;
END;
$$;
CREATE TRIGGER comissao_crce AFTER INSERT OR UPDATE OR DELETE ON comissao
    FOR EACH ROW EXECUTE FUNCTION comissao_crce();

-- Sales goals and campaigns: one row per goal (its kinds are the texts of the goal screens'
-- group and item kinds) and its targets, one row per goal, group and item. The administration
-- of goals and campaigns writes the value and positivation targets with their types and prizes;
-- the goals by group and item kind write quantity, weight and litres on the same rows.
CREATE SEQUENCE meta_metacod_seq;
CREATE TABLE meta (
    metacod integer NOT NULL DEFAULT nextval('meta_metacod_seq'),
    metausuparcod integer,                  -- user who saved it last (party)
    metahorario timestamp,                  -- server time of the last save
    metades varchar(254) NOT NULL,
    metasta varchar(1) NOT NULL DEFAULT 'A', -- "A" active, "I" inactive
    metadtini date,                         -- validity
    metadtfim date,
    metanumdia integer,                     -- days of the period
    metagrupo varchar(60),                  -- group kind ("EMPRESA", "VENDEDOR" …)
    metaitem varchar(60),                   -- item kind ("VENDEDOR", "DISTRIBUICAO" …)
    metatipopremio varchar(1),              -- "P" percentage, "V" amount
    metavlpremio numeric(14,4),
    CONSTRAINT meta_pkey PRIMARY KEY (metacod),
    CONSTRAINT meta_metausuparcod_fkey FOREIGN KEY (metausuparcod) REFERENCES par (parcod)
);
ALTER SEQUENCE meta_metacod_seq OWNED BY meta.metacod;
CREATE INDEX meta_metausuparcod_idx ON meta (metausuparcod);
CREATE INDEX meta_vigencia_idx ON meta (metadtini, metadtfim);

-- The group and item codes name rows of several tables (representative, company, distribution,
-- category …) by the goal's kinds, so they carry no foreign key.
CREATE TABLE metai (
    metaimetacod integer NOT NULL,
    metaigrupocod integer NOT NULL,         -- representative, company or 0, by kind
    metaiitemcod integer NOT NULL,          -- representative, distribution, category … by kind
    metaiobjvltipo varchar(1),              -- "V" value, "P" percentage
    metaiobjvl numeric(14,4),
    metaiobjvlpremio numeric(14,4),
    metaiobjposprotipo varchar(1),          -- product positivation
    metaiobjpospro numeric(14,4),
    metaiobjpospropremio numeric(14,4),
    metaiobjposclitipo varchar(1),          -- client positivation
    metaiobjposcli numeric(14,4),
    metaiobjposclipremio numeric(14,4),
    metaiobjqt numeric(14,4),               -- quantity, weight, litres
    metaiobjpeso numeric(14,4),
    metaiobjlitro numeric(14,4),
    CONSTRAINT pk_metai PRIMARY KEY (metaimetacod, metaigrupocod, metaiitemcod),
    CONSTRAINT metai_metaimetacod_fkey FOREIGN KEY (metaimetacod) REFERENCES meta (metacod)
        ON DELETE CASCADE
);
-- The goal value of an item over the goals covering a period.
CREATE INDEX metai_metaiitemcod_idx ON metai (metaiitemcod);

-- Targets of sales value and product mix per client and per representative, without period;
-- a party without a row has no target. The bonuses are kept beside them.
CREATE TABLE meta_cliente (
    mc_cliparcod integer NOT NULL,
    mc_valor numeric(14,2),
    mc_mix integer,
    mc_bonus_valor numeric(14,2),
    mc_bonus_mix numeric(14,2),
    CONSTRAINT meta_cliente_pkey PRIMARY KEY (mc_cliparcod),
    CONSTRAINT meta_cliente_mc_cliparcod_fkey FOREIGN KEY (mc_cliparcod) REFERENCES cli (cliparcod)
        ON DELETE CASCADE
);

CREATE TABLE meta_rca (
    mr_rcaparcod integer NOT NULL,
    mr_valor numeric(14,2),
    mr_mix integer,
    mr_bonus_valor numeric(14,2),
    mr_bonus_mix numeric(14,2),
    CONSTRAINT meta_rca_pkey PRIMARY KEY (mr_rcaparcod),
    CONSTRAINT meta_rca_mr_rcaparcod_fkey FOREIGN KEY (mr_rcaparcod) REFERENCES rca (rcaparcod)
        ON DELETE CASCADE
);

-- A representative's monthly goals per business line: the line is a company, a product
-- department or a distribution by the company's `conf_tipo_meta` in force when written
-- (`mrd_tipo_meta`), so its code carries no foreign key. Prize types "P" percentage, "V" amount.
CREATE TABLE metarcadistri (
    mrd_rcaparcod integer NOT NULL,
    mrd_mestre_cod integer NOT NULL,
    mrd_tipo_meta integer NOT NULL,
    mrd_mes integer NOT NULL,
    mrd_ano integer NOT NULL,
    mrd_qtde_diasuteis integer,
    mrd_fat_valor numeric(14,2),
    mrd_fat_tipo_premio varchar(1),
    mrd_fat_premio numeric(14,2),
    mrd_mix_valor numeric(14,2),
    mrd_mix_tipo_premio varchar(1),
    mrd_mix_premio numeric(14,2),
    CONSTRAINT metarcadistri_pkey
        PRIMARY KEY (mrd_rcaparcod, mrd_mestre_cod, mrd_tipo_meta, mrd_mes, mrd_ano),
    CONSTRAINT metarcadistri_mrd_rcaparcod_fkey FOREIGN KEY (mrd_rcaparcod)
        REFERENCES rca (rcaparcod),
    CONSTRAINT metarcadistri_mrd_mes_check CHECK (mrd_mes BETWEEN 1 AND 12),
    CONSTRAINT metarcadistri_mrd_fat_tipo_premio_check CHECK (mrd_fat_tipo_premio IN ('P', 'V')),
    CONSTRAINT metarcadistri_mrd_mix_tipo_premio_check CHECK (mrd_mix_tipo_premio IN ('P', 'V'))
);

-- The monthly goals spread over the working days of the month: one row per representative,
-- business line, line kind and day.
CREATE TABLE meta_dia (
    md_rcaparcod integer NOT NULL,
    md_mestre_cod integer NOT NULL,
    md_tipo_meta integer NOT NULL,
    md_data date NOT NULL,
    md_fat_valor numeric(14,2),
    md_fat_tipo_premio varchar(1),
    md_fat_premio numeric(14,2),
    md_mix_valor numeric(14,2),
    md_mix_tipo_premio varchar(1),
    md_mix_premio numeric(14,2),
    CONSTRAINT meta_dia_pkey PRIMARY KEY (md_rcaparcod, md_mestre_cod, md_tipo_meta, md_data),
    CONSTRAINT meta_dia_md_rcaparcod_fkey FOREIGN KEY (md_rcaparcod) REFERENCES rca (rcaparcod),
    CONSTRAINT meta_dia_md_fat_tipo_premio_check CHECK (md_fat_tipo_premio IN ('P', 'V')),
    CONSTRAINT meta_dia_md_mix_tipo_premio_check CHECK (md_mix_tipo_premio IN ('P', 'V'))
);

-- Payrolls: one per month (1 to 14; 13 and 14 the thirteenth salary of November and December)
-- and year for the whole database, whichever screen keeps it (`folhatipo` "S" simple, "C" full).
-- "A" open, "G" generated into payable titles.
CREATE SEQUENCE IF NOT EXISTS folha_folhacod_seq;
CREATE TABLE folha (
    folhacod integer NOT NULL DEFAULT nextval('folha_folhacod_seq'),
    folhacadusuparcod integer,
    folhacadhorario timestamp,
    folhaaltusuparcod integer,
    folhaalthorario timestamp,
    folhades varchar(80) NOT NULL,
    folhames integer NOT NULL,
    folhaano integer NOT NULL,
    folhasta varchar(1) NOT NULL DEFAULT 'A',
    folhacontacod integer,
    folhatccod integer,
    folhadtvenc timestamp,
    folhatipo varchar(1) NOT NULL DEFAULT 'S',
    CONSTRAINT folha_pkey PRIMARY KEY (folhacod),
    CONSTRAINT folha_mes_ano_key UNIQUE (folhames, folhaano),
    CONSTRAINT folha_folhames_check CHECK (folhames BETWEEN 1 AND 14),
    CONSTRAINT folha_folhasta_check CHECK (folhasta IN ('A', 'G')),
    CONSTRAINT folha_folhatipo_check CHECK (folhatipo IN ('S', 'C')),
    CONSTRAINT folha_folhacontacod_fkey FOREIGN KEY (folhacontacod) REFERENCES conta (conta_id),
    CONSTRAINT folha_folhatccod_fkey FOREIGN KEY (folhatccod) REFERENCES tc (tccod)
);
ALTER SEQUENCE folha_folhacod_seq OWNED BY folha.folhacod;
CREATE INDEX IF NOT EXISTS folha_folhacontacod_idx ON folha (folhacontacod);
CREATE INDEX IF NOT EXISTS folha_folhatccod_idx ON folha (folhatccod);

-- The employees of a payroll, one row each; "S" in `folhaivalida` marks the row for generation.
-- Deleted with their payroll.
CREATE TABLE folhai (
    folhaifolhacod integer NOT NULL,
    folhaifunparcod integer NOT NULL,
    folhaicentrocustocod integer,
    folhaisalario numeric(14,4),
    folhaiadicional numeric(14,4),
    folhaiajudacusto numeric(14,4),
    folhaidesconto numeric(14,4),
    folhaiadiantsalario numeric(14,4),
    folhaisalarioliq numeric(14,4),
    folhaivalida varchar(1),
    folhaiobs varchar(254),
    CONSTRAINT folhai_pkey PRIMARY KEY (folhaifolhacod, folhaifunparcod),
    CONSTRAINT folhai_folhaifolhacod_fkey FOREIGN KEY (folhaifolhacod) REFERENCES folha (folhacod)
        ON DELETE CASCADE,
    CONSTRAINT folhai_folhaifunparcod_fkey FOREIGN KEY (folhaifunparcod) REFERENCES fun (funparcod),
    CONSTRAINT folhai_folhaicentrocustocod_fkey FOREIGN KEY (folhaicentrocustocod)
        REFERENCES centro_custo (cc_id)
);
CREATE INDEX IF NOT EXISTS folhai_folhaifunparcod_idx ON folhai (folhaifunparcod);
CREATE INDEX IF NOT EXISTS folhai_folhaicentrocustocod_idx ON folhai (folhaicentrocustocod);
