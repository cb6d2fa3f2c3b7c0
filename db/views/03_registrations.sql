-- Payment plans under the names the price-book side reads them by. Every plan is of the
-- list-of-days kind (pptipo 1: the condition holds the days of the instalments); its price
-- column is the price-book column of the same number (clp 1 to 10 are seeded as the plans'
-- columns); every plan may be used on purchases.
CREATE VIEW pp AS
SELECT p.plpgcod AS ppcod,
       p.plpgdes AS ppdes,
       1 AS pptipo,
       p.plpgcondicao AS ppparc,
       p.plpgcol AS ppclpcod,
       p.plpgdisp AS ppcom,
       p.plpgdispfv AS ppcomav,
       cast('S' AS varchar(1)) AS ppdispcompra,
       p.plpgnumparc AS ppnumparc,
       p.plpgpzmedio AS pp_pz_medio
FROM plpg p;
