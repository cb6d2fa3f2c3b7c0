-- Foreign keys from a table to one created in a later file (the files load in name order, so
-- these can only be added once every table exists).

-- Application shell -> registrations. A company that still has users, a configuration or
-- history cannot be deleted; its open sessions go with it.
ALTER TABLE usu ADD CONSTRAINT usu_usufunparcod_fkey
    FOREIGN KEY (usufunparcod) REFERENCES par (parcod);
ALTER TABLE usuemp ADD CONSTRAINT usuemp_usuempempparcod_fkey
    FOREIGN KEY (usuempempparcod) REFERENCES emp (empparcod);
ALTER TABLE usuonline ADD CONSTRAINT usuonline_usuonlineempparcod_fkey
    FOREIGN KEY (usuonlineempparcod) REFERENCES emp (empparcod) ON DELETE CASCADE;
-- A user's pending news notes go with the user's party.
ALTER TABLE novusu ADD CONSTRAINT novusu_novusuusuparcod_fkey
    FOREIGN KEY (novusuusuparcod) REFERENCES par (parcod) ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS novusu_novusuusuparcod_idx ON novusu (novusuusuparcod);
ALTER TABLE conf ADD CONSTRAINT conf_confempparcod_fkey
    FOREIGN KEY (confempparcod) REFERENCES emp (empparcod);
ALTER TABLE esi ADD CONSTRAINT esi_esiempparcod_fkey
    FOREIGN KEY (esiempparcod) REFERENCES emp (empparcod);
ALTER TABLE confclipadraolp ADD CONSTRAINT confclipadraolp_ccplpempparcod_fkey
    FOREIGN KEY (ccplpempparcod) REFERENCES emp (empparcod);
ALTER TABLE confreguacob ADD CONSTRAINT confreguacob_empparcod_fkey
    FOREIGN KEY (confreguacob_empparcod) REFERENCES emp (empparcod);
ALTER TABLE pdv.conf ADD CONSTRAINT conf_pdvempparcod_fkey
    FOREIGN KEY (conf_pdvempparcod) REFERENCES emp (empparcod);
ALTER TABLE pdv.pdv ADD CONSTRAINT pdv_pdvlojacod_fkey
    FOREIGN KEY (pdvlojacod) REFERENCES emp (empparcod);
ALTER TABLE estfech ADD CONSTRAINT estfech_estfechempparcod_fkey
    FOREIGN KEY (estfechempparcod) REFERENCES emp (empparcod);

-- Application shell -> products and finance registers.
ALTER TABLE confclipadraolp ADD CONSTRAINT confclipadraolp_ccplplpcod_fkey
    FOREIGN KEY (ccplplpcod) REFERENCES lp (lpcod);
ALTER TABLE confclipadraotc ADD CONSTRAINT confclipadraotc_ccptctccod_fkey
    FOREIGN KEY (ccptctccod) REFERENCES tc (tccod);

-- Application shell -> reports: a custom report's menu entry.
ALTER TABLE menurel ADD CONSTRAINT menurel_menurelatoriocod_fkey
    FOREIGN KEY (menurelatoriocod) REFERENCES relatorio (relatoriocod);

-- Sales orders -> fiscal operations.
ALTER TABLE pv ADD CONSTRAINT pv_pvopnfcod_fkey FOREIGN KEY (pvopnfcod) REFERENCES opnf (opnfcod);

-- Registrations -> products: a locality's price book.
ALTER TABLE loc ADD CONSTRAINT loc_loclpcod_fkey FOREIGN KEY (loclpcod) REFERENCES lp (lpcod);

-- Category managers -> product categories and employees.
ALTER TABLE gce ADD CONSTRAINT gce_gcecatcod_fkey FOREIGN KEY (gcecatcod) REFERENCES cat (catcod);
ALTER TABLE gce ADD CONSTRAINT gce_gcefunparcod_fkey
    FOREIGN KEY (gcefunparcod) REFERENCES fun (funparcod);

-- Registrations -> sales force: a region's supervisor is an employee.
ALTER TABLE reg ADD CONSTRAINT reg_regfunparcod_fkey
    FOREIGN KEY (regfunparcod) REFERENCES fun (funparcod);

-- Companies -> tax regimes.
ALTER TABLE emp ADD CONSTRAINT emp_empregtribcod_fkey
    FOREIGN KEY (empregtribcod) REFERENCES regtrib (regtribcod);
CREATE INDEX emp_empregtribcod_idx ON emp (empregtribcod);

-- Every other reference column of the registers, orders, invoices and configuration. The "in
-- use?" reads of the screens give their messages; these keys are the guarantee when two
-- stations race (a plan deleted while another station assigns it to a client).
ALTER TABLE par ADD CONSTRAINT par_parpaiscod_fkey
    FOREIGN KEY (parpaiscod) REFERENCES pais (paiscod);
ALTER TABLE mun ADD CONSTRAINT mun_munufsigla_fkey
    FOREIGN KEY (munufsigla) REFERENCES uf (ufsigla) ON UPDATE CASCADE;
ALTER TABLE cli ADD CONSTRAINT cli_cli_plano_pagamento_fkey
    FOREIGN KEY (cli_plano_pagamento) REFERENCES plpg (plpgcod);
ALTER TABLE cli ADD CONSTRAINT cli_clircaparcod_fkey
    FOREIGN KEY (clircaparcod) REFERENCES rca (rcaparcod);
ALTER TABLE cli ADD CONSTRAINT cli_climuncodent_fkey
    FOREIGN KEY (climuncodent) REFERENCES mun (muncod);
ALTER TABLE cli ADD CONSTRAINT cli_clilpcod_fkey FOREIGN KEY (clilpcod) REFERENCES lp (lpcod);
ALTER TABLE clitc ADD CONSTRAINT clitc_clitctccod_fkey
    FOREIGN KEY (clitctccod) REFERENCES tc (tccod);
ALTER TABLE cfop ADD CONSTRAINT cfop_cfop_devolucao_fkey
    FOREIGN KEY (cfop_devolucao) REFERENCES cfop (cfopcod);
ALTER TABLE gt ADD CONSTRAINT gt_gtcfopcod_fkey FOREIGN KEY (gtcfopcod) REFERENCES cfop (cfopcod);
ALTER TABLE gt ADD CONSTRAINT gt_gtncontribcfopcod_fkey
    FOREIGN KEY (gtncontribcfopcod) REFERENCES cfop (cfopcod);
ALTER TABLE gt ADD CONSTRAINT gt_gtecfcfopcod_fkey FOREIGN KEY (gtecfcfopcod) REFERENCES cfop (cfopcod);
ALTER TABLE gtentr ADD CONSTRAINT gtentr_gtentr_cfopcod_fkey
    FOREIGN KEY (gtentr_cfopcod) REFERENCES cfop (cfopcod);
ALTER TABLE lpclp ADD CONSTRAINT lpclp_lpclplpcod_fkey
    FOREIGN KEY (lpclplpcod) REFERENCES lp (lpcod) ON DELETE CASCADE;
ALTER TABLE lpclp ADD CONSTRAINT lpclp_lpclpclpcod_fkey
    FOREIGN KEY (lpclpclpcod) REFERENCES clp (clpcod);
-- A client's stock links are one of its lists: they go with the client.
ALTER TABLE estcli ADD CONSTRAINT estcli_estcliparcod_fkey
    FOREIGN KEY (estcliparcod) REFERENCES cli (cliparcod) ON DELETE CASCADE;
ALTER TABLE estcli ADD CONSTRAINT estcli_estcliuvessegcod_fkey
    FOREIGN KEY (estcliuvessegcod) REFERENCES uve_base (uvecod) ON DELETE CASCADE;
CREATE INDEX estcli_estcliuvessegcod_idx ON estcli (estcliuvessegcod);
ALTER TABLE fpe ADD CONSTRAINT fpe_fpeforparcod_fkey
    FOREIGN KEY (fpeforparcod) REFERENCES par (parcod);
ALTER TABLE menu ADD CONSTRAINT menu_menugrupo_fkey
    FOREIGN KEY (menugrupo) REFERENCES menu (menucod) DEFERRABLE INITIALLY DEFERRED;
ALTER TABLE confclipadrao ADD CONSTRAINT confclipadrao_ccpplpgcod_fkey
    FOREIGN KEY (ccpplpgcod) REFERENCES plpg (plpgcod);
ALTER TABLE pv ADD CONSTRAINT pv_pvplpgcod_fkey FOREIGN KEY (pvplpgcod) REFERENCES plpg (plpgcod);
ALTER TABLE pv ADD CONSTRAINT pv_pvtmecod_fkey FOREIGN KEY (pvtmecod) REFERENCES tme (tmecod);
-- The import proposal an order was made from (NULL for none).
ALTER TABLE pv ADD CONSTRAINT pv_pvpropcod_fkey FOREIGN KEY (pvpropcod) REFERENCES pi (picod);
ALTER TABLE pv ADD CONSTRAINT pv_pvcbopcod_fkey FOREIGN KEY (pvcbopcod) REFERENCES op (opcod);
ALTER TABLE opnf ADD CONSTRAINT opnf_opnfcfopcode_fkey
    FOREIGN KEY (opnfcfopcode) REFERENCES cfop (cfopcod);
