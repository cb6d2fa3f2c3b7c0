-- Core: the invoice state history, written by the core routine that records an invoice's state
-- changes and by the screens that post, print, load and cancel invoices.

-- One row per state period of an invoice (company, party, number, series): the state, when it
-- began and when it ended (NULL while it is the current one), a remark and the user. Some
-- writers insert without a column list: the column order is part of the contract.
CREATE TABLE nfs (
    nfsnfempparcod integer NOT NULL,        -- company
    nfsnfparcod integer NOT NULL,           -- party of the invoice
    nfsnfnum integer NOT NULL,              -- invoice number
    nfsnfserie varchar(4) NOT NULL,         -- series
    nfsnfsta varchar(2) NOT NULL,           -- state
    nfsdhi timestamp NOT NULL,              -- start
    nfsdhf timestamp,                       -- end; NULL while current
    nfsobs varchar(254),                    -- remark
    nfsparcod integer                       -- user (party code)
);

CREATE INDEX nfs_nf_idx ON nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie);
-- The open row of each invoice, which every state change closes.
CREATE INDEX nfs_aberta_idx ON nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie)
    WHERE nfsdhf IS NULL;
