-- Customer relations: internal messages, as the application shell writes and counts them. The
-- message screen adds its columns to these CREATE TABLEs.
CREATE TABLE mensagem (
    mens_cod serial NOT NULL,               -- drawn from "mensagem_mens_cod_seq"
    mens_dtlan timestamp,                   -- server time of sending
    mens_de integer,                        -- sender's party code
    mens_assunto varchar(100),
    mens_texto1 varchar(254),
    mens_texto2 varchar(254),
    mens_texto3 varchar(254),
    mens_texto4 varchar(254),
    mens_texto5 varchar(254),
    CONSTRAINT mensagem_pkey PRIMARY KEY (mens_cod)
);

-- One row per message and recipient: read (dtreceb) and deleted (dtexc) times of that recipient.
CREATE TABLE mens_para (
    menspara_mens_cod integer NOT NULL,
    menspara_para integer NOT NULL,
    menspara_dtreceb timestamp,
    menspara_dtexc timestamp,
    CONSTRAINT mens_para_pkey PRIMARY KEY (menspara_mens_cod, menspara_para),
    CONSTRAINT mens_para_mens_cod_fkey FOREIGN KEY (menspara_mens_cod) REFERENCES mensagem (mens_cod)
);

-- Client visits: scheduled for a client, performed (or only attempted) by a seller. A client has
-- at most one pending visit (no performance time): the partial unique index below is the
-- guarantee, and the scheduling screens write through it ("insert … on conflict").
CREATE SEQUENCE seq_visitas;

CREATE TABLE visitas (
    visitas_cod integer NOT NULL DEFAULT nextval('seq_visitas'),
    visitas_dlan timestamp NOT NULL DEFAULT now(),   -- when the row was entered
    visitas_cliparcod integer NOT NULL,
    visitas_data_agendamento timestamp,
    visitas_data_realizacao timestamp,               -- NULL while pending
    visitas_cod_vendedor integer,                    -- seller who scheduled the visit
    visitas_cod_vendedor_realizou integer,           -- seller who performed it
    visitas_cod_pedido integer,                      -- order taken during the visit (pv.pvcod)
    visitas_tipo char(1),
    visitas_atend char(1),
    visitas_nat char(1),
    visitas_obs text,
    visitas_funparcod integer,                       -- user who entered the row
    visitas_tentativa char(1),
    visitas_canal_atendimento integer,
    CONSTRAINT visitas_pkey PRIMARY KEY (visitas_cod),
    CONSTRAINT visitas_tipo_check CHECK (visitas_tipo IN ('N', 'R', 'P')),
    CONSTRAINT visitas_atend_check CHECK (visitas_atend IN ('A', 'P')),
    CONSTRAINT visitas_nat_check CHECK (visitas_nat IN ('I', 'E')),
    CONSTRAINT visitas_tentativa_check CHECK (visitas_tentativa IN ('S', 'N')),
    CONSTRAINT visitas_cliparcod_fkey FOREIGN KEY (visitas_cliparcod) REFERENCES cli (cliparcod),
    CONSTRAINT visitas_cod_vendedor_fkey FOREIGN KEY (visitas_cod_vendedor) REFERENCES par (parcod),
    CONSTRAINT visitas_cod_vendedor_realizou_fkey
        FOREIGN KEY (visitas_cod_vendedor_realizou) REFERENCES par (parcod),
    CONSTRAINT visitas_funparcod_fkey FOREIGN KEY (visitas_funparcod) REFERENCES par (parcod),
    CONSTRAINT visitas_canal_atendimento_fkey
        FOREIGN KEY (visitas_canal_atendimento) REFERENCES canal_atendimento (ca_cod)
);

-- One pending visit per client.
CREATE UNIQUE INDEX visitas_cliparcod_pendente ON visitas (visitas_cliparcod)
    WHERE visitas_data_realizacao IS NULL;
