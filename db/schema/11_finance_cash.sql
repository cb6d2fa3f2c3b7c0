-- Cash and payables: the cash closings, the bank-statement lines, the cash movements and their
-- status history.

-- Cash closings: one row per cash register and closed day, with the balance at the end of the
-- day. A register is closed for every date up to its latest cxfdfech.
CREATE TABLE cxf (
    cxfcxempparcod integer NOT NULL,        -- company
    cxfcxcod integer NOT NULL,              -- cash register (cx.cxcod)
    cxfdfech date NOT NULL,                 -- closed day
    cxfdlanc timestamp,                     -- when the closing ran
    cxfsaldo numeric(15,2),                 -- balance at the end of the day
    cxffunparcod integer,                   -- user who closed
    CONSTRAINT cxf_pkey PRIMARY KEY (cxfcxempparcod, cxfcxcod, cxfdfech)
);

-- Closing rows taken back by the closing reversal: a copy of each deleted cxf row with who
-- reversed it and when. A history: it outlives the register and the users it names.
CREATE SEQUENCE seq_hcxf;

CREATE TABLE hcxf (
    hcxfid integer NOT NULL DEFAULT nextval('seq_hcxf'),
    hcxfcxempparcod integer,                -- copies of the cxf row
    hcxfcxcod integer,
    hcxfdlanc timestamp,
    hcxfdfech date,
    hcxfsaldo numeric(15,2),
    hcxffunparcod integer,
    hcxffun_estornou integer,               -- user who reversed
    hcxfdata_estorno timestamp,             -- when (server time)
    CONSTRAINT hcxf_pkey PRIMARY KEY (hcxfid)
);

ALTER SEQUENCE seq_hcxf OWNED BY hcxf.hcxfid;
CREATE INDEX IF NOT EXISTS hcxf_hcxfcxcod_idx ON hcxf (hcxfcxcod, hcxfdfech);

-- Bank-statement lines of the bank accounts, loaded by another program of the installation (this
-- one only reads them): the posting moment, the nature 'C' or 'D' (compared with cxmvtipo), the
-- amount as a positive value, the document number and the description; a line whose description
-- holds "saldo total" is a balance line.
CREATE TABLE cxmvofx (
    cxmvofxcod integer NOT NULL,
    cxmvofxempparcod integer,               -- company
    cxmvofxcxcod integer,                   -- cash register (the bank account)
    cxmvofxdtposted timestamp,
    cxmvofxtrntype varchar(1),              -- 'C' credit, 'D' debit
    cxmvofxtrnamt double precision,
    cxmvofxchecknum char(60),
    cxmvofxmemo char(254),
    CONSTRAINT cxmvofx_pkey PRIMARY KEY (cxmvofxcod),
    CONSTRAINT cxmvofx_cxmvofxempparcod_fkey FOREIGN KEY (cxmvofxempparcod) REFERENCES emp (empparcod),
    CONSTRAINT cxmvofx_cxmvofxcxcod_fkey FOREIGN KEY (cxmvofxcxcod) REFERENCES cx (cxcod)
);

