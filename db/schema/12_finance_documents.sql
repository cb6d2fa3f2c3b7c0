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

-- Bank-slip settings of the collection side, so far the columns the collection-type register
-- reads (code, description, bank); the bank-slip screens add theirs. A collection type of a
-- company points to one through tbe.tbebolcod (keyed in 99_foreign_keys.sql).
CREATE SEQUENCE seq_boleto;

CREATE TABLE boleto (
    bolcod integer NOT NULL DEFAULT nextval('seq_boleto'),
    boldes varchar(60),
    bolcodban integer,                      -- bank
    CONSTRAINT boleto_pkey PRIMARY KEY (bolcod)
);

ALTER SEQUENCE seq_boleto OWNED BY boleto.bolcod;
ALTER TABLE boleto ADD CONSTRAINT boleto_bolcodban_fkey FOREIGN KEY (bolcodban) REFERENCES ban (bancod);
CREATE INDEX IF NOT EXISTS boleto_bolcodban_idx ON boleto (bolcodban);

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
