-- Financial documents, cheques and collection: the managerial chart (main groups, accounts,
-- the managerial balance's accounts) and the cost centres.

-- Main groups of the managerial chart: account groups (grupo_conta.gc_gp_id) belong to one.
CREATE SEQUENCE seq_gp;

CREATE TABLE grupo_princ (
    gp_id integer NOT NULL DEFAULT nextval('seq_gp'),
    gp_descricao varchar(60),
    gp_codigo varchar(10),
    CONSTRAINT grupo_princ_pkey PRIMARY KEY (gp_id)
);

ALTER SEQUENCE seq_gp OWNED BY grupo_princ.gp_id;

-- Accounts of the managerial balance an account may point to. Installation data: no screen
-- creates them, so the key is given by whoever writes the row.
CREATE TABLE contabalgerenc (
    contabalgerenccod integer NOT NULL,
    contabalgerencdescricao varchar(60),
    CONSTRAINT contabalgerenc_pkey PRIMARY KEY (contabalgerenccod)
);

-- Chart of accounts: income ("E", "R") and expense ("S", "D", "I", "C") accounts, each in an
-- account group; "I" in conta_status marks an inactive account. The six conta_showtela_* flags
-- say on which screens the account is offered (fiscal operations, titles, cash movements,
-- reversals, anticipations, renegotiations).
CREATE SEQUENCE seq_conta;

CREATE TABLE conta (
    conta_id integer NOT NULL DEFAULT nextval('seq_conta'),
    conta_codigo varchar(20),
    conta_descricao varchar(60) NOT NULL,
    conta_tipo varchar(1) NOT NULL,         -- "R", "D", "C", "I", "E", "S", "P"
    conta_status varchar(1) DEFAULT 'A',
    conta_gc_id integer,                    -- account group
    conta_conta_contabil varchar(20),       -- accounting account
    conta_orcado_mes numeric(15,2),         -- monthly budget
    conta_tipo_conta varchar(1),            -- "F" fixed, "V" variable
    conta_showtela_opnf varchar(1) DEFAULT 'S',
    conta_showtela_cpr varchar(1) DEFAULT 'S',
    conta_showtela_cxmv varchar(1) DEFAULT 'S',
    conta_showtela_estorno varchar(1) DEFAULT 'S',
    conta_showtela_antecipacao varchar(1) DEFAULT 'S',
    conta_showtela_renegociacao varchar(1) DEFAULT 'S',
    conta_contabalgerenccod integer,        -- account of the managerial balance
    contaapresentafluxocaixa varchar(1) DEFAULT 'S', -- shown in the cash flow
    contaclassif varchar(30),               -- "RECEITA", "CUSTO", "DESPESA_FIXA" …
    contanatureza varchar(10),              -- "DEBITO", "CREDITO"
    contamostradre varchar(1),              -- shown in the income statement
    CONSTRAINT conta_pkey PRIMARY KEY (conta_id),
    CONSTRAINT conta_conta_gc_id_fkey FOREIGN KEY (conta_gc_id) REFERENCES grupo_conta (gc_id),
    CONSTRAINT conta_conta_contabalgerenccod_fkey FOREIGN KEY (conta_contabalgerenccod)
        REFERENCES contabalgerenc (contabalgerenccod)
);

CREATE INDEX IF NOT EXISTS conta_conta_contabalgerenccod_idx ON conta (conta_contabalgerenccod);

ALTER SEQUENCE seq_conta OWNED BY conta.conta_id;

-- The company's account for reversing an anticipation's cash (conf lives with the shell; the
-- finance columns of conf are added here, once the chart of accounts exists).
ALTER TABLE conf ADD COLUMN confcontaestornoantecip integer
    CONSTRAINT conf_confcontaestornoantecip_fkey REFERENCES conta (conta_id);

CREATE INDEX IF NOT EXISTS conf_confcontaestornoantecip_idx ON conf (confcontaestornoantecip);

-- The company's account for the change a cashier hands back when documents replace
-- instalments at effectivation (a debit movement on it).
ALTER TABLE conf ADD COLUMN confcontatroco integer
    CONSTRAINT conf_confcontatroco_fkey REFERENCES conta (conta_id);

CREATE INDEX IF NOT EXISTS conf_confcontatroco_idx ON conf (confcontatroco);

-- Cost centres, a tree: cc_pai_id the superior centre (0 or NULL for a root, so indexed
-- without a key), cc_nivel the depth (suppliers take those of level 2 or 3). Keys from
-- "seq_centro_custo" or "seq_cc" (the register and the finance data module): one series.
CREATE SEQUENCE seq_centro_custo;
CREATE SEQUENCE seq_cc;

CREATE TABLE centro_custo (
    cc_id integer NOT NULL DEFAULT nextval('seq_centro_custo'),
    cc_codigo varchar(20),
    cc_descricao varchar(60),
    cc_nivel integer,
    cc_pai_id integer,                      -- superior centre
    cc_ativo varchar(1) DEFAULT 'S',        -- 'N': no longer offered by the lookups
    CONSTRAINT centro_custo_pkey PRIMARY KEY (cc_id)
);

ALTER SEQUENCE seq_centro_custo OWNED BY centro_custo.cc_id;

CREATE INDEX IF NOT EXISTS centro_custo_cc_pai_id_idx ON centro_custo (cc_pai_id);
-- A code names one centre: two stations saving the same new code at once cannot both pass the
-- register's check.
CREATE UNIQUE INDEX IF NOT EXISTS centro_custo_cc_codigo_key ON centro_custo (cc_codigo);

CREATE TRIGGER centro_custo_sequencias AFTER INSERT ON centro_custo
    FOR EACH ROW EXECUTE FUNCTION f_sequencias_irmas('cc_id', 'seq_centro_custo', 'seq_cc');

-- Payment batches of payables paid with customers' cheques: inserted by position (batch,
-- creditor, moment, user); the documents a batch settled, renegotiated or created carry it in
-- doc.doc_pagdoc_id (keyed in 99_foreign_keys.sql).
CREATE SEQUENCE seq_pagdoc;