ALTER TABLE opnf ADD CONSTRAINT opnf_opnfcfopcodi_fkey
    FOREIGN KEY (opnfcfopcodi) REFERENCES cfop (cfopcod);
ALTER TABLE opnf ADD CONSTRAINT opnf_opnfcfopcodincontricms_fkey
    FOREIGN KEY (opnfcfopcodincontricms) REFERENCES cfop (cfopcod);
ALTER TABLE opnf ADD CONSTRAINT opnf_opnfgtcode_fkey FOREIGN KEY (opnfgtcode) REFERENCES gt (gtcod);
ALTER TABLE opnf ADD CONSTRAINT opnf_opnfgtcodi_fkey FOREIGN KEY (opnfgtcodi) REFERENCES gt (gtcod);
ALTER TABLE opnf ADD CONSTRAINT opnf_opnf_conta_id_fkey
    FOREIGN KEY (opnf_conta_id) REFERENCES conta (conta_id);
ALTER TABLE nf ADD CONSTRAINT nf_nf_cc_id_fkey
    FOREIGN KEY (nf_cc_id) REFERENCES centro_custo (cc_id);
ALTER TABLE nf ADD CONSTRAINT nf_nf_conta_id_fkey
    FOREIGN KEY (nf_conta_id) REFERENCES conta (conta_id);
ALTER TABLE nf ADD CONSTRAINT nf_nfufsigla_fkey
    FOREIGN KEY (nfufsigla) REFERENCES uf (ufsigla) ON UPDATE CASCADE;
ALTER TABLE nf ADD CONSTRAINT nf_nfmuncod_fkey FOREIGN KEY (nfmuncod) REFERENCES mun (muncod);
ALTER TABLE nf ADD CONSTRAINT nf_nfparcod_fkey FOREIGN KEY (nfparcod) REFERENCES par (parcod);
ALTER TABLE nf ADD CONSTRAINT nf_nfrcaparcod_fkey
    FOREIGN KEY (nfrcaparcod) REFERENCES rca (rcaparcod);

-- Clients' collection type and special plans' column; commissions by collection type; the
-- payment plans' price column is a price-book column (1 to 10 seeded).
ALTER TABLE cli ADD CONSTRAINT cli_clitccod_fkey FOREIGN KEY (clitccod) REFERENCES tc (tccod);
ALTER TABLE clipp ADD CONSTRAINT clipp_clippclpcod_fkey
    FOREIGN KEY (clippclpcod) REFERENCES clp (clpcod);
ALTER TABLE crtc ADD CONSTRAINT crtc_crtctccod_fkey FOREIGN KEY (crtctccod) REFERENCES tc (tccod);
ALTER TABLE plpg ADD CONSTRAINT plpg_plpgcol_fkey FOREIGN KEY (plpgcol) REFERENCES clp (clpcod);
CREATE INDEX IF NOT EXISTS cli_clitccod_idx ON cli (clitccod);
CREATE INDEX IF NOT EXISTS plpg_plpgcol_idx ON plpg (plpgcol);
-- The keys that close the last unkeyed references of the tables built so far. Each key has its
-- index beside it; a refused write reaches the user through the Portuguese refusal texts.

-- A party's municipality.
ALTER TABLE par ADD CONSTRAINT par_parmuncod_fkey
    FOREIGN KEY (parmuncod) REFERENCES mun (muncod);
CREATE INDEX IF NOT EXISTS par_parmuncod_idx ON par (parmuncod);

-- The product of the stock rows. Products and their stock rows are written in either order
-- inside one transaction, so these keys are checked at its end.
ALTER TABLE est ADD CONSTRAINT est_estprocod_fkey
    FOREIGN KEY (estprocod) REFERENCES pro (procod) DEFERRABLE INITIALLY DEFERRED;
ALTER TABLE estfechi ADD CONSTRAINT estfechi_estfechiprocod_fkey
    FOREIGN KEY (estfechiprocod) REFERENCES pro (procod) DEFERRABLE INITIALLY DEFERRED;
CREATE INDEX IF NOT EXISTS estfechi_estfechiprocod_idx ON estfechi (estfechiprocod);
ALTER TABLE estcli ADD CONSTRAINT estcli_estcliprocod_fkey
    FOREIGN KEY (estcliprocod) REFERENCES pro (procod) DEFERRABLE INITIALLY DEFERRED;
CREATE INDEX IF NOT EXISTS estcli_estcliprocod_idx ON estcli (estcliprocod);

-- A product's section: every product is its own section (the view seg), so the section code is
-- the product's own.
ALTER TABLE pro ADD CONSTRAINT pro_prosegcod_fkey FOREIGN KEY (prosegcod) REFERENCES pro (procod);
CREATE INDEX IF NOT EXISTS pro_prosegcod_idx ON pro (prosegcod);

-- A cash closing's register (closings are read by company and register code; register codes
-- are one series across companies).
ALTER TABLE cxf ADD CONSTRAINT cxf_cxfcxcod_fkey FOREIGN KEY (cxfcxcod) REFERENCES cx (cxcod);
-- The register's closings by day: its last closed day is one index probe (the movements' guard).
CREATE INDEX IF NOT EXISTS cxf_cxfcxcod_idx ON cxf (cxfcxcod, cxfdfech);
-- And the company a closing is read by is its register's (its index: the primary key's).
ALTER TABLE cxf ADD CONSTRAINT cxf_cx_fkey
    FOREIGN KEY (cxfcxcod, cxfcxempparcod) REFERENCES cx (cxcod, cxempparcod);

-- The configuration's codes of other registers (none is NULL).
ALTER TABLE conf ADD CONSTRAINT conf_conf_cli_pvvarejo_fkey
    FOREIGN KEY (conf_cli_pvvarejo) REFERENCES cli (cliparcod);
CREATE INDEX IF NOT EXISTS conf_conf_cli_pvvarejo_idx ON conf (conf_cli_pvvarejo);
ALTER TABLE conf ADD CONSTRAINT conf_conf_rca_pvvarejo_fkey
    FOREIGN KEY (conf_rca_pvvarejo) REFERENCES rca (rcaparcod);
CREATE INDEX IF NOT EXISTS conf_conf_rca_pvvarejo_idx ON conf (conf_rca_pvvarejo);
ALTER TABLE conf ADD CONSTRAINT conf_conf_opnf_pvvarejo_fkey
    FOREIGN KEY (conf_opnf_pvvarejo) REFERENCES opnf (opnfcod);
CREATE INDEX IF NOT EXISTS conf_conf_opnf_pvvarejo_idx ON conf (conf_opnf_pvvarejo);
ALTER TABLE conf ADD CONSTRAINT conf_conf_tc_pvvarejo_fkey
    FOREIGN KEY (conf_tc_pvvarejo) REFERENCES tc (tccod);
CREATE INDEX IF NOT EXISTS conf_conf_tc_pvvarejo_idx ON conf (conf_tc_pvvarejo);
ALTER TABLE conf ADD CONSTRAINT conf_conf_cx_pvvarejo_fkey
    FOREIGN KEY (conf_cx_pvvarejo) REFERENCES cx (cxcod);
CREATE INDEX IF NOT EXISTS conf_conf_cx_pvvarejo_idx ON conf (conf_cx_pvvarejo);
ALTER TABLE conf ADD CONSTRAINT conf_conf_pp_pvvarejo_fkey
    FOREIGN KEY (conf_pp_pvvarejo) REFERENCES plpg (plpgcod);
CREATE INDEX IF NOT EXISTS conf_conf_pp_pvvarejo_idx ON conf (conf_pp_pvvarejo);
ALTER TABLE conf ADD CONSTRAINT conf_conf_pv_usu_gerente_fkey
    FOREIGN KEY (conf_pv_usu_gerente) REFERENCES usu (usufunparcod);
CREATE INDEX IF NOT EXISTS conf_conf_pv_usu_gerente_idx ON conf (conf_pv_usu_gerente);
ALTER TABLE conf ADD CONSTRAINT conf_conflpecf_fkey
    FOREIGN KEY (conflpecf) REFERENCES lp (lpcod);
CREATE INDEX IF NOT EXISTS conf_conflpecf_idx ON conf (conflpecf);
ALTER TABLE conf ADD CONSTRAINT conf_conflpclpecf_fkey
    FOREIGN KEY (conflpclpecf) REFERENCES clp (clpcod);
CREATE INDEX IF NOT EXISTS conf_conflpclpecf_idx ON conf (conflpclpecf);
ALTER TABLE conf ADD CONSTRAINT conf_conflpcod_fkey
    FOREIGN KEY (conflpcod) REFERENCES lp (lpcod);
CREATE INDEX IF NOT EXISTS conf_conflpcod_idx ON conf (conflpcod);
ALTER TABLE conf ADD CONSTRAINT conf_confcxefetautomatica_fkey
    FOREIGN KEY (confcxefetautomatica) REFERENCES cx (cxcod);