-- The lines of a bank account by day (the cash statement's box and the reconciliation).
CREATE INDEX IF NOT EXISTS cxmvofx_cxmvofxcxcod_idx ON cxmvofx (cxmvofxcxcod, cxmvofxdtposted);
CREATE INDEX IF NOT EXISTS cxmvofx_cxmvofxempparcod_idx ON cxmvofx (cxmvofxempparcod);

-- Cash movements: positive amounts, the direction in cxmvtipo ("C" money in, "D" money out);
-- status "B" posted, "X" cancelled. The code comes from the global "seq_cxmv".
CREATE SEQUENCE seq_cxmv;

CREATE TABLE cxmv (
    cxmvcod integer NOT NULL DEFAULT nextval('seq_cxmv'),
    cxmvempparcod integer,                  -- company
    cxmvtcxmvcod integer,                   -- movement type (tcxmv)
    cxmvnumdoc varchar(18),
    cxmvsta varchar(1),
    cxmvtipo varchar(1),
    cxmvcxcod integer,                      -- cash register
    cxmvdlanc timestamp,                    -- posting time
    cxmvdsis timestamp,                     -- system time
    cxmv_d_conc date,                       -- value date: counts against the closing
    cxmvv numeric(15,2),
    cxmvfunparcod integer,                  -- user who saved last
    cxmvobs text,
    cxmvtmecod integer,                     -- exclusion reason (tme)
    cxmv_aceite varchar(1),
    cxmv_cheq_id_transf integer,
    cxmvdoccod integer,                     -- document the movement belongs to
    cxmv_conta_id integer,                  -- chart-of-accounts account
    cxmv_cc_id integer,                     -- cost centre
    cxmvtccod integer,                      -- collection type
    cxmv_legado varchar(1),                 -- "S": superseded by a later settlement posting
    cxmvcarcod integer,                     -- loading
    cxmvparcod integer,                     -- partner of a manual movement
    cxmvcheckdt timestamp,                  -- reconciliation mark
    cxmvcheckusuparcod integer,
    cxmvcxmvofxcod integer,                 -- bank-statement line reconciled with
    CONSTRAINT cxmv_pkey PRIMARY KEY (cxmvcod),
    CONSTRAINT cxmv_cxmvempparcod_cxmvcod_key UNIQUE (cxmvempparcod, cxmvcod),
    CONSTRAINT cxmv_cxmvempparcod_fkey FOREIGN KEY (cxmvempparcod) REFERENCES emp (empparcod),
    CONSTRAINT cxmv_cxmvtcxmvcod_fkey FOREIGN KEY (cxmvtcxmvcod) REFERENCES tcxmv (tcxmvcod),
    CONSTRAINT cxmv_cxmvcxcod_fkey FOREIGN KEY (cxmvcxcod) REFERENCES cx (cxcod),
    CONSTRAINT cxmv_cxmvtmecod_fkey FOREIGN KEY (cxmvtmecod) REFERENCES tme (tmecod)
);

ALTER SEQUENCE seq_cxmv OWNED BY cxmv.cxmvcod;

-- A register's movements by the day that counts for balances and closings (the value date,
-- else the posting day): the balances before a date and the daily totals of the cash views
-- read it, with the columns they sum.
CREATE INDEX IF NOT EXISTS cxmv_cxmvcxcod_idx
    ON cxmv (cxmvcxcod, (coalesce(cxmv_d_conc, cxmvdlanc::date))) INCLUDE (cxmvtipo, cxmvv, cxmvsta);
CREATE INDEX IF NOT EXISTS cxmv_cxmvtcxmvcod_idx ON cxmv (cxmvtcxmvcod);
CREATE INDEX IF NOT EXISTS cxmv_cxmvtmecod_idx ON cxmv (cxmvtmecod);
CREATE INDEX IF NOT EXISTS cxmv_cxmv_conta_id_idx ON cxmv (cxmv_conta_id);
-- The bank-statement line a movement was reconciled with, keyed through a copy in which the 0 the
-- movement's module writes for "none" reads as no line.
ALTER TABLE cxmv ADD COLUMN cxmvcxmvofxcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cxmvcxmvofxcod, 0)) STORED;
ALTER TABLE cxmv ADD CONSTRAINT cxmv_cxmvcxmvofxcod_chave_fkey
    FOREIGN KEY (cxmvcxmvofxcod_chave) REFERENCES cxmvofx (cxmvofxcod);
CREATE INDEX IF NOT EXISTS cxmv_cxmvcxmvofxcod_chave_idx ON cxmv (cxmvcxmvofxcod_chave);
-- The movements of a document (settlement, reversal, effectivation); a transfer half holds its
-- other half's code here.
CREATE INDEX IF NOT EXISTS cxmv_cxmvdoccod_idx ON cxmv (cxmvdoccod);
-- The partner a movement names (NULL: the document's debtor, or none).
ALTER TABLE cxmv ADD CONSTRAINT cxmv_cxmvparcod_fkey FOREIGN KEY (cxmvparcod) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cxmv_cxmvparcod_idx ON cxmv (cxmvparcod);
-- The cheque a transfer half was paid with (cheque.cheq_id); 0 means none, so it has no key.
CREATE INDEX IF NOT EXISTS cxmv_cxmv_cheq_id_transf_idx ON cxmv (cxmv_cheq_id_transf);
-- The live movements still waiting for reconciliation, by register and counted day: the cash
-- closing refuses while any lies in the days it closes.
CREATE INDEX IF NOT EXISTS cxmv_nao_conciliado_idx
    ON cxmv (cxmvcxcod, (coalesce(cxmv_d_conc, cxmvdlanc::date)))
    WHERE cxmvcheckdt IS NULL AND cxmvsta IS DISTINCT FROM 'X';

-- A closed day stays closed: a movement may not be inserted, deleted, or have its value,
-- nature, status, register or counted day changed when the day it counts on (the value date,
-- else the posting day) lies on or before its register's last closed day (max(cxfdfech), by
-- register alone), before or after the change. Reconciliation marks, observations and the
-- legacy flag stay free. The register's cx row is locked (key share) before the closing is
-- read: a closing holds that row exclusively while it reads and writes, so a posting and a
-- closing of one register never interleave (the insert's own foreign-key lock comes too late,
-- after the row). Screens and services check first with their own messages; this is the
-- guarantee behind them.
CREATE OR REPLACE FUNCTION f_cxmv_caixa_fechado() RETURNS trigger
LANGUAGE plpgsql AS $$
DECLARE
    v_caixa_antes integer;
    v_dia_antes date;
    v_caixa_depois integer;
    v_dia_depois date;
