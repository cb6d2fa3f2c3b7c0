-- Application shell: users and sessions, rights, menu, news, the company configuration and the
-- tables kept with it, the daily stock snapshot and the client stock links.
--
-- Users' rights and lists are keyed by login (priv) or by the user's party code (usuemp, privesp,
-- hist_acesso, usuonline, news_visto). A login may be given rights on a key before the user exists,
-- so none of them has a foreign key to usu; the user screen deletes a user's priv, privesp and
-- usuemp rows with the user, so a later user of the same login or employee inherits none.

-- Logins. The password is kept only as the server's md5 digest of the typed text, and every
-- check compares "ususenha = md5(:typed)".
CREATE TABLE usu (
    usuid serial NOT NULL,                  -- drawn from "usu_usuid_seq"
    usulogin varchar(15) NOT NULL,          -- kept without padding: priv and the SQL compare it as text
    ususenha text,                          -- md5 hex digest; NULL means nobody can log in with it
    usufunparcod integer NOT NULL,          -- the employee's party code; the user code everywhere
    usu_ger_cli varchar(1) DEFAULT 'N',     -- may alter the management data of clients
    usu_pv_esp_sta varchar(1) DEFAULT 'N',
    usu_ren_ef_desc double precision DEFAULT 0,   -- maximum discount, percent
    usu_ren_ef_juros double precision DEFAULT 0,  -- maximum interest, percent
    usu_usa_sala_diretor varchar(1) DEFAULT 'N',
    usu_perfil varchar(10),                 -- DIRETOR, SUPERVISOR or OUTROS
    usu_desconto double precision DEFAULT 0,      -- own discount limit of order entry; 0 = none
    CONSTRAINT usu_pkey PRIMARY KEY (usuid),
    CONSTRAINT usu_usulogin_key UNIQUE (usulogin),
    CONSTRAINT usu_usufunparcod_key UNIQUE (usufunparcod)
);

-- Companies a user may log into.
CREATE TABLE usuemp (
    usuempfunparcod integer NOT NULL,
    usuempempparcod integer NOT NULL,
    CONSTRAINT usuemp_pkey PRIMARY KEY (usuempfunparcod, usuempempparcod)
);

-- Open sessions: one per user and company. The key also keeps two workstations from opening the
-- same session at the same moment (the second insert fails and the login dialog shows it). The
-- row belongs to the running program that opened it (usuonlineestacao, made anew by each run, so
-- two instances on one machine are told apart): only that program removes it, and another that
-- finds its own row gone knows its session was taken over.
CREATE TABLE usuonline (
    usuonlineempparcod integer NOT NULL,
    usuonlineusuparcod integer NOT NULL,
    usuonlineip varchar(45),
    usuonlinedt timestamp,
    usuonlineestacao varchar(40),
    CONSTRAINT usuonline_pkey PRIMARY KEY (usuonlineempparcod, usuonlineusuparcod)
);

-- News downloaded from the maker's feed, and the items each user dismissed.
CREATE TABLE news (
    id_news integer NOT NULL,
    titulo text,
    mensagem text,
    data_publicacao timestamp,
    prioridade smallint,
    ativo boolean,
    CONSTRAINT news_pkey PRIMARY KEY (id_news)
);

CREATE TABLE news_visto (
    id_news integer NOT NULL,
    cod_usuario integer NOT NULL,
    CONSTRAINT news_visto_key UNIQUE (id_news, cod_usuario),
    CONSTRAINT news_visto_id_news_fkey FOREIGN KEY (id_news) REFERENCES news (id_news)
);

-- The system's own news notes, and the notes still pending for each user (a row per user who
-- has not asked to stop seeing it; the main screen shows one announcement per row).
CREATE TABLE novidades (
    novcod integer NOT NULL,
    novdes text,
    CONSTRAINT novidades_pkey PRIMARY KEY (novcod)
);

CREATE TABLE novusu (
    novusunovcod integer NOT NULL,
    novusuusuparcod integer NOT NULL,      -- the user's party code
    CONSTRAINT novusu_pkey PRIMARY KEY (novusunovcod, novusuusuparcod),
    CONSTRAINT novusu_novusunovcod_fkey FOREIGN KEY (novusunovcod) REFERENCES novidades (novcod)
);