CREATE INDEX IF NOT EXISTS conf_confcxefetautomatica_idx ON conf (confcxefetautomatica);
ALTER TABLE conf ADD CONSTRAINT conf_confcontacredtransfcx_fkey
    FOREIGN KEY (confcontacredtransfcx) REFERENCES conta (conta_id);
CREATE INDEX IF NOT EXISTS conf_confcontacredtransfcx_idx ON conf (confcontacredtransfcx);
ALTER TABLE conf ADD CONSTRAINT conf_confcontadebtransfcx_fkey
    FOREIGN KEY (confcontadebtransfcx) REFERENCES conta (conta_id);
CREATE INDEX IF NOT EXISTS conf_confcontadebtransfcx_idx ON conf (confcontadebtransfcx);
ALTER TABLE pdv.conf ADD CONSTRAINT conf_conf_pdvopnfnf_fkey
    FOREIGN KEY (conf_pdvopnfnf) REFERENCES opnf (opnfcod);
CREATE INDEX IF NOT EXISTS conf_conf_pdvopnfnf_idx ON pdv.conf (conf_pdvopnfnf);
ALTER TABLE pdv.conf ADD CONSTRAINT conf_conf_pdvopnfdoc_fkey
    FOREIGN KEY (conf_pdvopnfdoc) REFERENCES opnf (opnfcod);
CREATE INDEX IF NOT EXISTS conf_conf_pdvopnfdoc_idx ON pdv.conf (conf_pdvopnfdoc);
ALTER TABLE pdv.pdv ADD CONSTRAINT pdv_pdvcxcod_fkey
    FOREIGN KEY (pdvcxcod) REFERENCES cx (cxcod);
CREATE INDEX IF NOT EXISTS pdv_pdvcxcod_idx ON pdv.pdv (pdvcxcod);
ALTER TABLE pdv.pdv ADD CONSTRAINT pdv_pdvclipadrao_fkey
    FOREIGN KEY (pdvclipadrao) REFERENCES cli (cliparcod);
CREATE INDEX IF NOT EXISTS pdv_pdvclipadrao_idx ON pdv.pdv (pdvclipadrao);

-- A user's special action rights name an action of the catalogue; an action taken out of the
-- catalogue takes its grants along. Writers store the name padded as fixed-length text and
-- readers trim it, so the key is on a generated copy without the trailing blanks (last column:
-- privesp is inserted by position with its two columns).
ALTER TABLE privesp ADD COLUMN privespacao_chave varchar(80)
    GENERATED ALWAYS AS (rtrim(privespacao)) STORED;
ALTER TABLE privesp ADD CONSTRAINT privesp_privespacao_chave_fkey
    FOREIGN KEY (privespacao_chave) REFERENCES privacao (privacaodes) ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS privesp_privespacao_chave_idx ON privesp (privespacao_chave);

-- A custom report's menu group: a group of the menu, or none (0 or less, or NULL: the synthetic
-- group). The key is on a generated copy that is NULL for none.
ALTER TABLE menurel ADD COLUMN menugrupo_chave integer
    GENERATED ALWAYS AS (CASE WHEN menugrupo > 0 THEN menugrupo END) STORED;
ALTER TABLE menurel ADD CONSTRAINT menurel_menugrupo_chave_fkey
    FOREIGN KEY (menugrupo_chave) REFERENCES menu (menucod);
CREATE INDEX IF NOT EXISTS menurel_menugrupo_chave_idx ON menurel (menugrupo_chave);

-- The copies of the invoice's key that its electronic form, items, lots and other expenses carry
-- equal the invoice's key, and follow it when the invoice is numbered.
ALTER TABLE nf ADD CONSTRAINT nf_chave_completa_key
    UNIQUE (nfcod, nfempparcod, nfparcod, nfnum, nfserie);
ALTER TABLE nfe ADD CONSTRAINT nfe_nf_fkey
    FOREIGN KEY (nfenfcod, nfempparcod, nfparcod, nfnum, nfserie)
    REFERENCES nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie)
    ON UPDATE CASCADE ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS nfe_nf_idx ON nfe (nfenfcod, nfempparcod, nfparcod, nfnum, nfserie);
ALTER TABLE nfi ADD CONSTRAINT nfi_nf_fkey
    FOREIGN KEY (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie)
    REFERENCES nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie)
    ON UPDATE CASCADE ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS nfi_nf_idx
    ON nfi (nfinfcod, nfinfempparcod, nfinfparcod, nfinfnum, nfinfserie);
ALTER TABLE nfilote ADD CONSTRAINT nfilote_nf_fkey
    FOREIGN KEY (nfilotenfcod, nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie)
    REFERENCES nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie)
    ON UPDATE CASCADE ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS nfilote_nf_idx
    ON nfilote (nfilotenfcod, nfilotenfempparcod, nfilotenfparcod, nfilotenfnum, nfilotenfserie);
ALTER TABLE nfod ADD CONSTRAINT nfod_nf_fkey
    FOREIGN KEY (nfodnfcod, nfodnfempparcod, nfodnfparcod, nfodnfnum, nfodnfserie)
    REFERENCES nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie)
    ON UPDATE CASCADE ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS nfod_nf_idx
    ON nfod (nfodnfcod, nfodnfempparcod, nfodnfparcod, nfodnfnum, nfodnfserie);
ALTER TABLE nfpg ADD CONSTRAINT nfpg_nf_fkey
    FOREIGN KEY (nfpgnfcod, nfpgnfempparcod, nfpgnfparcod, nfpgnfnum, nfpgnfserie)
    REFERENCES nf (nfcod, nfempparcod, nfparcod, nfnum, nfserie)
    ON UPDATE CASCADE ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS nfpg_nf_idx
    ON nfpg (nfpgnfcod, nfpgnfempparcod, nfpgnfparcod, nfpgnfnum, nfpgnfserie);

-- The user stamps of the daily stock snapshot, the stock counts and the messages name a user by
-- party code; the party outlives a deleted user. A stamp of a party that goes is cleared; a
-- message's recipient row goes with its party.
ALTER TABLE estfech ADD CONSTRAINT estfech_estfechcadusuparcod_fkey
    FOREIGN KEY (estfechcadusuparcod) REFERENCES par (parcod) ON DELETE SET NULL;
CREATE INDEX IF NOT EXISTS estfech_estfechcadusuparcod_idx ON estfech (estfechcadusuparcod);
ALTER TABLE inventario ADD CONSTRAINT inventario_inv_usrid_fkey
    FOREIGN KEY (inv_usrid) REFERENCES par (parcod) ON DELETE SET NULL;
CREATE INDEX IF NOT EXISTS inventario_inv_usrid_idx ON inventario (inv_usrid);
ALTER TABLE mensagem ADD CONSTRAINT mensagem_mens_de_fkey
    FOREIGN KEY (mens_de) REFERENCES par (parcod) ON DELETE SET NULL;
CREATE INDEX IF NOT EXISTS mensagem_mens_de_idx ON mensagem (mens_de);
ALTER TABLE mens_para ADD CONSTRAINT mens_para_menspara_para_fkey
    FOREIGN KEY (menspara_para) REFERENCES par (parcod) ON DELETE CASCADE;
CREATE INDEX IF NOT EXISTS mens_para_menspara_para_idx ON mens_para (menspara_para);

-- The record-in-use marks and a discount request's reviewer hold 0 for "nobody" (the statements
-- that take and free a mark write 0): the key is on a generated copy that is NULL for 0.
ALTER TABLE cli ADD COLUMN cliusuparcodalterando_chave integer
    GENERATED ALWAYS AS (NULLIF(cliusuparcodalterando, 0)) STORED;
