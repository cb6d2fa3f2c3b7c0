-- Counter cash register and fiscal devices.

-- The fiscal printers' records C400 to C490 of the SPED fiscal file, one month and one printer
-- at a time, as the fiscal-printer import reads them from the printer's file. Every table but
-- sped_c400 starts with the same five columns: the imported month's start (00:00 of its first
-- day) and end (23:59:59.999 of its last), the printer's serial (ECF_FAB of the file's C400),
-- the CFOP the file was generated for (in a file chosen by the user, the month's first coupon
-- CFOP; its C470 and C490 keep their own) and the date of the Z reduction (DT_DOC of the C405)
-- the row belongs to. Field names after the published layout. An import replaces the rows of
-- its month and serial: the index on (start, end, serial) serves that check and delete.
CREATE TABLE sped_c400 (
    sped_c400_cod_mod varchar(2),
    sped_c400_ecf_mod varchar(20),
    sped_c400_ecf_fab varchar(21),
    sped_c400_ecf_cx varchar(3),
    sped_c400_dti timestamp NOT NULL,
    sped_c400_dtf timestamp NOT NULL,
    sped_c400_cfop_arq varchar(4)
);
CREATE INDEX sped_c400_periodo_idx ON sped_c400 (sped_c400_dti, sped_c400_dtf, sped_c400_ecf_fab);

-- Z reductions.
CREATE TABLE sped_c405 (
    sped_c405_dti timestamp NOT NULL,
    sped_c405_dtf timestamp NOT NULL,
    sped_c405_c400_ecf_fab varchar(21),
    sped_c405_cfop_arq varchar(4),
    sped_c405_dt_doc date,
    sped_c405_cro integer,
    sped_c405_crz integer,
    sped_c405_num_coo_fin integer,
    sped_c405_gt_fin numeric(18,2),
    sped_c405_vl_brt numeric(18,2)
);
CREATE INDEX sped_c405_periodo_idx
    ON sped_c405 (sped_c405_dti, sped_c405_dtf, sped_c405_c400_ecf_fab);

-- PIS and COFINS of a reduction.
CREATE TABLE sped_c410 (
    sped_c410_dti timestamp NOT NULL,
    sped_c410_dtf timestamp NOT NULL,
    sped_c410_c400_ecf_fab varchar(21),
    sped_c410_cfop_arq varchar(4),
    sped_c410_c405_dt_doc date,
    sped_c410_vl_pis numeric(18,2),
    sped_c410_vl_cofins numeric(18,2)
);
CREATE INDEX sped_c410_periodo_idx
    ON sped_c410 (sped_c410_dti, sped_c410_dtf, sped_c410_c400_ecf_fab);

-- Partial totals of a reduction.
CREATE TABLE sped_c420 (
    sped_c420_dti timestamp NOT NULL,
    sped_c420_dtf timestamp NOT NULL,
    sped_c420_c400_ecf_fab varchar(21),
    sped_c420_cfop_arq varchar(4),
    sped_c420_c405_dt_doc date,
    sped_c420_cod_tot_par varchar(7),
    sped_c420_vlr_acum_tot numeric(18,2),
    sped_c420_nr_tot integer,
    sped_c420_descr_nr_tot text
);
CREATE INDEX sped_c420_periodo_idx
    ON sped_c420 (sped_c420_dti, sped_c420_dtf, sped_c420_c400_ecf_fab);

-- Products of a partial total.
CREATE TABLE sped_c425 (
    sped_c425_dti timestamp NOT NULL,
    sped_c425_dtf timestamp NOT NULL,
    sped_c425_c400_ecf_fab varchar(21),
    sped_c425_cfop_arq varchar(4),
    sped_c425_c405_dt_doc date,
    sped_c425_cod_item varchar(60),
    sped_c425_qtd numeric(18,3),
    sped_c425_unid varchar(6),
    sped_c425_vl_item numeric(18,2),
    sped_c425_vl_pis numeric(18,2),
    sped_c425_vl_cofins numeric(18,2)
);
CREATE INDEX sped_c425_periodo_idx
    ON sped_c425 (sped_c425_dti, sped_c425_dtf, sped_c425_c400_ecf_fab);

-- Coupons; sped_c460_dt_doc is the coupon's own date (NULL for a cancelled one).
CREATE TABLE sped_c460 (
    sped_c460_dti timestamp NOT NULL,
    sped_c460_dtf timestamp NOT NULL,
    sped_c460_c400_ecf_fab varchar(21),
    sped_c460_cfop_arq varchar(4),
    sped_c460_c405_dt_doc date,
    sped_c460_cod_mod varchar(2),
    sped_c460_cod_sit varchar(2),
    sped_c460_num_doc integer,
    sped_c460_dt_doc date,
    sped_c460_vl_doc numeric(18,2),
    sped_c460_vl_pis numeric(18,2),
    sped_c460_vl_cofins numeric(18,2),
    sped_c460_cpf_cnpj varchar(14),
    sped_c460_nom_adq varchar(60)
);
CREATE INDEX sped_c460_periodo_idx
    ON sped_c460 (sped_c460_dti, sped_c460_dtf, sped_c460_c400_ecf_fab);