-- The menu: group rows (menugrupo = menucod, empty menuform) and items, each item with a larger
-- menucod than its group. menuform is the lower-case form key of the dispatcher and the rights.
CREATE TABLE menu (
    menucod integer NOT NULL,
    menudes varchar(100) NOT NULL,
    menugrupo integer NOT NULL,
    menuatalho varchar(20),
    menuform varchar(50),
    menuativo varchar(1) NOT NULL DEFAULT 'S',
    menu_secreto varchar(1) NOT NULL DEFAULT 'N',
    CONSTRAINT menu_pkey PRIMARY KEY (menucod)
);

CREATE INDEX menu_menuform_idx ON menu (menuform);

-- Custom reports placed in the menu ("rel" + report code as form key).
CREATE TABLE menurel (
    menucod serial NOT NULL,                -- drawn from "menurel_menucod_seq"
    menudes varchar(100),
    menugrupo integer,                      -- a menu group, or none (synthetic group)
    menuatalho varchar(20),
    menuform varchar(20),
    menuativo varchar(1) DEFAULT 'S',
    menu_secreto varchar(1) DEFAULT 'N',
    menurelatoriocod integer,
    CONSTRAINT menurel_pkey PRIMARY KEY (menucod)
);

CREATE INDEX menurel_menuform_idx ON menurel (menuform);

-- Screen rights: one row per login and form key; the copy of rights inserts by position, so the
-- column order is part of the contract.
CREATE TABLE priv (
    privusulogin varchar(15) NOT NULL,
    priva varchar(1) NOT NULL DEFAULT 'N',  -- may alter
    privi varchar(1) NOT NULL DEFAULT 'N',  -- may insert
    prive varchar(1) NOT NULL DEFAULT 'N',  -- may delete
    privmenuform varchar(50) NOT NULL,
    CONSTRAINT priv_pkey PRIMARY KEY (privusulogin, privmenuform)
);

-- Catalogue of action rights, and the actions each user (party code) holds.
CREATE TABLE privacao (
    privacaodes varchar(80) NOT NULL,
    privacaodefinicao varchar(254),
    CONSTRAINT privacao_pkey PRIMARY KEY (privacaodes)
);

CREATE TABLE privesp (
    privespusucod integer NOT NULL,
    privespacao varchar(80) NOT NULL,
    CONSTRAINT privesp_pkey PRIMARY KEY (privespusucod, privespacao)
);

-- Access history: one row per user and form key opened through the tree menu or the recent
-- list; inserted by position (user, key, time).
CREATE TABLE hist_acesso (
    ha_usuparcod integer NOT NULL,
    ha_menuform varchar(50) NOT NULL,
    ha_data timestamp,
    CONSTRAINT hist_acesso_pkey PRIMARY KEY (ha_usuparcod, ha_menuform)
);

