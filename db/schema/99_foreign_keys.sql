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