-- Coupon items; sped_c470_c460_num_doc is the coupon (NUM_DOC of the C460 before them).
CREATE TABLE sped_c470 (
    sped_c470_dti timestamp NOT NULL,
    sped_c470_dtf timestamp NOT NULL,
    sped_c470_c400_ecf_fab varchar(21),
    sped_c470_cfop_arq varchar(4),
    sped_c470_c405_dt_doc date,
    sped_c470_cod_item varchar(60),
    sped_c470_qtd numeric(18,3),
    sped_c470_qtd_canc numeric(18,3),
    sped_c470_unid varchar(6),
    sped_c470_vl_item numeric(18,2),
    sped_c470_cst_icms varchar(3),
    sped_c470_cfop integer,
    sped_c470_aliq_icms numeric(6,2),
    sped_c470_vl_pis numeric(18,2),
    sped_c470_vl_cofins numeric(18,2),
    sped_c470_c460_num_doc integer
);
CREATE INDEX sped_c470_periodo_idx
    ON sped_c470 (sped_c470_dti, sped_c470_dtf, sped_c470_c400_ecf_fab);

-- A reduction's sales by tax situation, CFOP and rate.
CREATE TABLE sped_c490 (
    sped_c490_dti timestamp NOT NULL,
    sped_c490_dtf timestamp NOT NULL,
    sped_c490_c400_ecf_fab varchar(21),
    sped_c490_cfop_arq varchar(4),
    sped_c490_c405_dt_doc date,
    sped_c490_cst_icms varchar(3),
    sped_c490_cfop integer,
    sped_c490_aliq_icms numeric(6,2),
    sped_c490_vl_opr numeric(18,2),
    sped_c490_vl_bc_icms numeric(18,2),
    sped_c490_vl_icms numeric(18,2),
    sped_c490_cod_obs varchar(6)
);
CREATE INDEX sped_c490_periodo_idx
    ON sped_c490 (sped_c490_dti, sped_c490_dtf, sped_c490_c400_ecf_fab);

-- The fiscal-printer machines of the register: model, manufacture serial (the printer's serial,
-- the description of the register), the cash box it serves and its company. Read as `ecf` by the
-- import of the printers' Sintegra records (db/views/18_pos.sql).
CREATE SEQUENCE seq_maq_ecf;
CREATE TABLE maq_ecf (
    maq_ecf_id integer NOT NULL,
    maq_ecf_mod varchar(254) NOT NULL,
    maq_ecf_fab varchar(254) NOT NULL,
    maq_ecf_cx varchar(254) NOT NULL,
    maq_empparcod integer NOT NULL REFERENCES emp (empparcod),
    CONSTRAINT maq_ecf_pkey PRIMARY KEY (maq_ecf_id)
);
CREATE INDEX maq_ecf_maq_empparcod_idx ON maq_ecf (maq_empparcod);

-- The fiscal coupon owed by an exit invoice of series "ECF": one row per such invoice, made by
-- the trigger below once the invoice has its number (nothing else writes the rows), the coupon
-- number, the printer's serial and the moment filled when the coupon is printed. An invoice
-- still waiting for its coupon has an empty nfecfcupom (partial index for the printing list).
CREATE TABLE nfecf (
    nfecfnfcod integer NOT NULL REFERENCES nf (nfcod) ON DELETE CASCADE,
    nfecfcupom integer,
    nfecfnumserie varchar(30),
    nfecfalthorario timestamp,
    CONSTRAINT nfecf_pkey PRIMARY KEY (nfecfnfcod)
);
CREATE INDEX nfecf_sem_cupom_idx ON nfecf (nfecfnfcod) WHERE nfecfcupom IS NULL;

CREATE OR REPLACE FUNCTION f_nf_cupom_ecf() RETURNS trigger
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO nfecf (nfecfnfcod)
    SELECT NEW.nfcod
    FROM opnf
    WHERE opnfcod = NEW.nfopnfcod AND opnfnat = 'S'
    ON CONFLICT (nfecfnfcod) DO NOTHING;
    RETURN NULL;
END;
$$;

CREATE TRIGGER nf_cupom_ecf AFTER INSERT OR UPDATE OF nfnum, nfserie, nfopnfcod ON nf
    FOR EACH ROW WHEN (NEW.nfserie = 'ECF' AND NEW.nfnum > 0)
    EXECUTE FUNCTION f_nf_cupom_ecf();