ALTER TABLE cli ADD CONSTRAINT cli_cliusuparcodalterando_chave_fkey
    FOREIGN KEY (cliusuparcodalterando_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cli_cliusuparcodalterando_chave_idx ON cli (cliusuparcodalterando_chave);
ALTER TABLE pv ADD COLUMN pvusuparcodalterando_chave integer
    GENERATED ALWAYS AS (NULLIF(pvusuparcodalterando, 0)) STORED;
ALTER TABLE pv ADD CONSTRAINT pv_pvusuparcodalterando_chave_fkey
    FOREIGN KEY (pvusuparcodalterando_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pv_pvusuparcodalterando_chave_idx ON pv (pvusuparcodalterando_chave);
ALTER TABLE descpv ADD COLUMN descpvparecerusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(descpvparecerusuparcod, 0)) STORED;
ALTER TABLE descpv ADD CONSTRAINT descpv_descpvparecerusuparcod_chave_fkey
    FOREIGN KEY (descpvparecerusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS descpv_descpvparecerusuparcod_chave_idx
    ON descpv (descpvparecerusuparcod_chave);

-- The creation, change, action and effectivation stamps of products, prices, orders, invoices,
-- documents, cash and stock movements name the session's user by party code; their writers
-- stamp 0 before a login, so each key is on a generated copy that is NULL for 0 (a party that
-- stamped rows stays, as the records it stamped do).
ALTER TABLE folha ADD COLUMN folhacadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(folhacadusuparcod, 0)) STORED;
ALTER TABLE folha ADD CONSTRAINT folha_folhacadusuparcod_chave_fkey
    FOREIGN KEY (folhacadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS folha_folhacadusuparcod_chave_idx ON folha (folhacadusuparcod_chave);
ALTER TABLE folha ADD COLUMN folhaaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(folhaaltusuparcod, 0)) STORED;
ALTER TABLE folha ADD CONSTRAINT folha_folhaaltusuparcod_chave_fkey
    FOREIGN KEY (folhaaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS folha_folhaaltusuparcod_chave_idx ON folha (folhaaltusuparcod_chave);
ALTER TABLE pro ADD COLUMN procadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(procadusuparcod, 0)) STORED;
ALTER TABLE pro ADD CONSTRAINT pro_procadusuparcod_chave_fkey
    FOREIGN KEY (procadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pro_procadusuparcod_chave_idx ON pro (procadusuparcod_chave);
ALTER TABLE pro ADD COLUMN proaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(proaltusuparcod, 0)) STORED;
ALTER TABLE pro ADD CONSTRAINT pro_proaltusuparcod_chave_fkey
    FOREIGN KEY (proaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pro_proaltusuparcod_chave_idx ON pro (proaltusuparcod_chave);
ALTER TABLE proconvert ADD COLUMN proconvertcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(proconvertcadusuparcod, 0)) STORED;
ALTER TABLE proconvert ADD CONSTRAINT proconvert_proconvertcadusuparcod_chave_fkey
    FOREIGN KEY (proconvertcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS proconvert_proconvertcadusuparcod_chave_idx
    ON proconvert (proconvertcadusuparcod_chave);
ALTER TABLE proconvert ADD COLUMN proconvertaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(proconvertaltusuparcod, 0)) STORED;
ALTER TABLE proconvert ADD CONSTRAINT proconvert_proconvertaltusuparcod_chave_fkey
    FOREIGN KEY (proconvertaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS proconvert_proconvertaltusuparcod_chave_idx
    ON proconvert (proconvertaltusuparcod_chave);
ALTER TABLE proserv ADD COLUMN proservcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(proservcadusuparcod, 0)) STORED;
ALTER TABLE proserv ADD CONSTRAINT proserv_proservcadusuparcod_chave_fkey
    FOREIGN KEY (proservcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS proserv_proservcadusuparcod_chave_idx
    ON proserv (proservcadusuparcod_chave);
ALTER TABLE proserv ADD COLUMN proservaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(proservaltusuparcod, 0)) STORED;
ALTER TABLE proserv ADD CONSTRAINT proserv_proservaltusuparcod_chave_fkey
    FOREIGN KEY (proservaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS proserv_proservaltusuparcod_chave_idx
    ON proserv (proservaltusuparcod_chave);
ALTER TABLE descqtde ADD COLUMN dqcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(dqcadusuparcod, 0)) STORED;
ALTER TABLE descqtde ADD CONSTRAINT descqtde_dqcadusuparcod_chave_fkey
    FOREIGN KEY (dqcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS descqtde_dqcadusuparcod_chave_idx ON descqtde (dqcadusuparcod_chave);
ALTER TABLE descqtde ADD COLUMN dqaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(dqaltusuparcod, 0)) STORED;
ALTER TABLE descqtde ADD CONSTRAINT descqtde_dqaltusuparcod_chave_fkey
    FOREIGN KEY (dqaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS descqtde_dqaltusuparcod_chave_idx ON descqtde (dqaltusuparcod_chave);
ALTER TABLE promo ADD COLUMN promo_funparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(promo_funparcod, 0)) STORED;
ALTER TABLE promo ADD CONSTRAINT promo_promo_funparcod_chave_fkey
    FOREIGN KEY (promo_funparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS promo_promo_funparcod_chave_idx ON promo (promo_funparcod_chave);
ALTER TABLE preco ADD COLUMN precocadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(precocadusuparcod, 0)) STORED;
ALTER TABLE preco ADD CONSTRAINT preco_precocadusuparcod_chave_fkey
    FOREIGN KEY (precocadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS preco_precocadusuparcod_chave_idx ON preco (precocadusuparcod_chave);
ALTER TABLE preco ADD COLUMN precoaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(precoaltusuparcod, 0)) STORED;
ALTER TABLE preco ADD CONSTRAINT preco_precoaltusuparcod_chave_fkey
    FOREIGN KEY (precoaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS preco_precoaltusuparcod_chave_idx ON preco (precoaltusuparcod_chave);
ALTER TABLE pv ADD COLUMN pvcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pvcadusuparcod, 0)) STORED;
ALTER TABLE pv ADD CONSTRAINT pv_pvcadusuparcod_chave_fkey
    FOREIGN KEY (pvcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pv_pvcadusuparcod_chave_idx ON pv (pvcadusuparcod_chave);
ALTER TABLE pv ADD COLUMN pvaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pvaltusuparcod, 0)) STORED;
ALTER TABLE pv ADD CONSTRAINT pv_pvaltusuparcod_chave_fkey
    FOREIGN KEY (pvaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pv_pvaltusuparcod_chave_idx ON pv (pvaltusuparcod_chave);
ALTER TABLE pv ADD COLUMN pvusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pvusuparcod, 0)) STORED;
ALTER TABLE pv ADD CONSTRAINT pv_pvusuparcod_chave_fkey
    FOREIGN KEY (pvusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pv_pvusuparcod_chave_idx ON pv (pvusuparcod_chave);
ALTER TABLE pvi ADD COLUMN pvicadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pvicadusuparcod, 0)) STORED;
ALTER TABLE pvi ADD CONSTRAINT pvi_pvicadusuparcod_chave_fkey
    FOREIGN KEY (pvicadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pvi_pvicadusuparcod_chave_idx ON pvi (pvicadusuparcod_chave);
ALTER TABLE pvi ADD COLUMN pvialtusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pvialtusuparcod, 0)) STORED;
ALTER TABLE pvi ADD CONSTRAINT pvi_pvialtusuparcod_chave_fkey
    FOREIGN KEY (pvialtusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pvi_pvialtusuparcod_chave_idx ON pvi (pvialtusuparcod_chave);
-- The basket order's lines keep who entered and changed them, as the order lines do.
ALTER TABLE pvicb ADD COLUMN pvicadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pvicadusuparcod, 0)) STORED;
ALTER TABLE pvicb ADD CONSTRAINT pvicb_pvicadusuparcod_chave_fkey
    FOREIGN KEY (pvicadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pvicb_pvicadusuparcod_chave_idx ON pvicb (pvicadusuparcod_chave);
ALTER TABLE pvicb ADD COLUMN pvialtusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pvialtusuparcod, 0)) STORED;
ALTER TABLE pvicb ADD CONSTRAINT pvicb_pvialtusuparcod_chave_fkey
    FOREIGN KEY (pvialtusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pvicb_pvialtusuparcod_chave_idx ON pvicb (pvialtusuparcod_chave);
ALTER TABLE pvi ADD COLUMN pvifunparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pvifunparcod, 0)) STORED;
ALTER TABLE pvi ADD CONSTRAINT pvi_pvifunparcod_chave_fkey
    FOREIGN KEY (pvifunparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pvi_pvifunparcod_chave_idx ON pvi (pvifunparcod_chave);
ALTER TABLE pvix ADD COLUMN pvixusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pvixusuparcod, 0)) STORED;
ALTER TABLE pvix ADD CONSTRAINT pvix_pvixusuparcod_chave_fkey
    FOREIGN KEY (pvixusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pvix_pvixusuparcod_chave_idx ON pvix (pvixusuparcod_chave);
ALTER TABLE descpv ADD COLUMN descpvcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(descpvcadusuparcod, 0)) STORED;
ALTER TABLE descpv ADD CONSTRAINT descpv_descpvcadusuparcod_chave_fkey
    FOREIGN KEY (descpvcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS descpv_descpvcadusuparcod_chave_idx ON descpv (descpvcadusuparcod_chave);
ALTER TABLE descontopv ADD COLUMN descpvcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(descpvcadusuparcod, 0)) STORED;
ALTER TABLE descontopv ADD CONSTRAINT descontopv_descpvcadusuparcod_chave_fkey
    FOREIGN KEY (descpvcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS descontopv_descpvcadusuparcod_chave_idx
    ON descontopv (descpvcadusuparcod_chave);
ALTER TABLE descontopv ADD COLUMN descpvaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(descpvaltusuparcod, 0)) STORED;
ALTER TABLE descontopv ADD CONSTRAINT descontopv_descpvaltusuparcod_chave_fkey
    FOREIGN KEY (descpvaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS descontopv_descpvaltusuparcod_chave_idx
    ON descontopv (descpvaltusuparcod_chave);
ALTER TABLE nf ADD COLUMN nfefetusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(nfefetusuparcod, 0)) STORED;
ALTER TABLE nf ADD CONSTRAINT nf_nfefetusuparcod_chave_fkey
    FOREIGN KEY (nfefetusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS nf_nfefetusuparcod_chave_idx ON nf (nfefetusuparcod_chave);
ALTER TABLE serv ADD COLUMN servefetusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(servefetusuparcod, 0)) STORED;
ALTER TABLE serv ADD CONSTRAINT serv_servefetusuparcod_chave_fkey
    FOREIGN KEY (servefetusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS serv_servefetusuparcod_chave_idx ON serv (servefetusuparcod_chave);
ALTER TABLE cte ADD COLUMN cteefetusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cteefetusuparcod, 0)) STORED;
ALTER TABLE cte ADD CONSTRAINT cte_cteefetusuparcod_chave_fkey
    FOREIGN KEY (cteefetusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cte_cteefetusuparcod_chave_idx ON cte (cteefetusuparcod_chave);
ALTER TABLE doc ADD COLUMN docfunparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(docfunparcod, 0)) STORED;
ALTER TABLE doc ADD CONSTRAINT doc_docfunparcod_chave_fkey
    FOREIGN KEY (docfunparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS doc_docfunparcod_chave_idx ON doc (docfunparcod_chave);
ALTER TABLE doc ADD COLUMN docefetusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(docefetusuparcod, 0)) STORED;
ALTER TABLE doc ADD CONSTRAINT doc_docefetusuparcod_chave_fkey
    FOREIGN KEY (docefetusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS doc_docefetusuparcod_chave_idx ON doc (docefetusuparcod_chave);
ALTER TABLE doc ADD COLUMN docdonousuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(docdonousuparcod, 0)) STORED;
ALTER TABLE doc ADD CONSTRAINT doc_docdonousuparcod_chave_fkey
    FOREIGN KEY (docdonousuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS doc_docdonousuparcod_chave_idx ON doc (docdonousuparcod_chave);
ALTER TABLE doc ADD COLUMN docantecipusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(docantecipusuparcod, 0)) STORED;
ALTER TABLE doc ADD CONSTRAINT doc_docantecipusuparcod_chave_fkey
    FOREIGN KEY (docantecipusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS doc_docantecipusuparcod_chave_idx ON doc (docantecipusuparcod_chave);
ALTER TABLE cxmv ADD COLUMN cxmvfunparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cxmvfunparcod, 0)) STORED;
ALTER TABLE cxmv ADD CONSTRAINT cxmv_cxmvfunparcod_chave_fkey
    FOREIGN KEY (cxmvfunparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cxmv_cxmvfunparcod_chave_idx ON cxmv (cxmvfunparcod_chave);
ALTER TABLE cxmv ADD COLUMN cxmvcheckusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cxmvcheckusuparcod, 0)) STORED;
ALTER TABLE cxmv ADD CONSTRAINT cxmv_cxmvcheckusuparcod_chave_fkey
    FOREIGN KEY (cxmvcheckusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cxmv_cxmvcheckusuparcod_chave_idx ON cxmv (cxmvcheckusuparcod_chave);
ALTER TABLE estmv ADD COLUMN estmvcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(estmvcadusuparcod, 0)) STORED;
ALTER TABLE estmv ADD CONSTRAINT estmv_estmvcadusuparcod_chave_fkey
    FOREIGN KEY (estmvcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS estmv_estmvcadusuparcod_chave_idx ON estmv (estmvcadusuparcod_chave);
ALTER TABLE estlotemv ADD COLUMN estlotemvcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(estlotemvcadusuparcod, 0)) STORED;
ALTER TABLE estlotemv ADD CONSTRAINT estlotemv_estlotemvcadusuparcod_chave_fkey
    FOREIGN KEY (estlotemvcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS estlotemv_estlotemvcadusuparcod_chave_idx
    ON estlotemv (estlotemvcadusuparcod_chave);
ALTER TABLE estpendmv ADD COLUMN estpendmvcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(estpendmvcadusuparcod, 0)) STORED;
ALTER TABLE estpendmv ADD CONSTRAINT estpendmv_estpendmvcadusuparcod_chave_fkey
    FOREIGN KEY (estpendmvcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS estpendmv_estpendmvcadusuparcod_chave_idx ON estpendmv (estpendmvcadusuparcod_chave);
ALTER TABLE estreprocessomv ADD COLUMN estreprocessomvcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(estreprocessomvcadusuparcod, 0)) STORED;
ALTER TABLE estreprocessomv ADD CONSTRAINT estreprocessomv_estreprocessomvcadusuparcod_chave_fkey
    FOREIGN KEY (estreprocessomvcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS estreprocessomv_estreprocessomvcadusuparcod_chave_idx ON estreprocessomv (estreprocessomvcadusuparcod_chave);
ALTER TABLE nf ADD COLUMN nfcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(nfcadusuparcod, 0)) STORED;
ALTER TABLE nf ADD CONSTRAINT nf_nfcadusuparcod_chave_fkey
    FOREIGN KEY (nfcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS nf_nfcadusuparcod_chave_idx ON nf (nfcadusuparcod_chave);
ALTER TABLE nf ADD COLUMN nfaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(nfaltusuparcod, 0)) STORED;
ALTER TABLE nf ADD CONSTRAINT nf_nfaltusuparcod_chave_fkey
    FOREIGN KEY (nfaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS nf_nfaltusuparcod_chave_idx ON nf (nfaltusuparcod_chave);
ALTER TABLE nfe ADD COLUMN nfecadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(nfecadusuparcod, 0)) STORED;
ALTER TABLE nfe ADD CONSTRAINT nfe_nfecadusuparcod_chave_fkey
    FOREIGN KEY (nfecadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS nfe_nfecadusuparcod_chave_idx ON nfe (nfecadusuparcod_chave);
ALTER TABLE nfe ADD COLUMN nfealtusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(nfealtusuparcod, 0)) STORED;
ALTER TABLE nfe ADD CONSTRAINT nfe_nfealtusuparcod_chave_fkey
    FOREIGN KEY (nfealtusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS nfe_nfealtusuparcod_chave_idx ON nfe (nfealtusuparcod_chave);
ALTER TABLE nfi ADD COLUMN nficadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(nficadusuparcod, 0)) STORED;
ALTER TABLE nfi ADD CONSTRAINT nfi_nficadusuparcod_chave_fkey
    FOREIGN KEY (nficadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS nfi_nficadusuparcod_chave_idx ON nfi (nficadusuparcod_chave);
ALTER TABLE nfi ADD COLUMN nfialtusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(nfialtusuparcod, 0)) STORED;
ALTER TABLE nfi ADD CONSTRAINT nfi_nfialtusuparcod_chave_fkey
    FOREIGN KEY (nfialtusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS nfi_nfialtusuparcod_chave_idx ON nfi (nfialtusuparcod_chave);
ALTER TABLE nfilote ADD COLUMN nfilotecadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(nfilotecadusuparcod, 0)) STORED;
ALTER TABLE nfilote ADD CONSTRAINT nfilote_nfilotecadusuparcod_chave_fkey
    FOREIGN KEY (nfilotecadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS nfilote_nfilotecadusuparcod_chave_idx ON nfilote (nfilotecadusuparcod_chave);
ALTER TABLE nfilote ADD COLUMN nfilotealtusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(nfilotealtusuparcod, 0)) STORED;
ALTER TABLE nfilote ADD CONSTRAINT nfilote_nfilotealtusuparcod_chave_fkey
    FOREIGN KEY (nfilotealtusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS nfilote_nfilotealtusuparcod_chave_idx ON nfilote (nfilotealtusuparcod_chave);
ALTER TABLE estlotependmv ADD COLUMN estlotependmvcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(estlotependmvcadusuparcod, 0)) STORED;
ALTER TABLE estlotependmv ADD CONSTRAINT estlotependmv_estlotependmvcadusuparcod_chave_fkey
    FOREIGN KEY (estlotependmvcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS estlotependmv_estlotependmvcadusuparcod_chave_idx ON estlotependmv (estlotependmvcadusuparcod_chave);

-- The same for the finance records' "saved by" stamps: accounts, instalments, document
-- history, client credit and cash closings.
ALTER TABLE cpr ADD COLUMN cprfunparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cprfunparcod, 0)) STORED;
ALTER TABLE cpr ADD CONSTRAINT cpr_cprfunparcod_chave_fkey
    FOREIGN KEY (cprfunparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cpr_cprfunparcod_chave_idx ON cpr (cprfunparcod_chave);
ALTER TABLE cprpg ADD COLUMN cprpgfunparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cprpgfunparcod, 0)) STORED;
ALTER TABLE cprpg ADD CONSTRAINT cprpg_cprpgfunparcod_chave_fkey
    FOREIGN KEY (cprpgfunparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cprpg_cprpgfunparcod_chave_idx ON cprpg (cprpgfunparcod_chave);
ALTER TABLE docs ADD COLUMN docsfunparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(docsfunparcod, 0)) STORED;
ALTER TABLE docs ADD CONSTRAINT docs_docsfunparcod_chave_fkey
    FOREIGN KEY (docsfunparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS docs_docsfunparcod_chave_idx ON docs (docsfunparcod_chave);
ALTER TABLE clicred ADD COLUMN clicredfunparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(clicredfunparcod, 0)) STORED;
ALTER TABLE clicred ADD CONSTRAINT clicred_clicredfunparcod_chave_fkey
    FOREIGN KEY (clicredfunparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS clicred_clicredfunparcod_chave_idx ON clicred (clicredfunparcod_chave);
ALTER TABLE cxf ADD COLUMN cxffunparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cxffunparcod, 0)) STORED;
ALTER TABLE cxf ADD CONSTRAINT cxf_cxffunparcod_chave_fkey
    FOREIGN KEY (cxffunparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cxf_cxffunparcod_chave_idx ON cxf (cxffunparcod_chave);

-- An index on every foreign-key column that no key or index of its table leads: the "in use?"
-- reads and the server's own checks on delete find the using rows without a scan.
CREATE INDEX IF NOT EXISTS car_carempparcod_idx ON car (carempparcod);
CREATE INDEX IF NOT EXISTS car_cartmecod_idx ON car (cartmecod);
CREATE INDEX IF NOT EXISTS cat_catsecpcod_idx ON cat (catsecpcod);
CREATE INDEX IF NOT EXISTS cfop_cfop_devolucao_idx ON cfop (cfop_devolucao);
CREATE INDEX IF NOT EXISTS cli_cli_plano_pagamento_idx ON cli (cli_plano_pagamento);
CREATE INDEX IF NOT EXISTS cli_cliloccod_idx ON cli (cliloccod);
CREATE INDEX IF NOT EXISTS cli_clilpcod_idx ON cli (clilpcod);
CREATE INDEX IF NOT EXISTS cli_climuncodent_idx ON cli (climuncodent);
CREATE INDEX IF NOT EXISTS cli_clircaparcod_idx ON cli (clircaparcod);
CREATE INDEX IF NOT EXISTS clitc_clitctccod_idx ON clitc (clitctccod);
CREATE INDEX IF NOT EXISTS confclipadrao_ccpplpgcod_idx ON confclipadrao (ccpplpgcod);
CREATE INDEX IF NOT EXISTS confclipadraolp_ccplplpcod_idx ON confclipadraolp (ccplplpcod);
CREATE INDEX IF NOT EXISTS conta_conta_gc_id_idx ON conta (conta_gc_id);
CREATE INDEX IF NOT EXISTS cx_cxempparcod_idx ON cx (cxempparcod);
CREATE INDEX IF NOT EXISTS cxmv_cxmvtmecod_idx ON cxmv (cxmvtmecod);
CREATE INDEX IF NOT EXISTS forn_forn_distri_cod_idx ON forn (forn_distri_cod);
CREATE INDEX IF NOT EXISTS forn_fortforcod_idx ON forn (fortforcod);
CREATE INDEX IF NOT EXISTS fpe_fpeforparcod_idx ON fpe (fpeforparcod);
CREATE INDEX IF NOT EXISTS fpe_fpeprocod_idx ON fpe (fpeprocod);
CREATE INDEX IF NOT EXISTS fun_funcxcod_idx ON fun (funcxcod);
CREATE INDEX IF NOT EXISTS fun_funfunccod_idx ON fun (funfunccod);
CREATE INDEX IF NOT EXISTS fun_funsecedepecod_funsececod_idx ON fun (funsecedepecod, funsececod);
CREATE INDEX IF NOT EXISTS func_funccbocod_idx ON func (funccbocod);
CREATE INDEX IF NOT EXISTS gce_gcecatcod_idx ON gce (gcecatcod);
CREATE INDEX IF NOT EXISTS gce_gcefunparcod_idx ON gce (gcefunparcod);
CREATE INDEX IF NOT EXISTS gt_gtcfopcod_idx ON gt (gtcfopcod);
CREATE INDEX IF NOT EXISTS gt_gtncontribcfopcod_idx ON gt (gtncontribcfopcod);
CREATE INDEX IF NOT EXISTS gt_gtecfcfopcod_idx ON gt (gtecfcfopcod);
CREATE INDEX IF NOT EXISTS gtentr_gtentr_cfopcod_idx ON gtentr (gtentr_cfopcod);
CREATE INDEX IF NOT EXISTS inventario_inv_empparcod_idx ON inventario (inv_empparcod);
CREATE INDEX IF NOT EXISTS loc_loclpcod_idx ON loc (loclpcod);
CREATE INDEX IF NOT EXISTS loc_locmuncod_idx ON loc (locmuncod);
CREATE INDEX IF NOT EXISTS loc_locpraccod_idx ON loc (locpraccod);
CREATE INDEX IF NOT EXISTS lpclp_lpclpclpcod_idx ON lpclp (lpclpclpcod);
CREATE INDEX IF NOT EXISTS menu_menugrupo_idx ON menu (menugrupo);
CREATE INDEX IF NOT EXISTS menurel_menurelatoriocod_idx ON menurel (menurelatoriocod);
CREATE INDEX IF NOT EXISTS mun_munufsigla_idx ON mun (munufsigla);
CREATE INDEX IF NOT EXISTS nf_nfmotivdevolnfcod_idx ON nf (nfmotivdevolnfcod);
CREATE INDEX IF NOT EXISTS nf_nfopnfcod_idx ON nf (nfopnfcod);
CREATE INDEX IF NOT EXISTS nf_nfrcaparcod_idx ON nf (nfrcaparcod);
CREATE INDEX IF NOT EXISTS nfod_nfodopnfcod_idx ON nfod (nfodopnfcod);
CREATE INDEX IF NOT EXISTS opnf_opnf_conta_id_idx ON opnf (opnf_conta_id);
CREATE INDEX IF NOT EXISTS opnf_opnfcfopcode_idx ON opnf (opnfcfopcode);
CREATE INDEX IF NOT EXISTS opnf_opnfcfopcodi_idx ON opnf (opnfcfopcodi);
CREATE INDEX IF NOT EXISTS opnf_opnfcfopcodincontricms_idx ON opnf (opnfcfopcodincontricms);
CREATE INDEX IF NOT EXISTS opnf_opnfgtcode_idx ON opnf (opnfgtcode);
CREATE INDEX IF NOT EXISTS opnf_opnfgtcodi_idx ON opnf (opnfgtcodi);
CREATE INDEX IF NOT EXISTS pais_paiscontcod_idx ON pais (paiscontcod);
CREATE INDEX IF NOT EXISTS par_parpaiscod_idx ON par (parpaiscod);
CREATE INDEX IF NOT EXISTS pdv_pdvlojacod_idx ON pdv.pdv (pdvlojacod);
CREATE INDEX IF NOT EXISTS pro_promarcascod_idx ON pro (promarcascod);
CREATE INDEX IF NOT EXISTS pv_pvopnfcod_idx ON pv (pvopnfcod);
CREATE INDEX IF NOT EXISTS pv_pvplpgcod_idx ON pv (pvplpgcod);
CREATE INDEX IF NOT EXISTS pv_pvtmecod_idx ON pv (pvtmecod);
CREATE INDEX IF NOT EXISTS pvi_pviprocod_idx ON pvi (pviprocod);
CREATE INDEX IF NOT EXISTS pvi_pviuvecod_idx ON pvi (pviuvecod);
CREATE INDEX IF NOT EXISTS secp_secpdeppcod_idx ON secp (secpdeppcod);
CREATE INDEX IF NOT EXISTS uf_ufpaiscod_idx ON uf (ufpaiscod);
CREATE INDEX IF NOT EXISTS uf_uftufregcod_idx ON uf (uftufregcod);
CREATE INDEX IF NOT EXISTS usuemp_usuempempparcod_idx ON usuemp (usuempempparcod);
CREATE INDEX IF NOT EXISTS uve_base_uveprocod_idx ON uve_base (uveprocod);

CREATE INDEX IF NOT EXISTS cte_cteempparcod_idx ON cte (cteempparcod);
CREATE INDEX IF NOT EXISTS estlotemv_estlotemvprocod_idx ON estlotemv (estlotemvprocod);
CREATE INDEX IF NOT EXISTS serv_servempparcod_idx ON serv (servempparcod);
ALTER TABLE serv ADD CONSTRAINT serv_servtccod_fkey FOREIGN KEY (servtccod) REFERENCES tc (tccod);
ALTER TABLE serv ADD CONSTRAINT serv_servveicod_fkey FOREIGN KEY (servveicod) REFERENCES vei (veicod);
ALTER TABLE serv ADD CONSTRAINT serv_serv_cc_id_fkey
    FOREIGN KEY (serv_cc_id) REFERENCES centro_custo (cc_id);
ALTER TABLE serv ADD CONSTRAINT serv_serv_conta_id_fkey
    FOREIGN KEY (serv_conta_id) REFERENCES conta (conta_id);
ALTER TABLE servplpg ADD CONSTRAINT servplpg_servplpgtccod_fkey
    FOREIGN KEY (servplpgtccod) REFERENCES tc (tccod);
CREATE INDEX IF NOT EXISTS tribpro_tribproregtribcod_idx ON tribpro (tribproregtribcod);

-- Invoices -> the loading they went on (and the original one), the vehicle and the freight
-- retention row (NULL for none).
ALTER TABLE nf ADD CONSTRAINT nf_car_fkey
    FOREIGN KEY (nfcarcod, nfempparcod) REFERENCES car (carcod, carempparcod);
ALTER TABLE nf ADD CONSTRAINT nf_carorig_fkey
    FOREIGN KEY (nfcarcodorig, nfempparcod) REFERENCES car (carcod, carempparcod);
-- Orders -> the loading they are on and the one they left (NULL for none).
ALTER TABLE pv ADD CONSTRAINT pv_car_fkey
    FOREIGN KEY (pvcarcod, pvempparcod) REFERENCES car (carcod, carempparcod);
ALTER TABLE pv ADD CONSTRAINT pv_carorig_fkey
    FOREIGN KEY (pvcarcodorig, pvempparcod) REFERENCES car (carcod, carempparcod);
ALTER TABLE nf ADD CONSTRAINT nf_nfveicod_fkey FOREIGN KEY (nfveicod) REFERENCES vei (veicod);
ALTER TABLE nf ADD CONSTRAINT nf_nf_freteret_cod_fkey
    FOREIGN KEY (nf_freteret_cod) REFERENCES freteret (freteretcod);

-- Price books of the clients per company.
ALTER TABLE clilp ADD CONSTRAINT clilp_clilplpcod_fkey FOREIGN KEY (clilplpcod) REFERENCES lp (lpcod);
-- Companies -> tax benefits; representatives -> price books (a book in use is not deleted).
ALTER TABLE emp ADD CONSTRAINT emp_empbenefcod_fkey
    FOREIGN KEY (empbenefcod) REFERENCES benef (benefcod);
CREATE INDEX emp_empbenefcod_idx ON emp (empbenefcod);
ALTER TABLE rca ADD CONSTRAINT rca_rcalpcod_fkey FOREIGN KEY (rcalpcod) REFERENCES lp (lpcod);
-- The fiscal operation a client's invoices take.
ALTER TABLE cli ADD CONSTRAINT cli_cliopnfcod_fkey FOREIGN KEY (cliopnfcod) REFERENCES opnf (opnfcod);
CREATE INDEX IF NOT EXISTS cli_cliopnfcod_idx ON cli (cliopnfcod);
-- The tax benefit a client is given.
ALTER TABLE cli ADD CONSTRAINT cli_clibenefcod_fkey FOREIGN KEY (clibenefcod) REFERENCES benef (benefcod);
CREATE INDEX cli_clibenefcod_idx ON cli (clibenefcod);
-- The product benefit a client is given (the item rules' product links).
ALTER TABLE cli ADD CONSTRAINT cli_clibeneficio_fkey
    FOREIGN KEY (clibeneficio) REFERENCES beneficios (ben_id);
CREATE INDEX cli_clibeneficio_idx ON cli (clibeneficio);

-- The supplier's collection type, freight zone, account, cost centre and bank.
ALTER TABLE forn ADD CONSTRAINT forn_fortccod_fkey FOREIGN KEY (fortccod) REFERENCES tc (tccod);
ALTER TABLE forn ADD CONSTRAINT forn_fornzonacod_fkey
    FOREIGN KEY (fornzonacod) REFERENCES zona (zonacod);
ALTER TABLE forn ADD CONSTRAINT forn_forconta_id_fkey
    FOREIGN KEY (forconta_id) REFERENCES conta (conta_id);
ALTER TABLE forn ADD CONSTRAINT forn_forcc_id_fkey
    FOREIGN KEY (forcc_id) REFERENCES centro_custo (cc_id);
ALTER TABLE forn ADD CONSTRAINT forn_forbancod_fkey FOREIGN KEY (forbancod) REFERENCES ban (bancod);
CREATE INDEX IF NOT EXISTS forn_fortccod_idx ON forn (fortccod);
CREATE INDEX IF NOT EXISTS forn_fornzonacod_idx ON forn (fornzonacod);
CREATE INDEX IF NOT EXISTS forn_forconta_id_idx ON forn (forconta_id);
CREATE INDEX IF NOT EXISTS forn_forcc_id_idx ON forn (forcc_id);
CREATE INDEX IF NOT EXISTS forn_forbancod_idx ON forn (forbancod);
ALTER TABLE fpt ADD CONSTRAINT fpt_fptgtentrcod_fkey
    FOREIGN KEY (fptgtentrcod) REFERENCES gtentr (gtentrcod);

-- The finance registers' references to the managerial chart and the cost centres.
ALTER TABLE grupo_conta ADD CONSTRAINT grupo_conta_gc_gp_id_fkey
    FOREIGN KEY (gc_gp_id) REFERENCES grupo_princ (gp_id);
ALTER TABLE tbon ADD CONSTRAINT tbon_tbon_conta_id_fkey
    FOREIGN KEY (tbon_conta_id) REFERENCES conta (conta_id);
ALTER TABLE rateio_conta ADD CONSTRAINT rateio_conta_rc_cc_id_fkey
    FOREIGN KEY (rc_cc_id) REFERENCES centro_custo (cc_id);
ALTER TABLE tbe ADD CONSTRAINT tbe_tbebolcod_fkey
    FOREIGN KEY (tbebolcod) REFERENCES boleto (bolcod);

-- A document's payment batch; the user stamps of a document's custody, deposit, returned cheque
-- and protest and of a payment batch, each on a generated copy (0 for nobody).
ALTER TABLE doc ADD CONSTRAINT doc_doc_pagdoc_id_fkey
    FOREIGN KEY (doc_pagdoc_id) REFERENCES pagdoc (pagdoc_id);
CREATE INDEX IF NOT EXISTS doc_doc_pagdoc_id_idx ON doc (doc_pagdoc_id);
ALTER TABLE doc ADD COLUMN doccustodusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(doccustodusuparcod, 0)) STORED;
ALTER TABLE doc ADD CONSTRAINT doc_doccustodusuparcod_chave_fkey
    FOREIGN KEY (doccustodusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS doc_doccustodusuparcod_chave_idx ON doc (doccustodusuparcod_chave);
ALTER TABLE doc ADD COLUMN docdepositusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(docdepositusuparcod, 0)) STORED;
ALTER TABLE doc ADD CONSTRAINT doc_docdepositusuparcod_chave_fkey
    FOREIGN KEY (docdepositusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS doc_docdepositusuparcod_chave_idx ON doc (docdepositusuparcod_chave);
ALTER TABLE doc ADD COLUMN doccheqdevusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(doccheqdevusuparcod, 0)) STORED;
ALTER TABLE doc ADD CONSTRAINT doc_doccheqdevusuparcod_chave_fkey
    FOREIGN KEY (doccheqdevusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS doc_doccheqdevusuparcod_chave_idx ON doc (doccheqdevusuparcod_chave);
ALTER TABLE doc ADD COLUMN docprotestousuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(docprotestousuparcod, 0)) STORED;
ALTER TABLE doc ADD CONSTRAINT doc_docprotestousuparcod_chave_fkey
    FOREIGN KEY (docprotestousuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS doc_docprotestousuparcod_chave_idx ON doc (docprotestousuparcod_chave);
ALTER TABLE pagdoc ADD COLUMN pagdoc_usuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(pagdoc_usuparcod, 0)) STORED;
ALTER TABLE pagdoc ADD CONSTRAINT pagdoc_pagdoc_usuparcod_chave_fkey
    FOREIGN KEY (pagdoc_usuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS pagdoc_pagdoc_usuparcod_chave_idx ON pagdoc (pagdoc_usuparcod_chave);

-- Who inserted and last changed a client's price book and special plans: the session's user,
-- 0 before a login, so the key is on a generated copy that is NULL for 0.
ALTER TABLE clilp ADD COLUMN clilpcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(clilpcadusuparcod, 0)) STORED;
ALTER TABLE clilp ADD CONSTRAINT clilp_clilpcadusuparcod_chave_fkey
    FOREIGN KEY (clilpcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS clilp_clilpcadusuparcod_chave_idx ON clilp (clilpcadusuparcod_chave);
ALTER TABLE clilp ADD COLUMN clilpaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(clilpaltusuparcod, 0)) STORED;
ALTER TABLE clilp ADD CONSTRAINT clilp_clilpaltusuparcod_chave_fkey
    FOREIGN KEY (clilpaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS clilp_clilpaltusuparcod_chave_idx ON clilp (clilpaltusuparcod_chave);
ALTER TABLE cliplpg ADD COLUMN cliplpgcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cliplpgcadusuparcod, 0)) STORED;
ALTER TABLE cliplpg ADD CONSTRAINT cliplpg_cliplpgcadusuparcod_chave_fkey
    FOREIGN KEY (cliplpgcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cliplpg_cliplpgcadusuparcod_chave_idx
    ON cliplpg (cliplpgcadusuparcod_chave);
ALTER TABLE cliplpg ADD COLUMN cliplpgaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(cliplpgaltusuparcod, 0)) STORED;
ALTER TABLE cliplpg ADD CONSTRAINT cliplpg_cliplpgaltusuparcod_chave_fkey
    FOREIGN KEY (cliplpgaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS cliplpg_cliplpgaltusuparcod_chave_idx
    ON cliplpg (cliplpgaltusuparcod_chave);

-- Who created and last changed a loading: the session's user, 0 before a login.
ALTER TABLE car ADD COLUMN carcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(carcadusuparcod, 0)) STORED;
ALTER TABLE car ADD CONSTRAINT car_carcadusuparcod_chave_fkey
    FOREIGN KEY (carcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS car_carcadusuparcod_chave_idx ON car (carcadusuparcod_chave);
ALTER TABLE car ADD COLUMN caraltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(caraltusuparcod, 0)) STORED;
ALTER TABLE car ADD CONSTRAINT car_caraltusuparcod_chave_fkey
    FOREIGN KEY (caraltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS car_caraltusuparcod_chave_idx ON car (caraltusuparcod_chave);

-- The purchase order a transfer invoice answers (NULL: none).
ALTER TABLE nf ADD CONSTRAINT nf_nfpccod_fkey FOREIGN KEY (nfpccod) REFERENCES pc (pccod);

-- Basket proposals -> collection types (finance registers load after them).
ALTER TABLE cbprop ADD CONSTRAINT cbprop_cbproptccod_fkey
    FOREIGN KEY (cbproptccod) REFERENCES tc (tccod);

-- A document's settlement movement (NULL: none), checked at commit: the effectivation writes the
-- document before the movement that names it back. A collection type's bank-slip setting; the
-- category of a supplier's representative; the product of a supplier's entry tax group (the row
-- goes with the product); an order's instalment collection type.
ALTER TABLE doc ADD CONSTRAINT doc_doccxmvcod_fkey
    FOREIGN KEY (doccxmvcod) REFERENCES cxmv (cxmvcod) DEFERRABLE INITIALLY DEFERRED;
ALTER TABLE tc ADD CONSTRAINT tc_tc_boleto_id_fkey FOREIGN KEY (tc_boleto_id) REFERENCES boleto (bolcod);
CREATE INDEX IF NOT EXISTS tc_tc_boleto_id_idx ON tc (tc_boleto_id);
ALTER TABLE fcr ADD CONSTRAINT fcr_fcrcatcod_fkey FOREIGN KEY (fcrcatcod) REFERENCES cat (catcod);
ALTER TABLE fpt ADD CONSTRAINT fpt_fptprocod_fkey
    FOREIGN KEY (fptprocod) REFERENCES pro (procod) ON DELETE CASCADE;
ALTER TABLE pvplpg ADD CONSTRAINT pvplpg_pvplpgtccod_fkey
    FOREIGN KEY (pvplpgtccod) REFERENCES tc (tccod);
CREATE INDEX IF NOT EXISTS pvplpg_pvplpgtccod_idx ON pvplpg (pvplpgtccod);

-- Every table with column pairs gets its pair trigger written out for its pairs (the rules of
-- f_colunas_gemeas, compiled: 04_products.sql).
SELECT f_colunas_gemeas_compilar(tabela) FROM (SELECT DISTINCT tabela FROM colunas_gemeas) t;

-- Cash -> chart of accounts and collection types: every code of the account configuration
-- (confconta), each with its index.
DO $$
DECLARE
    c text;
    alvo text;
BEGIN
    FOREACH c IN ARRAY ARRAY['confcontafolhacontacod', 'confcontavalecontacod',
        'confcontaestornocheqdev', 'confcontaanteciptittaxa', 'cfcfolhasalariocontacod',
        'cfcfolhasalariofamcontacod', 'cfcfolhagratificacaocontacod', 'cfcfolhaquinqueniocontacod',
        'cfcfolhainsalubridadecontacod', 'cfcfolhainssempregadorcontacod',
        'cfcfolhavtempregadorcontacod', 'cfcfolhavrempregadorcontacod',
        'cfcfolhavaempregadorcontacod', 'cfcfolhafgtscontacod', 'confcontadifcxcontrcontacod',
        'confcontatransfcxcontacod', 'confcontaboliof', 'confcontaboljuros', 'confcontaboltaxa',
        'confcontataxacartao', 'cfcfolhainssfuncionariocontacod', 'confconta_tc_sobra',
        'confconta_tc_falta', 'cfcfolhatccod']
    LOOP
        alvo := CASE WHEN c IN ('confconta_tc_sobra', 'confconta_tc_falta', 'cfcfolhatccod')
                     THEN 'tc (tccod)' ELSE 'conta (conta_id)' END;
        EXECUTE format('ALTER TABLE confconta ADD CONSTRAINT %I FOREIGN KEY (%I) REFERENCES %s',
                       'confconta_' || c || '_fkey', c, alvo);
        EXECUTE format('CREATE INDEX IF NOT EXISTS %I ON confconta (%I)',
                       'confconta_' || c || '_idx', c);
    END LOOP;
END $$;

-- Bordereaux of documents: the recipient, the two user stamps (0 before a login) and the
-- document's bordereau (0 or NULL for none), each NULL-for-0 copy keyed.
ALTER TABLE bordero ADD CONSTRAINT bordero_bordrespparcod_fkey
    FOREIGN KEY (bordrespparcod) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS bordero_bordrespparcod_idx ON bordero (bordrespparcod);
ALTER TABLE bordero ADD COLUMN bordcadusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(bordcadusuparcod, 0)) STORED;
ALTER TABLE bordero ADD CONSTRAINT bordero_bordcadusuparcod_chave_fkey
    FOREIGN KEY (bordcadusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS bordero_bordcadusuparcod_chave_idx ON bordero (bordcadusuparcod_chave);
ALTER TABLE bordero ADD COLUMN bordaltusuparcod_chave integer
    GENERATED ALWAYS AS (NULLIF(bordaltusuparcod, 0)) STORED;
ALTER TABLE bordero ADD CONSTRAINT bordero_bordaltusuparcod_chave_fkey
    FOREIGN KEY (bordaltusuparcod_chave) REFERENCES par (parcod);
CREATE INDEX IF NOT EXISTS bordero_bordaltusuparcod_chave_idx ON bordero (bordaltusuparcod_chave);
ALTER TABLE doc ADD COLUMN docbordcod_chave integer
    GENERATED ALWAYS AS (NULLIF(docbordcod, 0)) STORED;
ALTER TABLE doc ADD CONSTRAINT doc_docbordcod_chave_fkey
    FOREIGN KEY (docbordcod_chave) REFERENCES bordero (bordcod);
CREATE INDEX IF NOT EXISTS doc_docbordcod_chave_idx ON doc (docbordcod_chave);

-- Collection type of an entry's expense document.
ALTER TABLE nfod ADD CONSTRAINT nfod_nfodtccod_fkey FOREIGN KEY (nfodtccod) REFERENCES tc (tccod);

-- Freight bills: the invoices they charge and the ICMS situation they carry.
ALTER TABLE nf ADD CONSTRAINT nf_nfconhecfretecod_fkey
    FOREIGN KEY (nfconhecfretecod) REFERENCES cfrete (cfrete_id);
ALTER TABLE cfrete ADD CONSTRAINT cfrete_cfrete_cst_fkey FOREIGN KEY (cfrete_cst) REFERENCES cst (cstcod);
-- The CFOP of an order line's tax snapshot becomes the entry item's CFOP.
ALTER TABLE pci ADD CONSTRAINT pci_pcigtcfopcod_fkey FOREIGN KEY (pcigtcfopcod) REFERENCES cfop (cfopcod);
CREATE INDEX IF NOT EXISTS pci_pcigtcfopcod_idx ON pci (pcigtcfopcod);

-- The sheet-label layout a company prints its labels with: a layout in use cannot be deleted.
ALTER TABLE conf ADD CONSTRAINT conf_conflaycntuetiq_fkey
    FOREIGN KEY (conflaycntuetiq) REFERENCES confgetiq (confgetiqid);
CREATE INDEX IF NOT EXISTS conf_conflaycntuetiq_idx ON conf (conflaycntuetiq);

-- The client's last visit, kept by the customer-service screen; deleting the visit clears it.
ALTER TABLE cli ADD CONSTRAINT cli_cli_id_ult_visita_fkey
    FOREIGN KEY (cli_id_ult_visita) REFERENCES visitas (visitas_cod) ON DELETE SET NULL;
CREATE INDEX IF NOT EXISTS cli_cli_id_ult_visita_idx ON cli (cli_id_ult_visita);

-- Payable titles generated by a payroll, and the salary advances tied to it, name the payroll;
-- a title of no payroll has none (readers still test "> 0").
UPDATE cpr SET cprfolhacod = NULL WHERE cprfolhacod = 0;
ALTER TABLE cpr ADD CONSTRAINT cpr_cprfolhacod_fkey
    FOREIGN KEY (cprfolhacod) REFERENCES folha (folhacod);
CREATE INDEX IF NOT EXISTS cpr_cprfolhacod_idx ON cpr (cprfolhacod);