CREATE TABLE pagdoc (
    pagdoc_id integer NOT NULL DEFAULT nextval('seq_pagdoc'),
    pagdoc_parcod integer,                  -- creditor
    pagdoc_dt timestamp,                    -- moment of the payment
    pagdoc_usuparcod integer,               -- user
    CONSTRAINT pagdoc_pkey PRIMARY KEY (pagdoc_id),
    CONSTRAINT pagdoc_pagdoc_parcod_fkey FOREIGN KEY (pagdoc_parcod) REFERENCES par (parcod)
);

ALTER SEQUENCE seq_pagdoc OWNED BY pagdoc.pagdoc_id;

CREATE INDEX IF NOT EXISTS pagdoc_pagdoc_parcod_idx ON pagdoc (pagdoc_parcod);

-- Bank-slip settings: one bank agreement each (the bank, the issuer's account, the slip's
-- defaults, the remittance, web-service and e-mail parameters, the instruction lines). A
-- collection type of a company points to one through tbe.tbebolcod (keyed in
-- 99_foreign_keys.sql). The bank is 0 when none, so its key is on the generated copy.
-- Interest and fine are percentages.
CREATE SEQUENCE seq_boleto;

CREATE TABLE boleto (
    bolcod integer NOT NULL DEFAULT nextval('seq_boleto'),
    boldes varchar(80),
    bolcodban integer,                      -- bank (ban), 0 = none
    boldesban varchar(40),
    boldiretorio varchar(200),
    boldesced varchar(80),                  -- issuer (the company that collects)
    bolagced varchar(10),
    boldvag varchar(1),
    bolccced varchar(10),
    boldvcc varchar(1),
    bolagcedcorr varchar(10),
    bolcccedcorr varchar(10),
    bolagceddes varchar(254),
    boldatacontrato timestamp,
    bolnumcontrato varchar(254),
    bolcedcnpjcpf varchar(18),
    bolcedmuncod integer,                   -- municipality (mun)
    bolcedcep varchar(10),
    bolcedrua varchar(80),
    bolcedbai varchar(40),
    boljuros numeric(15,4),                 -- %
    bolmulta numeric(15,4),                 -- %
    boldiasprot integer,
    bolconv varchar(254),
    boldbase date,
    bolsacaval varchar(80),
    bollocalpag varchar(80),
    bolnn varchar(254),
    bolnumarq integer,
    bolcart varchar(4),
    bolcodigoempresa varchar(254),
    bol_arq_logo varchar(254),
    bol_esp_doc varchar(4),
    bolsacnomeavalista varchar(120),
    bolsaccnpjcpf varchar(18),
    bolsacmuncod integer,                   -- municipality (mun)
    bolsaccep varchar(10),
    bolsacrua varchar(80),
    bolsacbai varchar(40),
    bollin1 varchar(80),
    bollin2 varchar(80),
    bollin3 varchar(80),
    bollin4 varchar(80),
    bollin5 varchar(80),
    bollin6 varchar(80),
    bol_exibe_mens_padrao varchar(1),       -- S/N
    bol_cnab_modalidade varchar(2),
    bol_cnab_cadas_titulo_banco varchar(2),
    bol_cnab_ocorrencia varchar(2),
    bol_cnab_instrucao_1 varchar(2),
    bol_cnab_instrucao_2 varchar(2),
    bolclientid varchar(254),
    bolclientsecret varchar(255),
    bolscope varchar(254),
    bolkeyuser varchar(254),
    boldir varchar(120),
    boldircertificadoapi varchar(200),
    boldirchaveprivadaapi varchar(200),
    bolchavepix varchar(120),
    bolindicadorpix varchar(1),             -- S/N
    bolambiente varchar(1),                 -- P production, H homologation
    bolusaws varchar(1),                    -- S/N
    bolusaocor09 varchar(1),                -- S/N
    boldiasbaixa integer,
    bollancajuros varchar(1),               -- S/N
    bollancvlliq varchar(1),                -- S/N
    bollancaiof varchar(1),                 -- S/N
    bol_email_smtp varchar(254),
    bol_email_porta_smtp integer,
    bol_email_usuario varchar(254),
    bol_email_nome varchar(254),
    bol_email_senha varchar(254),
    bol_email_usa_ssl varchar(1),
    bol_email_usa_aut varchar(1),
    bol_email_titulo varchar(254),
    bol_email_text varchar(254),
    bolaceite varchar(3),
    bolrespnome varchar(254),               -- the responsible person
    bolrespprofissao varchar(254),
    bolrespestcivil varchar(254),
    bolrespreside varchar(254),
    bolrespidentidade varchar(254),
    bolresporgemissor varchar(254),
    bolrespcpf varchar(254),
    bol_usa_rateio_boleto varchar(1),
    CONSTRAINT boleto_pkey PRIMARY KEY (bolcod),
    CONSTRAINT boleto_bolcedmuncod_fkey FOREIGN KEY (bolcedmuncod) REFERENCES mun (muncod),
    CONSTRAINT boleto_bolsacmuncod_fkey FOREIGN KEY (bolsacmuncod) REFERENCES mun (muncod)
);

