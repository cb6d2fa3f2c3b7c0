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
ALTER TABLE lpclp ADD CONSTRAINT lpclp_lpclplpcod_fkey
    FOREIGN KEY (lpclplpcod) REFERENCES lp (lpcod) ON DELETE CASCADE;
ALTER TABLE lpclp ADD CONSTRAINT lpclp_lpclpclpcod_fkey
    FOREIGN KEY (lpclpclpcod) REFERENCES clp (clpcod);
ALTER TABLE estcli ADD CONSTRAINT estcli_estcliparcod_fkey
    FOREIGN KEY (estcliparcod) REFERENCES cli (cliparcod);
ALTER TABLE fpe ADD CONSTRAINT fpe_fpeforparcod_fkey
    FOREIGN KEY (fpeforparcod) REFERENCES par (parcod);
ALTER TABLE menu ADD CONSTRAINT menu_menugrupo_fkey
    FOREIGN KEY (menugrupo) REFERENCES menu (menucod) DEFERRABLE INITIALLY DEFERRED;
ALTER TABLE confclipadrao ADD CONSTRAINT confclipadrao_ccpplpgcod_fkey
    FOREIGN KEY (ccpplpgcod) REFERENCES plpg (plpgcod);
ALTER TABLE pv ADD CONSTRAINT pv_pvplpgcod_fkey FOREIGN KEY (pvplpgcod) REFERENCES plpg (plpgcod);
ALTER TABLE pv ADD CONSTRAINT pv_pvtmecod_fkey FOREIGN KEY (pvtmecod) REFERENCES tme (tmecod);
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
CREATE INDEX IF NOT EXISTS doc_docempparcod_idx ON doc (docempparcod);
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
CREATE INDEX IF NOT EXISTS tribpro_tribproregtribcod_idx ON tribpro (tribproregtribcod);