BEGIN
    IF TG_OP <> 'INSERT' THEN
        v_caixa_antes := OLD.cxmvcxcod;
        v_dia_antes := coalesce(OLD.cxmv_d_conc, OLD.cxmvdlanc::date);
    END IF;
    IF TG_OP <> 'DELETE' THEN
        v_caixa_depois := NEW.cxmvcxcod;
        v_dia_depois := coalesce(NEW.cxmv_d_conc, NEW.cxmvdlanc::date);
    END IF;
    IF TG_OP = 'UPDATE'
       AND NEW.cxmvv IS NOT DISTINCT FROM OLD.cxmvv
       AND NEW.cxmvtipo IS NOT DISTINCT FROM OLD.cxmvtipo
       AND NEW.cxmvsta IS NOT DISTINCT FROM OLD.cxmvsta
       AND v_caixa_depois IS NOT DISTINCT FROM v_caixa_antes
       AND v_dia_depois IS NOT DISTINCT FROM v_dia_antes THEN
        RETURN NEW;
    END IF;
    PERFORM 1 FROM cx WHERE cxcod IN (v_caixa_antes, v_caixa_depois) ORDER BY cxcod
        FOR KEY SHARE;
    IF (v_dia_antes IS NOT NULL
        AND v_dia_antes <= (SELECT max(cxfdfech) FROM cxf WHERE cxfcxcod = v_caixa_antes))
       OR (v_dia_depois IS NOT NULL
           AND v_dia_depois <= (SELECT max(cxfdfech) FROM cxf WHERE cxfcxcod = v_caixa_depois))
    THEN
        RAISE EXCEPTION 'Data de Lançamento não permitida. Caixa fechado.';
    END IF;
    IF TG_OP = 'DELETE' THEN
        RETURN OLD;
    END IF;
    RETURN NEW;
END;
$$;

CREATE TRIGGER cxmv_caixa_fechado BEFORE INSERT OR UPDATE OR DELETE ON cxmv
    FOR EACH ROW EXECUTE FUNCTION f_cxmv_caixa_fechado();

-- Status history of the cash movements: every save closes the open row (cxmvsdhf null) and
-- opens one. Statements insert by position: keep the column order. A movement's history is
-- written when it is posted, before the movement row is applied in the same transaction: its
-- key is checked at commit.
CREATE TABLE cxmvs (
    cxmvscxmvempparcod integer,
    cxmvscxmvcod integer NOT NULL,
    cxmvscxmvsta varchar(1),
    cxmvsdhi timestamp,                     -- start
    cxmvsdhf timestamp,                     -- end; null while current
    cxmvsobs text,
    cxmvsparcod integer,                    -- user
    CONSTRAINT cxmvs_cxmvscxmvcod_fkey FOREIGN KEY (cxmvscxmvcod) REFERENCES cxmv (cxmvcod)
        DEFERRABLE INITIALLY DEFERRED
);

CREATE INDEX IF NOT EXISTS cxmvs_cxmvscxmvcod_idx ON cxmvs (cxmvscxmvcod);

