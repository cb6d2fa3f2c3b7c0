-- Fiscal books: the tax groups as the registrations read them so far. The tax-group register
-- adds its columns to this CREATE TABLE.

-- Tax groups.
CREATE SEQUENCE seq_gt;

CREATE TABLE gt (
    gtcod integer NOT NULL DEFAULT nextval('seq_gt'),
    gtcfopcod integer,                      -- CFOP of the group
    CONSTRAINT gt_pkey PRIMARY KEY (gtcod)
);

ALTER SEQUENCE seq_gt OWNED BY gt.gtcod;