CREATE INDEX visitas_cliparcod_idx ON visitas (visitas_cliparcod);
CREATE INDEX visitas_cod_vendedor_idx ON visitas (visitas_cod_vendedor);
CREATE INDEX visitas_cod_vendedor_realizou_idx ON visitas (visitas_cod_vendedor_realizou);
CREATE INDEX visitas_funparcod_idx ON visitas (visitas_funparcod);
CREATE INDEX visitas_canal_atendimento_idx ON visitas (visitas_canal_atendimento);
CREATE INDEX visitas_cod_pedido_idx ON visitas (visitas_cod_pedido);
CREATE INDEX visitas_dlan_idx ON visitas (visitas_dlan);
CREATE INDEX visitas_data_agendamento_idx ON visitas (visitas_data_agendamento);
CREATE INDEX visitas_data_realizacao_idx ON visitas (visitas_data_realizacao);

-- The comment thread of a visit: one comment and at most one answer per row. vc_c_lido turns "S"
-- once the comment is answered, vc_r_lida once its author has seen the answer.
CREATE SEQUENCE seq_visita_comentario;

CREATE TABLE visita_comentario (
    vc_id integer NOT NULL DEFAULT nextval('seq_visita_comentario'),
    vc_visitas_cod integer NOT NULL,
    vc_comentario text,
    vc_c_usuparcod integer,
    vc_c_data timestamp,
    vc_c_lido char(1) NOT NULL DEFAULT 'N',
    vc_resposta text,
    vc_r_usuparcod integer,
    vc_r_data timestamp,
    vc_r_lida char(1) NOT NULL DEFAULT 'N',
    CONSTRAINT visita_comentario_pkey PRIMARY KEY (vc_id),
    CONSTRAINT visita_comentario_c_lido_check CHECK (vc_c_lido IN ('N', 'S')),
    CONSTRAINT visita_comentario_r_lida_check CHECK (vc_r_lida IN ('N', 'S')),
    CONSTRAINT visita_comentario_visitas_cod_fkey
        FOREIGN KEY (vc_visitas_cod) REFERENCES visitas (visitas_cod),
    CONSTRAINT visita_comentario_c_usuparcod_fkey FOREIGN KEY (vc_c_usuparcod) REFERENCES par (parcod),
    CONSTRAINT visita_comentario_r_usuparcod_fkey FOREIGN KEY (vc_r_usuparcod) REFERENCES par (parcod)
);
CREATE INDEX visita_comentario_visitas_cod_idx ON visita_comentario (vc_visitas_cod);
CREATE INDEX visita_comentario_c_usuparcod_idx ON visita_comentario (vc_c_usuparcod);
CREATE INDEX visita_comentario_r_usuparcod_idx ON visita_comentario (vc_r_usuparcod);

-- Attendance sheets of customer complaints about products sold on an invoice: protocol, client
-- and final consumer, the invoice, who complained and through which channel, the department the
-- case went to and when, and whether and when it was closed ("AA" open, "FA" closed). favl is
-- the total of the items' values.
CREATE SEQUENCE seq_fa;