ALTER SEQUENCE seq_boleto OWNED BY boleto.bolcod;
ALTER TABLE boleto ADD COLUMN bolcodban_chave integer
    GENERATED ALWAYS AS (NULLIF(bolcodban, 0)) STORED;
ALTER TABLE boleto ADD CONSTRAINT boleto_bolcodban_chave_fkey
    FOREIGN KEY (bolcodban_chave) REFERENCES ban (bancod);
CREATE INDEX IF NOT EXISTS boleto_bolcodban_chave_idx ON boleto (bolcodban_chave);
CREATE INDEX IF NOT EXISTS boleto_bolcedmuncod_idx ON boleto (bolcedmuncod);
CREATE INDEX IF NOT EXISTS boleto_bolsacmuncod_idx ON boleto (bolsacmuncod);

-- Return occurrences of a bank: how a return code of the bank, in one of its portfolios, acts
-- on the document it reaches (the internal portfolio applied, whether it settles it, the
-- status after it, whether it posts to the cash book). They belong to the bank code, so every
-- settings record of one bank shares them; a bank of 0 holds the rows typed on a record
-- without a bank.
CREATE TABLE boleto_ocorrencia (
    bo_ban_codigo integer NOT NULL,         -- bank (ban), 0 = none
    bo_ocorrencia varchar(2) NOT NULL,
    bo_carteira varchar(2) NOT NULL,
    bo_descricao varchar(250),
    bo_cartfeldor integer,                  -- internal portfolio (carteiras)
    bo_baixa varchar(1),                    -- S/N
    bo_sta varchar(2),
    bo_lanc_caixa varchar(1),               -- S/N
    CONSTRAINT boleto_ocorrencia_pkey PRIMARY KEY (bo_ban_codigo, bo_ocorrencia, bo_carteira),
    CONSTRAINT boleto_ocorrencia_bo_cartfeldor_fkey FOREIGN KEY (bo_cartfeldor)
        REFERENCES carteiras (cart_codigo)
);

ALTER TABLE boleto_ocorrencia ADD COLUMN bo_ban_codigo_chave integer
    GENERATED ALWAYS AS (NULLIF(bo_ban_codigo, 0)) STORED;
ALTER TABLE boleto_ocorrencia ADD CONSTRAINT boleto_ocorrencia_bo_ban_codigo_chave_fkey
    FOREIGN KEY (bo_ban_codigo_chave) REFERENCES ban (bancod);
CREATE INDEX IF NOT EXISTS boleto_ocorrencia_bo_ban_codigo_chave_idx
    ON boleto_ocorrencia (bo_ban_codigo_chave);
