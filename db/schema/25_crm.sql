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
