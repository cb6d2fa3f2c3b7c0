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