CREATE TABLE fa (
    facod integer NOT NULL DEFAULT nextval('seq_fa'),
    faempparcod integer,                    -- company, set at every save
    facadusuparcod integer,                 -- user who saved last
    faprotocolo varchar(40),
    fadtlanc date,                          -- server date of the last save
    fadtfech date,                          -- closing date
    facliparcod integer,                    -- client
    facfparcod integer,                     -- final consumer (a client too)
    fanfcod integer,                        -- the invoice's key (not filled by the screen)
    fanfnum integer,                        -- invoice number as typed
    fanfserie varchar(3),
    favl numeric(14,2),
    facanal varchar(60),                    -- attendance channel, as typed
    fadtencaminhamento date,                -- forwarded to the department on
    fadepecod integer,                      -- responsible department
    fareclamante varchar(120),              -- complainant
    fafinalizado char(1) NOT NULL DEFAULT 'N',
    fasta char(2) NOT NULL DEFAULT 'AA',
    faurl varchar(254),                     -- where the documents are
    CONSTRAINT fa_pkey PRIMARY KEY (facod),
    CONSTRAINT fa_fafinalizado_check CHECK (fafinalizado IN ('S', 'N')),
    CONSTRAINT fa_fasta_check CHECK (fasta IN ('AA', 'FA')),
    CONSTRAINT fa_faempparcod_fkey FOREIGN KEY (faempparcod) REFERENCES emp (empparcod),
    CONSTRAINT fa_facadusuparcod_fkey FOREIGN KEY (facadusuparcod) REFERENCES par (parcod),
    CONSTRAINT fa_facliparcod_fkey FOREIGN KEY (facliparcod) REFERENCES cli (cliparcod),
    CONSTRAINT fa_facfparcod_fkey FOREIGN KEY (facfparcod) REFERENCES cli (cliparcod),
    CONSTRAINT fa_fanfcod_fkey FOREIGN KEY (fanfcod) REFERENCES nf (nfcod),
    CONSTRAINT fa_fadepecod_fkey FOREIGN KEY (fadepecod) REFERENCES depe (depecod)
);
ALTER SEQUENCE seq_fa OWNED BY fa.facod;
CREATE INDEX fa_faprotocolo_idx ON fa (faprotocolo);
CREATE INDEX fa_faempparcod_idx ON fa (faempparcod);
CREATE INDEX fa_facadusuparcod_idx ON fa (facadusuparcod);
CREATE INDEX fa_facliparcod_idx ON fa (facliparcod);
CREATE INDEX fa_facfparcod_idx ON fa (facfparcod);
CREATE INDEX fa_fanfcod_idx ON fa (fanfcod);
CREATE INDEX fa_fadepecod_idx ON fa (fadepecod);

-- The products of an attendance sheet: sale value, defect and additional information; deleted
-- with their sheet.
CREATE TABLE fai (
    faifacod integer NOT NULL,
    faiprocod integer NOT NULL,
    faiprovl numeric(14,2),
    faidefeito varchar(254),
    faiobs varchar(254),
    CONSTRAINT fai_pkey PRIMARY KEY (faifacod, faiprocod),
    CONSTRAINT fai_faifacod_fkey FOREIGN KEY (faifacod) REFERENCES fa (facod) ON DELETE CASCADE,
    CONSTRAINT fai_faiprocod_fkey FOREIGN KEY (faiprocod) REFERENCES pro (procod)
);
CREATE INDEX fai_faiprocod_idx ON fai (faiprocod);

-- The goals of the sellers who work the customer-service agenda, one row per representative:
-- value and mix goals for active and passive contacts and a bonus for each; created the first
-- time one of its goals is saved, empty goals written 0.
CREATE TABLE meta_vendedor_apoio (
    mva_rcaparcod integer NOT NULL,
    mva_valor_ativo numeric(14,2),
    mva_valor_passivo numeric(14,2),
    mva_mix_ativo integer,
    mva_mix_passivo integer,
    mva_bonus_valor_ativo numeric(14,2),
    mva_bonus_valor_passivo numeric(14,2),
    mva_bonus_mix_ativo numeric(14,2),
    mva_bonus_mix_passivo numeric(14,2),
    CONSTRAINT meta_vendedor_apoio_pkey PRIMARY KEY (mva_rcaparcod),
    CONSTRAINT meta_vendedor_apoio_mva_rcaparcod_fkey FOREIGN KEY (mva_rcaparcod)
        REFERENCES rca (rcaparcod) ON DELETE CASCADE
);

-- Scheduling intervals: for a seller's criterion group (rca.rca_cva_id) and a client's purchase
-- value between the two bounds, the number of days until the next visit. Installation data: no
-- screen keeps it.
CREATE TABLE crit_agendamento (
    cra_cva_id integer NOT NULL,
    cra_valor1 numeric(14,2) NOT NULL,
    cra_valor2 numeric(14,2) NOT NULL,
    cra_prazo integer NOT NULL,                      -- days
    CONSTRAINT crit_agendamento_pkey PRIMARY KEY (cra_cva_id, cra_valor1),
    CONSTRAINT crit_agendamento_valores_check CHECK (cra_valor1 <= cra_valor2)
);