-- The accounts and collection types the automatic postings use: one row for the installation,
-- key 1. Every other column is a code of the chart of accounts (conta) except the three
-- collection types (confconta_tc_sobra, confconta_tc_falta, cfcfolhatccod); keyed in
-- 99_foreign_keys.sql, once conta exists.
CREATE TABLE confconta (
    confcontacod integer NOT NULL,
    confcontafolhacontacod integer,         -- simple payroll's payable title
    confcontavalecontacod integer,          -- vouchers
    confcontaestornocheqdev integer,        -- reversal of returned cheques
    confcontaanteciptittaxa integer,        -- anticipation fee
    cfcfolhasalariocontacod integer,        -- payroll: salary
    cfcfolhasalariofamcontacod integer,     -- family allowance
    cfcfolhagratificacaocontacod integer,   -- bonus
    cfcfolhaquinqueniocontacod integer,     -- five-year allowance
    cfcfolhainsalubridadecontacod integer,  -- unhealthy-work allowance
    cfcfolhainssempregadorcontacod integer, -- employer's social security
    cfcfolhavtempregadorcontacod integer,   -- transport allowance
    cfcfolhavrempregadorcontacod integer,   -- meal allowance
    cfcfolhavaempregadorcontacod integer,   -- food allowance
    cfcfolhafgtscontacod integer,           -- severance fund
    confcontadifcxcontrcontacod integer,    -- cash adjustments
    confcontatransfcxcontacod integer,      -- transfers
    confcontaboliof integer,                -- bank slips: IOF
    confcontaboljuros integer,              -- bank slips: interest, fine and charges
    confcontaboltaxa integer,               -- bank slips: fee
    confconta_tc_sobra integer,             -- collection type of cash surpluses
    confconta_tc_falta integer,             -- collection type of cash shortfalls
    confcontataxacartao integer,            -- card fee
    cfcfolhainssfuncionariocontacod integer, -- employee's social security
    cfcfolhatccod integer,                  -- collection type of the payroll
    CONSTRAINT confconta_pkey PRIMARY KEY (confcontacod)
);

-- Supplier funding: a contract of the supplier (an agreed amount valid for a period), the
-- supplier's invoices that belong to it, and its uses, each use in the money kind with the
-- payable documents it discounted. A contract's balance is its value less its "LA" uses.
CREATE SEQUENCE contratoverba_contratoverbacod_seq;

CREATE TABLE contratoverba (
    contratoverbacod integer NOT NULL DEFAULT nextval('contratoverba_contratoverbacod_seq'),
    contratoverbaempparcod integer,          -- company that registered it
    contratoverbaforparcod integer,          -- supplier
    contratoverbadistri_cod integer,         -- distributor
    contratoverbarepdes varchar(150),        -- supplier's representative
    contratoverbarepcnpjcpf varchar(20),
    contratoverbatipoverba varchar(50),      -- "Deposito em conta", "Abatimento em duplicata " …
    contratoverbavalortotal numeric(15,2),
    contratoverbadtinicio date,
    contratoverbadtfim date,
    contratoverbadtpag date,
    contratoverbafinalidade varchar(50),
    contratoverbamargemcompensada varchar(5), -- "S" / "N"
    contratoverbastatus varchar(10),         -- "Ativa", "Inativa", or empty when never set
    contratoverbaobs text,
    contratoverbadocanexo text,
    CONSTRAINT contratoverba_pkey PRIMARY KEY (contratoverbacod),
    CONSTRAINT contratoverba_contratoverbaempparcod_fkey
        FOREIGN KEY (contratoverbaempparcod) REFERENCES emp (empparcod),
    CONSTRAINT contratoverba_contratoverbaforparcod_fkey
        FOREIGN KEY (contratoverbaforparcod) REFERENCES forn (forparcod),
    CONSTRAINT contratoverba_contratoverbadistri_cod_fkey
        FOREIGN KEY (contratoverbadistri_cod) REFERENCES distri (distri_cod)
);

ALTER SEQUENCE contratoverba_contratoverbacod_seq OWNED BY contratoverba.contratoverbacod;
CREATE INDEX IF NOT EXISTS contratoverba_contratoverbaempparcod_idx
    ON contratoverba (contratoverbaempparcod);
CREATE INDEX IF NOT EXISTS contratoverba_contratoverbaforparcod_idx
    ON contratoverba (contratoverbaforparcod);
CREATE INDEX IF NOT EXISTS contratoverba_contratoverbadistri_cod_idx
    ON contratoverba (contratoverbadistri_cod);

CREATE TABLE utilizacaonota (
    utilizacaonotacontrverbacod integer NOT NULL, -- contract
    utilizacaonotanfcod integer NOT NULL,         -- invoice
    utilizacaonotanfnum integer,
    utilizacaonotanfserie varchar(3),
    utilizacaonotanfparcod integer,               -- the invoice's party
    CONSTRAINT utilizacaonota_pkey PRIMARY KEY (utilizacaonotacontrverbacod, utilizacaonotanfcod),
    CONSTRAINT utilizacaonota_utilizacaonotacontrverbacod_fkey
        FOREIGN KEY (utilizacaonotacontrverbacod) REFERENCES contratoverba (contratoverbacod),
    CONSTRAINT utilizacaonota_utilizacaonotanfcod_fkey
        FOREIGN KEY (utilizacaonotanfcod) REFERENCES nf (nfcod),
    CONSTRAINT utilizacaonota_utilizacaonotanfparcod_fkey
        FOREIGN KEY (utilizacaonotanfparcod) REFERENCES par (parcod)
);

