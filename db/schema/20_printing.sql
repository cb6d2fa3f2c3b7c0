-- Subsystem 20: print manager and text layouts.

-- Label layouts of the label printer: each names the view its labels read their data from.
CREATE SEQUENCE seq_layetiq;
CREATE TABLE layetiq (
    lecod integer NOT NULL DEFAULT nextval('seq_layetiq'),
    ledes varchar(100),                     -- description
    CONSTRAINT layetiq_pkey PRIMARY KEY (lecod)
);
ALTER SEQUENCE seq_layetiq OWNED BY layetiq.lecod;
