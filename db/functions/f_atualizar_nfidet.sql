-- Completes an invoice just written, whichever vocabulary wrote it, so that every reader finds
-- what it reads:
-- - on each item, what one side leaves empty is taken from the other or derived: the
--   packaging's description, unit and multiplier (uve); the sold unit value (goods value /
--   quantity, 4 decimals) and the gross unit value of the older statements (the list unit
--   price, else the sold one); the PIS/COFINS and IPI CSTs from their other column; the
--   guideline values (pauta) and the ST rate from the tax group's copies; the ICMS value
--   (base x rate), the IPI value (goods value x rate) and the PIS and COFINS bases and values
--   (CST 01/02: goods value less the base reduction, x rate; CST 03: quantity x guideline),
--   each in cents (half to the even cent); every other value and rate the NF-e reads that is
--   still empty becomes 0;
-- - the invoice's nfe row, when it has none;
-- - its titles (cpr of the same company, party, number and series) get cprnfcod.
-- Values already written are kept, and an item with nothing to complete is not rewritten (the
-- billing run writes its items complete). Returns the number of items. An unknown invoice
-- refuses.
-- A PIS or COFINS value of an item: CST 01/02 base x rate %, CST 03 quantity x guideline value,
-- other CSTs 0; in cents, half to the even cent.
CREATE OR REPLACE FUNCTION f_nf_valor_piscofins(p_cst text, p_base numeric, p_aliq numeric,
                                                p_qtde numeric, p_pauta numeric)
RETURNS numeric
LANGUAGE sql IMMUTABLE
AS $$
    SELECT CASE WHEN p_cst IN ('01', '02')
                THEN f_arredonda_par(coalesce(p_base, 0) * coalesce(p_aliq, 0) / 100, 2)
                WHEN p_cst = '03' THEN f_arredonda_par(coalesce(p_qtde, 0) * coalesce(p_pauta, 0), 2)
                ELSE 0 END;
$$;

CREATE OR REPLACE FUNCTION f_atualizar_nfidet(p_nfcod integer)
RETURNS integer
LANGUAGE plpgsql
-- the invoice's items read and rewritten by its key: a plan made while nfi was small would scan
-- it whole on every call for the rest of the session (see f_nf_da_chave)
SET enable_seqscan = off
AS $$
DECLARE
    n nf%ROWTYPE;
    itens integer;