CREATE INDEX IF NOT EXISTS boleto_ocorrencia_bo_cartfeldor_idx ON boleto_ocorrencia (bo_cartfeldor);

-- Cheques issued on the company's bank accounts (transfers between registers, payments):
-- inserted by position, keep the column order. The number holds digits only; the issuing user's
-- stamp is 0 before a login, so its key is on the generated copy.
CREATE SEQUENCE seq_cheque;

CREATE TABLE cheque (
    cheq_id integer NOT NULL DEFAULT nextval('seq_cheque'),
    cheq_dlanc timestamp,                   -- when it was issued (server time)
    cheq_funparcod integer,                 -- user who issued it
    cheq_numero varchar(10),                -- cheque number, digits
    cheq_valor numeric(15,2),
    cheq_ban_id integer,                    -- bank (ban) of the account
    cheq_agencia varchar(10),
    cheq_ccorr varchar(10),
    cheq_emitente varchar(40),
    cheq_nominal varchar(254),              -- payee
    cheq_juros numeric(15,2),               -- interest included
    CONSTRAINT cheque_pkey PRIMARY KEY (cheq_id),
    CONSTRAINT cheque_cheq_ban_id_fkey FOREIGN KEY (cheq_ban_id) REFERENCES ban (bancod)
);

ALTER SEQUENCE seq_cheque OWNED BY cheque.cheq_id;
ALTER TABLE cheque ADD COLUMN cheq_funparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cheq_funparcod, 0)) STORED;
ALTER TABLE cheque ADD CONSTRAINT cheque_cheq_funparcod_chave_fkey
    FOREIGN KEY (cheq_funparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cheque_cheq_funparcod_chave_idx ON cheque (cheq_funparcod_chave);
CREATE INDEX IF NOT EXISTS cheque_cheq_ban_id_idx ON cheque (cheq_ban_id);
-- A number already issued on an account (bank, branch, account) is found by this index.
CREATE INDEX IF NOT EXISTS cheque_conta_numero_idx
    ON cheque (cheq_ban_id, cheq_agencia, cheq_ccorr, cheq_numero);

-- Bordereaux of documents: numbered delivery lists of open documents handed to a recipient (a
-- sales representative or a driver). A document belongs to at most one (doc.docbordcod, 0 or
-- NULL for none); a deleted bordereau keeps its row as "EX" and frees its documents. The user
-- stamps and the recipient are keyed in 99_foreign_keys.sql.
CREATE SEQUENCE bordero_bordcod_seq;

CREATE TABLE bordero (
    bordcod integer NOT NULL DEFAULT nextval('bordero_bordcod_seq'),
    bordcadusuparcod integer,               -- user who created it
    bordcadhorario timestamp,               -- when (server time)
    bordaltusuparcod integer,               -- user of the last change (the deletion)
    bordalthorario timestamp,
    bordacao text,                          -- action: "INSERÇÃO DE BORDERÔ"
    bordsta varchar(2) DEFAULT 'AA',        -- "AA" active, "EX" deleted
    bordrespparcod integer NOT NULL,        -- recipient
    bordobs varchar(254),
    CONSTRAINT bordero_pkey PRIMARY KEY (bordcod)
);

ALTER SEQUENCE bordero_bordcod_seq OWNED BY bordero.bordcod;
-- The documents of a bordereau are listed by it.
CREATE INDEX IF NOT EXISTS doc_docbordcod_idx ON doc (docbordcod);

-- Text-mode bank slips: the instructions of the Banco do Brasil form (row bolcod 1) and the
-- free instruction line of the other banks' forms (one row per bank code). Installation data:
-- no screen of the program writes them.
CREATE TABLE bol2 (
    bolcod integer NOT NULL,
    bolmulta numeric(9,6) NOT NULL DEFAULT 0,   -- fine, fraction of the amount
    boljuros numeric(9,6) NOT NULL DEFAULT 0,   -- monthly interest, fraction of the amount
    boldiasprot integer NOT NULL DEFAULT 0,     -- days to protest (0: bollin3 instead)
    bollin1 varchar(254),                       -- printed instead of the fine line
    bollin2 varchar(254),                       -- instead of the daily interest line
    bollin3 varchar(254),                       -- instead of the protest line
    bollin4 varchar(254),
    bollin5 varchar(254),
    bollin6 varchar(254),
    CONSTRAINT bol2_pkey PRIMARY KEY (bolcod)
);

CREATE TABLE bol (
    bolcodban integer NOT NULL,                 -- bank code (tc.tcban)
    bollinhalivre varchar(254),                 -- free instruction line of the form
    CONSTRAINT bol_pkey PRIMARY KEY (bolcodban)
);
