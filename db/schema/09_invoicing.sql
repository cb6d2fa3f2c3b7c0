-- Outgoing invoicing: the fiscal operations as the core rules read them so far. The fiscal
-- operations register adds its columns to this CREATE TABLE.

-- Fiscal operations. The code is typed by the user (no sequence). Flags are "S"/"N".
CREATE TABLE opnf (
    opnfcod integer NOT NULL,
    opnfdes varchar(40) NOT NULL,
    opnfnat varchar(1) NOT NULL,            -- "E" entry, "S" exit
    opnftopnfcod varchar(2) NOT NULL,       -- operation type
    opnftrat varchar(1),                    -- apportionment of expenses: "G" general, "P" partial
    opnfsta varchar(2),                     -- "G", "C" or "GC"
    opnfsit varchar(1),                     -- "I" inactive
    opnfesp varchar(4),                     -- document species ("NF", "CF", "CT" …)
    opnfcpr varchar(1),                     -- generates receivable or payable titles
    opnfcv varchar(1),                      -- computes cost
    opnfcped varchar(1),                    -- checked against its order
    opnfcfop varchar(1),                    -- the three CFOPs below override the product's
    opnfcfopcode integer,                   -- CFOP inside the state
    opnfcfopcodi integer,                   -- CFOP between states
    opnfcfopcodincontricms integer,         -- CFOP between states, client not an ICMS contributor
    opnfgt varchar(1),                      -- the two tax groups below override the product's
    opnfgtcode integer,                     -- tax group inside the state
    opnfgtcodi integer,                     -- tax group between states
    opnf_conta_id integer,                  -- managerial account
    opnf_cc_id integer,                     -- cost centre
    opnfpiscofins varchar(1),               -- the operation's own PIS/COFINS data are used
    opnftipoemissaonf varchar(1),           -- "P" own issue, "T" issued by a third party
    opnfestpend varchar(1),                 -- damaged goods are handled
    opnf_nao_mov_est varchar(1),            -- the invoice does not move stock
    opnfbloqest varchar(1),                 -- goods entered go to blocked stock
    CONSTRAINT opnf_pkey PRIMARY KEY (opnfcod)
);