CREATE INDEX IF NOT EXISTS utilizacaonota_utilizacaonotanfcod_idx
    ON utilizacaonota (utilizacaonotanfcod);
CREATE INDEX IF NOT EXISTS utilizacaonota_utilizacaonotanfparcod_idx
    ON utilizacaonota (utilizacaonotanfparcod);

CREATE SEQUENCE utilizacaoverba_utilizacaoverbacod_seq;

CREATE TABLE utilizacaoverba (
    utilizacaoverbacod integer NOT NULL DEFAULT nextval('utilizacaoverba_utilizacaoverbacod_seq'),
    utilizacaoverbacontrverbacod integer NOT NULL, -- contract
    utilizacaoverbanfcod integer,                  -- invoice; 0 for none
    utilizacaoverbavalorutilizado numeric(15,4),
    utilizacaoverbatipouso varchar(20),            -- "Desconto", "Bonificacao", "Premiacao" or ''
    utilizacaoverbadtutilizacao timestamp,
    utilizacaoverbafunparcod integer,              -- user
    utilizacaoverbaobs text,
    utilizacaoverbasta varchar(2),                 -- "LA" when written
    utilizacaoverbadtlan date,
    utilizacaoverbadtsta date,
    CONSTRAINT utilizacaoverba_pkey PRIMARY KEY (utilizacaoverbacod),
    CONSTRAINT utilizacaoverba_utilizacaoverbacontrverbacod_fkey
        FOREIGN KEY (utilizacaoverbacontrverbacod) REFERENCES contratoverba (contratoverbacod)
);

ALTER SEQUENCE utilizacaoverba_utilizacaoverbacod_seq OWNED BY utilizacaoverba.utilizacaoverbacod;
CREATE INDEX IF NOT EXISTS utilizacaoverba_utilizacaoverbacontrverbacod_idx
    ON utilizacaoverba (utilizacaoverbacontrverbacod);
CREATE INDEX IF NOT EXISTS utilizacaoverba_utilizacaoverbanfcod_idx
    ON utilizacaoverba (utilizacaoverbanfcod);
ALTER TABLE utilizacaoverba ADD COLUMN utilizacaoverbafunparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(utilizacaoverbafunparcod, 0)) STORED;
ALTER TABLE utilizacaoverba ADD CONSTRAINT utilizacaoverba_utilizacaoverbafunparcod_chave_fkey
    FOREIGN KEY (utilizacaoverbafunparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS utilizacaoverba_utilizacaoverbafunparcod_chave_idx
    ON utilizacaoverba (utilizacaoverbafunparcod_chave);

CREATE SEQUENCE utilizacaodoc_utilizacaodoccod_seq;

CREATE TABLE utilizacaodoc (
    utilizacaodoccod integer NOT NULL DEFAULT nextval('utilizacaodoc_utilizacaodoccod_seq'),
    utilizacaodocutilizacaoverbacod integer NOT NULL, -- use
    utilizacaodocdoccod integer NOT NULL,             -- document discounted
    utilizacaodocvalor numeric(15,4),                 -- the use's share of its discount
    CONSTRAINT utilizacaodoc_pkey PRIMARY KEY (utilizacaodoccod),
    CONSTRAINT utilizacaodoc_utilizacaodocutilizacaoverbacod_fkey
        FOREIGN KEY (utilizacaodocutilizacaoverbacod) REFERENCES utilizacaoverba (utilizacaoverbacod),
    CONSTRAINT utilizacaodoc_utilizacaodocdoccod_fkey
        FOREIGN KEY (utilizacaodocdoccod) REFERENCES doc (doccod)
);

ALTER SEQUENCE utilizacaodoc_utilizacaodoccod_seq OWNED BY utilizacaodoc.utilizacaodoccod;
CREATE INDEX IF NOT EXISTS utilizacaodoc_utilizacaodocutilizacaoverbacod_idx
    ON utilizacaodoc (utilizacaodocutilizacaoverbacod);
CREATE INDEX IF NOT EXISTS utilizacaodoc_utilizacaodocdoccod_idx
    ON utilizacaodoc (utilizacaodocdoccod);