-- Configuration of one company. Other subsystems read further columns of their own from this
-- row; they are added here by the work that brings their readers.
CREATE TABLE conf (
    -- whole numbers: choices default to their first option, codes of other registers to none
    confempparcod integer NOT NULL, -- company (party code)
    confdiasatraso integer DEFAULT 0,
    confmappvlay integer,
    confchlimcredpzmaior integer DEFAULT 0,
    confversao integer,
    conflay_etiq_codbarras integer,
    conflay_etiq_volumes integer,
    conflaycntuetiq integer,                -- sheet-label layout of the company (confgetiq)
    conflay_etiq_maladireta integer,
    conflayduplicata integer DEFAULT 0,
    conf_ordem_map integer DEFAULT 1,
    conflayoutrom integer DEFAULT 1,
    confmapcarlay integer,
    confmenu integer DEFAULT 1, -- 1 tree menu, 2 classic menu
    conf_lay_col_disp_pvi integer DEFAULT 0,
    conf_tipo_frete_padrao integer DEFAULT 0,
    conf_cli_pvvarejo integer,
    conflayrascunho integer DEFAULT 1,
    conf_rca_pvvarejo integer,
    conf_opnf_pvvarejo integer,
    conf_tc_pvvarejo integer,
    conf_pvvarejo_tc_disp integer DEFAULT 0,
    conf_cx_pvvarejo integer,
    conf_pp_pvvarejo integer,
    conf_pv_usu_gerente integer,
    conf_total_parcial integer DEFAULT 0,
    conf_tipo_meta integer DEFAULT 0,
    conf_tipo_conf_cega integer DEFAULT 0,
    conf_lay_impr_op integer DEFAULT 0,
    conf_modo_produto integer DEFAULT 0,
    conflpecf integer,
    conflpclpecf integer,
    conf_tipo_dt_emi_remessa integer DEFAULT 0,
    confbloqmotefetpend integer DEFAULT 0,
    confcontadebtransfcx integer,
    confcontacredtransfcx integer,
    confcxefetautomatica integer,
    confspedformulaprecocompra integer DEFAULT 1,
    confbloqclisemvenda integer DEFAULT 0, -- days without purchase before a client is blocked; 0 = never
    conf_nivel_maximo_cc integer DEFAULT 3, -- deepest cost-centre level offered by the lookups
    confrelease integer, -- release of the database, compared with the program's at start-up
    confusaratualizentrada char(1) DEFAULT 'N', -- 'S': goods receipt updates stock in the same save
    confusaratualizprecofuturo char(1) DEFAULT 'N', -- 'S': future prices are updated by the entry
    -- texts (where no size is known, the data layer's default of 20)
    confdirinst varchar(100),
    confexeexport varchar(40),
    confsif varchar(254),
    confwebporta varchar(254),
    confpvstadisp varchar(254) DEFAULT '''AP'',''AB'',''AA''', -- quoted order statuses, comma separated, pasted into "pvsta in (...)"
    conf_obs_romaneio varchar(254),
    conf_per_alt_pv_map varchar(254) DEFAULT 'N', -- 'S'/'N'
    confdirlogoinicial varchar(254),
    conf_jasper_ip varchar(254),
    conf_jasper_porta varchar(254),
    conf_jasper_caminho varchar(254),
    conf_jasper_banco varchar(254),
    conf_arq_logo varchar(254),             -- company logo file of the printed reports
    confhorarioinireceberfv varchar(10) DEFAULT '00:00:00', -- hh:mm:ss
    confhorariofimreceberfv varchar(10) DEFAULT '23:59:59', -- hh:mm:ss
    confcarregpvsta varchar(20) DEFAULT 'A', -- 'A', 'M' or 'F'
    conftipometa varchar(40) DEFAULT 'EMPRESA_VENDEDOR',
    conf_regua_host varchar(50),
    conf_regua_porta varchar(20),
    conf_regua_email varchar(50),
    conf_regua_from varchar(50),
    conf_regua_assunto varchar(50),
    conf_regua_email_senha varchar(50),
    confmensnf text, -- remark printed on outgoing invoices
    -- date and times
    confdpc date,
    conf_ini_expediente time,
    conf_fim_expediente time,
    -- floating-point values (0 = no limit / no tolerance where the reader says so)
    conftm double precision DEFAULT 0,
    confmfitemaitemmax double precision DEFAULT 0,
    confmfitemaitemmin double precision DEFAULT 0,
    confmfnfanf double precision DEFAULT 0,
    confmfparcnf double precision DEFAULT 0,
    conf_tx_juros double precision DEFAULT 0,
    confpercdescpv double precision DEFAULT 0,
    conf_perc_fat_cpf double precision DEFAULT 0,
    confvalorboleto numeric(15,2) DEFAULT 0,
    conf_mora double precision DEFAULT 0,
    conf_fv_perc_min double precision DEFAULT 0,
    conf_fv_perc_max double precision DEFAULT 0,
    confdifcustoentrada double precision DEFAULT 0,
    -- one-character codes, 'S'/'N' unless noted
    confsubpvap varchar(1) DEFAULT 'N',
    confimpsummapsep varchar(1) DEFAULT 'N',
    confportaria varchar(1) DEFAULT 'N',
    confmappv varchar(1) DEFAULT 'N',
    conffatdsaid varchar(1) DEFAULT 'N',
    confclipz varchar(1) DEFAULT 'X', -- 'X' maximum term, 'M' average term
    confprorrogauto varchar(1) DEFAULT 'N',
    confquebraend varchar(1) DEFAULT 'N',
    confimpobsmapsep varchar(1) DEFAULT 'N',
    confexccarmap varchar(1) DEFAULT 'N',
    confpvsemest varchar(1) DEFAULT 'N',
    confimprunidlp varchar(1) DEFAULT 'N',
    confimprascauto varchar(1) DEFAULT 'N',
    confimpmapauto varchar(1) DEFAULT 'N',
    confimpbolauto varchar(1) DEFAULT 'N',
    confnfrave varchar(1) DEFAULT 'N',
    confefetivarauto varchar(1) DEFAULT 'N',
    conf_critica_deb_cred varchar(1) DEFAULT 'N',
    conf_faturar_end_cad varchar(1) DEFAULT 'N',
    conf_cestabasica varchar(1) DEFAULT 'N',
    conf_usa_bonificacao varchar(1) DEFAULT 'N',
    conf_sug_dtpag_venc varchar(1) DEFAULT 'N',
    conf_pc_usa_gc_rep varchar(1) DEFAULT 'N',
    conf_usa_clicabecas_gado varchar(1) DEFAULT 'N',
    conf_critica_tfrete varchar(1) DEFAULT 'N',
    conf_usa_apoio varchar(1) DEFAULT 'N',
    conf_parcdiasemana varchar(1) DEFAULT 'N',
    conf_parcferiado varchar(1) DEFAULT 'N',
    conf_nf_trib varchar(1) DEFAULT 'N',
    conf_lp_n_contr varchar(1) DEFAULT 'N',
    conf_usa_agrupamento varchar(1) DEFAULT 'N',
    conf_usa_vende_pra_cpf varchar(1) DEFAULT 'N',
    conf_imprromcontato varchar(1) DEFAULT 'N',
    confvenvispedoutven varchar(1) DEFAULT 'N',
    conf_agrupa_retorno_banco varchar(1) DEFAULT 'N',
    conf_agrup_doc_baixa varchar(1) DEFAULT 'N',
    conf_permite_agrup_cob_dist varchar(1) DEFAULT 'N',
    conf_lp_impr_codigo_barras varchar(1) DEFAULT 'N',
    conf_clidtnasc_required varchar(1) DEFAULT 'N',
    conf_usa_abastecimento varchar(1) DEFAULT 'N',
    conf_usa_cortes varchar(1) DEFAULT 'N',
    conf_altera_pp varchar(1) DEFAULT 'N',
    conf_emi_msg_pp_dife varchar(1) DEFAULT 'N',
    conf_usa_controledelote varchar(1) DEFAULT 'N',
    conf_usa_clicodcliimpor varchar(1) DEFAULT 'N',
    conf_usa_forncodfornimpor varchar(1) DEFAULT 'N',
    confaltprectbf varchar(1) DEFAULT 'N',
    confdiscrlancxmv varchar(1) DEFAULT 'N',
    conf_usa_cobranca_em_carteira varchar(1) DEFAULT 'N',
    conf_esv_docnn varchar(1) DEFAULT 'N',
    conf_perm_cpr_nfdev varchar(1) DEFAULT 'N',
    conf_perm_alt_tipo_frete varchar(1) DEFAULT 'N',
    conf_usa_qtde_frac varchar(1) DEFAULT 'N',
    conf_lanca_conta_abatimento varchar(1) DEFAULT 'N',
    conf_usa_dv_vux varchar(1) DEFAULT 'N',
    conf_usa_dv_vux_pro varchar(1) DEFAULT 'N',
    conf_usa_dv_vux_par varchar(1) DEFAULT 'N',
    conf_usavalminped_desk varchar(1) DEFAULT 'N',
    conf_travaef varchar(1) DEFAULT 'N',
    conf_imprimenotag varchar(1) DEFAULT 'N',
    conf_escolhe_impressora varchar(1) DEFAULT 'N',
    conf_balcao_nf_escolhe_impr varchar(1) DEFAULT 'N',
    conftravaprodutosemestoque varchar(1) DEFAULT 'N',
    conf_sug_desc_pvi varchar(1) DEFAULT 'N',
    conf_pv_altera_rca varchar(1) DEFAULT 'N',
    conf_nf_permite_lancar_valor_in varchar(1) DEFAULT 'N',
    conf_pv_permite_alterar_caixa varchar(1) DEFAULT 'N',
    conf_apel_obrig_pvvarejo varchar(1) DEFAULT 'N',
    conf_sug_dtpag_venc_receber varchar(1) DEFAULT 'N',
    conf_alt_cx_func varchar(1) DEFAULT 'N',
    conf_alt_comp_est_ant varchar(1) DEFAULT 'N',
    conf_usa_conversao_de_emb varchar(1) DEFAULT 'N',
    conf_livro_cli_dados_gerenciais varchar(1) DEFAULT 'N',
    conf_ab_bo_debito_extra varchar(1) DEFAULT 'N',
    conf_ab_tr_debito_extra varchar(1) DEFAULT 'N',
    conf_sug_valor_juros varchar(1) DEFAULT 'N',
    conf_usa_pv_usu_gerente varchar(1) DEFAULT 'N',
    conf_permite_dupli_codbarras varchar(1) DEFAULT 'N',
    conf_trab_sabado varchar(1) DEFAULT 'N',
    conf_usa_conf_cega varchar(1) DEFAULT 'N',
    conf_mostra_desc_itens_nfe varchar(1) DEFAULT 'N',
    conf_valida_pv_nfe varchar(1) DEFAULT 'N',
    conf_conversao_de_emb_auto varchar(1) DEFAULT 'N',
    conf_ecf_usa_gaveta varchar(1) DEFAULT 'N',
    conf_usa_nfe varchar(1) DEFAULT 'N',
    conf_fv_recusa_lim_cred varchar(1) DEFAULT 'N',
    conf_fv_sempre_pendente varchar(1) DEFAULT 'N',
    conf_fv_usa_pp_cli_padrao varchar(1) DEFAULT 'N',
    conf_fv_recusa_item_sem_est varchar(1) DEFAULT 'N',
    conf_efetiva_pvvarejo varchar(1) DEFAULT 'N',
    conf_permite_cpf_repetido varchar(1) DEFAULT 'N',
    conf_fv_recusa_pv_acima_limite_ varchar(1) DEFAULT 'N',
    conf_fv_vende_bo_opnf_n_contab varchar(1) DEFAULT 'N',
    conf_fv_pv_clibloq varchar(1) DEFAULT 'N',
    conftravaprodutosemestoquecont varchar(1) DEFAULT 'N',
    confimprdescnf varchar(1) DEFAULT 'N',
    confgerarcodbarauto varchar(1) DEFAULT 'N',
    confusafretecustoentr varchar(1) DEFAULT 'N',
    confusaipicustoentr varchar(1) DEFAULT 'N',
    confusastcustoentr varchar(1) DEFAULT 'N',
    confusaoutrasdespcustoentr varchar(1) DEFAULT 'N',
    confusaoutrasdespforncustoentr varchar(1) DEFAULT 'N',
    confcondicaocortepvfv varchar(1) DEFAULT 'A', -- 'A', 'P' or 'R'
    confusaentradacega varchar(1) DEFAULT 'N',
    confbloqgrupocliente varchar(1) DEFAULT 'N',
    conffantasiarazao varchar(1) DEFAULT 'R', -- 'R' company name, 'F' trade name
    confvincularboniftroca varchar(1) DEFAULT 'N',
    confusadtentregaparagerarfin varchar(1) DEFAULT 'N',
    confusaautorizacaocpag varchar(1) DEFAULT 'N',
    confusasolicitautorizdesc varchar(1) DEFAULT 'N',
    confenviarcodbarsefaz varchar(1) DEFAULT 'N',
    confusafvnocaixabalcao varchar(1) DEFAULT 'N',
    confpvpermiteuverepetida varchar(1) DEFAULT 'N',
    confpvobsprop text,                     -- order observation of an order made from an import proposal
    confnfenviaeanprincipal varchar(1) DEFAULT 'N',
    conf_usa_bloq_pv varchar(1) DEFAULT 'N',
    conf_usa_pv_orc varchar(1) DEFAULT 'N',
    conf_fv_sempre_bloqueado varchar(1) DEFAULT 'N',
    conf_atualiza_custo_empresas varchar(1) DEFAULT 'N',
    conf_exibe_ipi_tabela_preco varchar(1) DEFAULT 'N',
    conf_exibe_ean_tabela_preco varchar(1) DEFAULT 'N',
    confusadesdobramentocxbalcao varchar(1) DEFAULT 'N',
    -- the counter cash register lets the cashier change the plan or collection type of an order
    -- with a promotion item
    confalterarcobplpgpedidopromocaocxbalcao varchar(1) DEFAULT 'N',
    conf_b2b_sempre_pendente varchar(1) DEFAULT 'N',
    conf_regua_ssl varchar(1) DEFAULT 'N',
    conf_regua_tsl varchar(1) DEFAULT 'N',
    conf_cadastra_pro_nf_entr varchar(1) DEFAULT 'N',
    conf_mensagem_fatura_pedido varchar(1) DEFAULT 'N',
    conf_fv_doc_mult_emp varchar(1) DEFAULT 'N',
    conf_div_st_parcelas varchar(1) DEFAULT 'N',
    -- products and pricing
    conf_nfe_cof_ref_prod varchar(10) DEFAULT '0', -- '1': references are unique
    confpermitirrefduplicada varchar(1) DEFAULT 'N',
    confnumcasadecpreco integer DEFAULT 2,  -- decimals of the sale-price masks
    confformpreco integer DEFAULT 0,        -- item dialog of the price grid: 0, 1 or 2
    conflpcod integer,                      -- the company's default price book
    -- NF-e issued inside the program and its e-mail
    conf_nfe_uf varchar(2),                 -- state of the tax authority's services
    conf_cert_num_serie varchar(254),       -- certificate serial number
    conf_dir_arq_xml varchar(254),          -- folders of the NF-e files and DANFE PDFs
    conf_dir_arq_pdf varchar(254),
    conf_grava_xml_bd varchar(1) DEFAULT 'N', -- 'S': the issued XML is kept in nf.nfe_texto_xml
    conf_nfe_consulta_auto varchar(1) DEFAULT 'N',
    conf_nfe_intervalo varchar(5),
    conf_nfe_ordem_default integer DEFAULT 0, -- item order of the NF-e: 0 code, 1 description …
    conf_danfe_lay integer DEFAULT 0,       -- DANFE layout
    conf_email_smtp varchar(254),
    conf_email_porta_smtp integer,
    conf_email_usuario varchar(254),
    conf_email_nome varchar(254),
    conf_email_email varchar(254),
    conf_email_senha varchar(254),
    conf_email_usa_aut varchar(1),
    conf_email_usa_ssl varchar(1),
    conf_email_titulo varchar(254),
    conf_email_text text,
    -- fiscal files
    conf_sint_data_nf_sai text DEFAULT 'nfcadhorario', -- the nf column that dates exits in Sintegra
    -- the Sintegra screen's settings, stored after each successful run
    confanosintegra integer,                -- year
    confconvsintegra integer,               -- agreement (item index)
    confdirsintegra varchar(254),           -- folder of the file
    confespsintegra varchar(6),             -- species of the operations
    conffinsintegra integer,                -- finality (item index)
    confmessintegra integer,                -- month (item index, 0 for January)
    confmodnfdevsintegra varchar(2),        -- model of the return notes (kept only)
    confmodnfsintegra varchar(2),           -- model of the notes
    confnatsintegra integer,                -- nature of the operations (item index)
    confdtisintegra timestamp,              -- start of the free period
    confdtfsintegra timestamp,              -- end of the free period
    confsintegraparcial varchar(1),         -- 'S': a free period instead of a month
    -- the fiscal books' settings: the entry register's default period
    confnatlfiscais integer,                -- nature (item index)
    confdtilfiscais date,                   -- start of the period
    confdtflfiscais date,                   -- end of the period
    confesplfiscais varchar(6),             -- species of the operations
    confpaginalfiscais integer,             -- first page number
    conf_importpc_host varchar(254),         -- machine of the import service (port 45256)
    CONSTRAINT conf_pkey PRIMARY KEY (confempparcod)
);

-- Printers known to the system, and the automatic prints per company, service and layout.
CREATE SEQUENCE seq_impressora;

CREATE TABLE impressora (
    impr_id integer NOT NULL DEFAULT nextval('seq_impressora'),
    impr_nome varchar(254),
    impr_porta varchar(254),
    CONSTRAINT impressora_pkey PRIMARY KEY (impr_id)
);

ALTER SEQUENCE seq_impressora OWNED BY impressora.impr_id;

CREATE TABLE esi (
    esiempparcod integer NOT NULL,
    esiserv varchar(2) NOT NULL,
    esilay integer NOT NULL,
    esiimp varchar(60),
    CONSTRAINT esi_pkey PRIMARY KEY (esiempparcod, esiserv, esilay)
);

-- Settings a new client starts with, its price book per company and state, and its collection
-- types in order.
CREATE TABLE confclipadrao (
    ccpcod serial NOT NULL,                 -- drawn from "confclipadrao_ccpcod_seq"
    ccpvllim numeric(15,2) DEFAULT 0,       -- initial credit limit
    ccpdiasvenclim integer DEFAULT 0,       -- days the limit is valid
    ccpplpgcod integer,                     -- payment plan
    ccppzmax integer DEFAULT 0,             -- maximum term, days
    ccpbloq varchar(1) DEFAULT 'N',
    ccpbloqobs text,
    ccpnegociacao varchar(1) DEFAULT 'N',
    ccpvlminped numeric(15,2) DEFAULT 0,
    ccpvlminbol numeric(15,2) DEFAULT 0,
    ccpdespbol numeric(15,2) DEFAULT 0,
    CONSTRAINT confclipadrao_pkey PRIMARY KEY (ccpcod)
);

CREATE TABLE confclipadraolp (
    ccplpempparcod integer NOT NULL,
    ccplpuf varchar(2) NOT NULL,
    ccplplpcod integer NOT NULL,
    CONSTRAINT confclipadraolp_pkey PRIMARY KEY (ccplpempparcod, ccplpuf, ccplplpcod)
);

CREATE TABLE confclipadraotc (
    ccptctccod integer NOT NULL,
    ccptcseq integer,
    CONSTRAINT confclipadraotc_pkey PRIMARY KEY (ccptctccod)
);

-- Messages of the collection ruler: one per company and number of days.
CREATE SEQUENCE seq_confreguacob;

CREATE TABLE confreguacob (
    confreguacob_cod integer NOT NULL DEFAULT nextval('seq_confreguacob'),
    confreguacob_empparcod integer NOT NULL,
    confreguacob_dias integer NOT NULL,
    confreguacob_mensagem text,             -- e-mail text
    confreguacob_sms varchar(140),
    CONSTRAINT confreguacob_pkey PRIMARY KEY (confreguacob_cod),
    CONSTRAINT confreguacob_dias_key UNIQUE (confreguacob_empparcod, confreguacob_dias)
);

ALTER SEQUENCE seq_confreguacob OWNED BY confreguacob.confreguacob_cod;

-- Point-of-sale settings of a company and its terminals.
CREATE SCHEMA pdv;

CREATE SEQUENCE pdv.seq_conf;

CREATE TABLE pdv.conf (
    conf_id integer NOT NULL DEFAULT nextval('pdv.seq_conf'),
    conf_pdvempparcod integer NOT NULL,
    conf_pdvusagaveta varchar(1) DEFAULT 'N',
    conf_pdvusabalanca varchar(1) DEFAULT 'N',
    conf_pdvusatef varchar(1) DEFAULT 'N',
    conf_pdvpreviewdanfe varchar(1) DEFAULT 'N',
    conf_pdvusarca varchar(1) DEFAULT 'N',
    conf_pdvusaclientecart varchar(1) DEFAULT 'N',
    conf_pdvimprimeped varchar(1) DEFAULT 'N',
    conf_pdvpermitefecharcaixa varchar(1) DEFAULT 'N',
    conf_pdvusabuscaproduto varchar(1) DEFAULT 'N',
    conf_pdvusasincronismo varchar(1) DEFAULT 'N',
    conf_pdvenvcont varchar(1) DEFAULT 'N',
    conf_pdvambientedesc varchar(1) DEFAULT 'C',  -- discount on the header (C) or per item (P)
    conf_pdvusaconcentrador varchar(1) DEFAULT 'N',
    conf_pdvopnfnf integer,                 -- fiscal operation of the NFC-e
    conf_pdvopnfdoc integer,                -- fiscal operation of the order
    conf_pdvnfesslcryptlib varchar(30),
    conf_pdvnfesslhttplib varchar(30),
    conf_pdvnfessllib varchar(30),
    conf_pdvnfesslxmlsignlib varchar(30),
    conf_pdvnfessltype varchar(30),
    CONSTRAINT pdv_conf_pkey PRIMARY KEY (conf_id),
    CONSTRAINT conf_pdvempparcod_key UNIQUE (conf_pdvempparcod)
);

ALTER SEQUENCE pdv.seq_conf OWNED BY pdv.conf.conf_id;

CREATE SEQUENCE pdv.seq_pdv;

CREATE TABLE pdv.pdv (
    pdvcod integer NOT NULL DEFAULT nextval('pdv.seq_pdv'),
    pdvlojacod integer NOT NULL,            -- company
    pdvdes varchar(60),
    pdvnum varchar(4),
    pdvcxcod integer,                       -- cash register
    pdvclipadrao integer,                   -- default client
    pdvip varchar(50),
    pdvdb varchar(50),
    pdvporta varchar(8),
    pdvusu varchar(50),                     -- the terminal's database user
    pdvpass varchar(50),                    -- and password
    CONSTRAINT pdv_pkey PRIMARY KEY (pdvcod, pdvlojacod)
);

ALTER SEQUENCE pdv.seq_pdv OWNED BY pdv.pdv.pdvcod;

-- Daily stock snapshot: one closing per company and day, one line per product of its stock.
CREATE TABLE estfech (
    estfechcod serial NOT NULL,             -- drawn from "estfech_estfechcod_seq"
    estfechcadusuparcod integer,
    estfechcadhorario timestamp,
    estfechacao varchar(50),
    estfechempparcod integer NOT NULL,
    estfechdt timestamp,
    estfechsta varchar(2),
    CONSTRAINT estfech_pkey PRIMARY KEY (estfechcod)
);

-- Two workstations starting first on the same day cannot both write that day's snapshot.
CREATE UNIQUE INDEX estfech_diario_key ON estfech (estfechempparcod, estfechdt)
    WHERE estfechacao = 'INSERT DIARIO';

-- Lines are inserted by position: closing, product, quantity, accounting quantity, purchase cost,
-- real cost.
CREATE TABLE estfechi (
    estfechiestfechcod integer NOT NULL,
    estfechiprocod integer NOT NULL,
    estfechiqtde double precision,
    estfechiqtdecont double precision,
    estfechicustocompra numeric(15,4),
    estfechicustoreal numeric(15,4),
    CONSTRAINT estfechi_pkey PRIMARY KEY (estfechiestfechcod, estfechiprocod),
    CONSTRAINT estfechi_estfechcod_fkey FOREIGN KEY (estfechiestfechcod)
        REFERENCES estfech (estfechcod) ON DELETE CASCADE
);

-- Products a client keeps in stock (minimum, current, maximum percentage), per packaging; also
-- what a future sale left held for the client until its deliveries. The packaging is known by
-- two names, estcliuvessegcod and estcliuvecod (pair kept by f_colunas_gemeas, 04_products).
CREATE TABLE estcli (
    estcliparcod integer NOT NULL,
    estcliprocod integer NOT NULL,
    estcliuvessegcod integer NOT NULL,
    estcliestmin double precision,
    estcliest double precision,
    estclipercmax double precision,
    estcliuvecod integer,                   -- = estcliuvessegcod
    CONSTRAINT estcli_pkey PRIMARY KEY (estcliparcod, estcliprocod, estcliuvessegcod)
);