BEGIN
    n := f_nf_da_chave(p_nfcod);
    WITH novo AS (
        -- every value the update would write, row by row (b and c: what several of them share)
        SELECT i.nfinfcod, i.nfiseq,
               coalesce(i.nfiuvedes, u.uvedes) AS nfiuvedes,
               coalesce(i.nfiuveun, u.uveun) AS nfiuveun,
               coalesce(i.nfiuvemult, u.uvemult, 1) AS nfiuvemult,
               coalesce(i.nfipuvemult, i.nfiuvemult, u.uvemult, 1) AS nfipuvemult,
               coalesce(i.nfivlunit, b.unitario, 0) AS nfivlunit,
               coalesce(i.nfivltabunit, i.nfivv, i.nfivlunit, b.unitario, 0) AS nfivltabunit,
               coalesce(i.nfivv, i.nfivltabunit, i.nfivlunit, b.unitario, 0) AS nfivv,
               b.cstpiscofins AS nficstpiscofinscod,
               coalesce(i.nficofins_cst, b.cstpiscofins) AS nficofins_cst,
               coalesce(i.nficstipicod, i.nfiipi_cst) AS nficstipicod,
               coalesce(i.nfiipi_cst, i.nficstipicod) AS nfiipi_cst,
               coalesce(i.nfivlpautaicms, i.nfigtpauta, 0) AS nfivlpautaicms,
               coalesce(i.nfivlpautaicmsst, i.nfigtpautaret, 0) AS nfivlpautaicmsst,
               coalesce(i.nfialiqicmsst, CASE WHEN coalesce(i.nfivlicmsst, 0) <> 0
                                              THEN i.nfigtaliqicmsret END, 0) AS nfialiqicmsst,
               coalesce(i.nfibcicms, 0) AS nfibcicms,
               coalesce(i.nfialiqicms, 0) AS nfialiqicms,
               coalesce(i.nfivlicms, f_arredonda_par(
                   coalesce(i.nfibcicms, 0) * coalesce(i.nfialiqicms, 0)::numeric / 100, 2))
                   AS nfivlicms,
               coalesce(i.nfipercredbcicms, 0) AS nfipercredbcicms,
               coalesce(i.nfipercredbcicmsst, 0) AS nfipercredbcicmsst,
               coalesce(i.nfibcicmsst, 0) AS nfibcicmsst,
               coalesce(i.nfivlicmsst, 0) AS nfivlicmsst,
               coalesce(i.nfialiqcredsn, 0) AS nfialiqcredsn,
               coalesce(i.nfivlcredicmssn, 0) AS nfivlcredicmssn,
               coalesce(i.nfialiqipi, 0) AS nfialiqipi,
               coalesce(i.nfivlipi, f_arredonda_par(
                   b.vl * coalesce(i.nfialiqipi, 0)::numeric / 100, 2)) AS nfivlipi,
               coalesce(i.nfialiqpis, 0) AS nfialiqpis,
               coalesce(i.nfialiqcofins, 0) AS nfialiqcofins,
               b.pautapis AS nfivlpautapis,
               b.pautacofins AS nfivlpautacofins,
               c.bcpis AS nfibcpis,
               c.bccofins AS nfibccofins,
               coalesce(i.nfivlpis, f_nf_valor_piscofins(b.cstpiscofins, c.bcpis,
                   i.nfialiqpis::numeric, b.qtde::numeric, b.pautapis)) AS nfivlpis,
               coalesce(i.nfivlcofins, f_nf_valor_piscofins(b.cstpiscofins, c.bccofins,
                   i.nfialiqcofins::numeric, b.qtde::numeric, b.pautacofins)) AS nfivlcofins,
               coalesce(i.nfivl, 0) AS nfivl,
               coalesce(i.nfivlfrete, 0) AS nfivlfrete,
               coalesce(i.nfivlseguro, 0) AS nfivlseguro,
               coalesce(i.nfivldesc, 0) AS nfivldesc,
               coalesce(i.nfivloutrasdesp, 0) AS nfivloutrasdesp,
               coalesce(i.nfivlisento, 0) AS nfivlisento,
               coalesce(i.nfivloutros, 0) AS nfivloutros
        FROM nfi i
        LEFT JOIN uve_base u ON u.uvecod = i.nfiuvecod
        CROSS JOIN LATERAL (
            SELECT coalesce(i.nfivl, 0) AS vl, coalesce(i.nfiqtde, 0) AS qtde,
                   coalesce(i.nficstpiscofinscod, i.nficofins_cst) AS cstpiscofins,
                   coalesce(i.nfivlpautapis, i.nfipis_aliqvalor, 0) AS pautapis,
                   coalesce(i.nfivlpautacofins, i.nficofins_aliqvalor, 0) AS pautacofins,
                   CASE WHEN coalesce(i.nfiqtde, 0) <> 0
                        THEN round(coalesce(i.nfivl, 0) / i.nfiqtde::numeric, 4) END AS unitario
        ) b
        CROSS JOIN LATERAL (
            SELECT coalesce(i.nfibcpis, CASE WHEN b.cstpiscofins IN ('01', '02')
                       THEN f_arredonda_par(b.vl * (1 - coalesce(i.nfipis_percred, 0)::numeric / 100), 2)
                       ELSE 0 END) AS bcpis,
                   coalesce(i.nfibccofins, CASE WHEN b.cstpiscofins IN ('01', '02')
                       THEN f_arredonda_par(b.vl * (1 - coalesce(i.nficofins_percred, 0)::numeric / 100), 2)
                       ELSE 0 END) AS bccofins
        ) c
        WHERE i.nfinfcod = p_nfcod
    ), gravados AS (
        -- only the rows it changes: a row written complete is left as it is (rewriting it
        -- with the same values would still write a new version through every index)
        UPDATE nfi i SET
            nfiuvedes = v.nfiuvedes,
            nfiuveun = v.nfiuveun,
            nfiuvemult = v.nfiuvemult,
            nfipuvemult = v.nfipuvemult,
            nfivlunit = v.nfivlunit,
            nfivltabunit = v.nfivltabunit,
            nfivv = v.nfivv,
            nficstpiscofinscod = v.nficstpiscofinscod,
            nficofins_cst = v.nficofins_cst,
            nficstipicod = v.nficstipicod,
            nfiipi_cst = v.nfiipi_cst,
            nfivlpautaicms = v.nfivlpautaicms,
            nfivlpautaicmsst = v.nfivlpautaicmsst,
            nfialiqicmsst = v.nfialiqicmsst,
            nfibcicms = v.nfibcicms,
            nfialiqicms = v.nfialiqicms,
            nfivlicms = v.nfivlicms,
            nfipercredbcicms = v.nfipercredbcicms,
            nfipercredbcicmsst = v.nfipercredbcicmsst,
            nfibcicmsst = v.nfibcicmsst,
            nfivlicmsst = v.nfivlicmsst,
            nfialiqcredsn = v.nfialiqcredsn,
            nfivlcredicmssn = v.nfivlcredicmssn,
            nfialiqipi = v.nfialiqipi,
            nfivlipi = v.nfivlipi,
            nfialiqpis = v.nfialiqpis,
            nfialiqcofins = v.nfialiqcofins,
            nfivlpautapis = v.nfivlpautapis,
            nfivlpautacofins = v.nfivlpautacofins,
            nfibcpis = v.nfibcpis,
            nfibccofins = v.nfibccofins,
            nfivlpis = v.nfivlpis,
            nfivlcofins = v.nfivlcofins,
            nfivl = v.nfivl,
            nfivlfrete = v.nfivlfrete,
            nfivlseguro = v.nfivlseguro,
            nfivldesc = v.nfivldesc,
            nfivloutrasdesp = v.nfivloutrasdesp,
            nfivlisento = v.nfivlisento,
            nfivloutros = v.nfivloutros
        FROM novo v
        WHERE i.nfinfcod = v.nfinfcod AND i.nfiseq = v.nfiseq
          AND (
               i.nfiuvedes, i.nfiuveun, i.nfiuvemult, i.nfipuvemult, i.nfivlunit,
               i.nfivltabunit, i.nfivv, i.nficstpiscofinscod, i.nficofins_cst, i.nficstipicod,
               i.nfiipi_cst, i.nfivlpautaicms, i.nfivlpautaicmsst, i.nfialiqicmsst, i.nfibcicms,
               i.nfialiqicms, i.nfivlicms, i.nfipercredbcicms, i.nfipercredbcicmsst,
               i.nfibcicmsst, i.nfivlicmsst, i.nfialiqcredsn, i.nfivlcredicmssn, i.nfialiqipi,
               i.nfivlipi, i.nfialiqpis, i.nfialiqcofins, i.nfivlpautapis, i.nfivlpautacofins,
               i.nfibcpis, i.nfibccofins, i.nfivlpis, i.nfivlcofins, i.nfivl, i.nfivlfrete,
               i.nfivlseguro, i.nfivldesc, i.nfivloutrasdesp, i.nfivlisento, i.nfivloutros)
              IS DISTINCT FROM
              (
               v.nfiuvedes, v.nfiuveun, v.nfiuvemult, v.nfipuvemult, v.nfivlunit,
               v.nfivltabunit, v.nfivv, v.nficstpiscofinscod, v.nficofins_cst, v.nficstipicod,
               v.nfiipi_cst, v.nfivlpautaicms, v.nfivlpautaicmsst, v.nfialiqicmsst, v.nfibcicms,
               v.nfialiqicms, v.nfivlicms, v.nfipercredbcicms, v.nfipercredbcicmsst,
               v.nfibcicmsst, v.nfivlicmsst, v.nfialiqcredsn, v.nfivlcredicmssn, v.nfialiqipi,
               v.nfivlipi, v.nfialiqpis, v.nfialiqcofins, v.nfivlpautapis, v.nfivlpautacofins,
               v.nfibcpis, v.nfibccofins, v.nfivlpis, v.nfivlcofins, v.nfivl, v.nfivlfrete,
               v.nfivlseguro, v.nfivldesc, v.nfivloutrasdesp, v.nfivlisento, v.nfivloutros)
        RETURNING 1
    )
    SELECT count(*) INTO itens FROM novo;
    INSERT INTO nfe (nfenfcod, nfecadhorario, nfecadusuparcod)
    VALUES (p_nfcod, now(), n.nfcadusuparcod)
    ON CONFLICT (nfenfcod) DO NOTHING;
    IF n.nfnum > 0 THEN
        UPDATE cpr SET cprnfcod = p_nfcod
        WHERE cprempparcod = n.nfempparcod AND cprparcod = n.nfparcod AND cprdocnum = n.nfnum
          AND trim(coalesce(cprdocserie, '')) = trim(n.nfserie) AND coalesce(cprnfcod, 0) = 0;
    END IF;
    RETURN itens;
END;
$$;
