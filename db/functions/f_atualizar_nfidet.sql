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
-- Values already written are kept. Returns the number of items. An unknown invoice refuses.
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
AS $$
DECLARE
    n nf%ROWTYPE;
    itens integer;
BEGIN
    n := f_nf_da_chave(p_nfcod);
    WITH base AS (
        SELECT i.nfinfcod, i.nfiseq, u.uvedes, u.uveun, u.uvemult,
               coalesce(i.nfivl, 0) AS vl, coalesce(i.nfiqtde, 0) AS qtde,
               coalesce(i.nficstpiscofinscod, i.nficofins_cst) AS cstpiscofins,
               coalesce(i.nfivlpautapis, i.nfipis_aliqvalor, 0) AS pautapis,
               coalesce(i.nfivlpautacofins, i.nficofins_aliqvalor, 0) AS pautacofins,
               CASE WHEN coalesce(i.nfiqtde, 0) <> 0
                    THEN round(coalesce(i.nfivl, 0) / i.nfiqtde::numeric, 4) END AS unitario
        FROM nfi i
        LEFT JOIN uve_base u ON u.uvecod = i.nfiuvecod
        WHERE i.nfinfcod = p_nfcod
    ), calc AS (
        SELECT b.*,
               coalesce(i.nfibcpis, CASE WHEN b.cstpiscofins IN ('01', '02')
                   THEN f_arredonda_par(b.vl * (1 - coalesce(i.nfipis_percred, 0)::numeric / 100), 2)
                   ELSE 0 END) AS bcpis,
               coalesce(i.nfibccofins, CASE WHEN b.cstpiscofins IN ('01', '02')
                   THEN f_arredonda_par(b.vl * (1 - coalesce(i.nficofins_percred, 0)::numeric / 100), 2)
                   ELSE 0 END) AS bccofins
        FROM base b
        JOIN nfi i ON i.nfinfcod = b.nfinfcod AND i.nfiseq = b.nfiseq
    )
    UPDATE nfi i SET
        nfiuvedes = coalesce(i.nfiuvedes, c.uvedes),
        nfiuveun = coalesce(i.nfiuveun, c.uveun),
        nfiuvemult = coalesce(i.nfiuvemult, c.uvemult, 1),
        nfipuvemult = coalesce(i.nfipuvemult, i.nfiuvemult, c.uvemult, 1),
        nfivlunit = coalesce(i.nfivlunit, c.unitario, 0),
        nfivltabunit = coalesce(i.nfivltabunit, i.nfivv, i.nfivlunit, c.unitario, 0),
        nfivv = coalesce(i.nfivv, i.nfivltabunit, i.nfivlunit, c.unitario, 0),
        nficstpiscofinscod = c.cstpiscofins,
        nficofins_cst = coalesce(i.nficofins_cst, c.cstpiscofins),
        nficstipicod = coalesce(i.nficstipicod, i.nfiipi_cst),
        nfiipi_cst = coalesce(i.nfiipi_cst, i.nficstipicod),
        nfivlpautaicms = coalesce(i.nfivlpautaicms, i.nfigtpauta, 0),
        nfivlpautaicmsst = coalesce(i.nfivlpautaicmsst, i.nfigtpautaret, 0),
        nfialiqicmsst = coalesce(i.nfialiqicmsst,
                                 CASE WHEN coalesce(i.nfivlicmsst, 0) <> 0
                                      THEN i.nfigtaliqicmsret END, 0),
        nfibcicms = coalesce(i.nfibcicms, 0),
        nfialiqicms = coalesce(i.nfialiqicms, 0),
        nfivlicms = coalesce(i.nfivlicms, f_arredonda_par(
            coalesce(i.nfibcicms, 0) * coalesce(i.nfialiqicms, 0)::numeric / 100, 2)),
        nfipercredbcicms = coalesce(i.nfipercredbcicms, 0),
        nfipercredbcicmsst = coalesce(i.nfipercredbcicmsst, 0),
        nfibcicmsst = coalesce(i.nfibcicmsst, 0),
        nfivlicmsst = coalesce(i.nfivlicmsst, 0),
        nfialiqcredsn = coalesce(i.nfialiqcredsn, 0),
        nfivlcredicmssn = coalesce(i.nfivlcredicmssn, 0),
        nfialiqipi = coalesce(i.nfialiqipi, 0),
        nfivlipi = coalesce(i.nfivlipi, f_arredonda_par(
            c.vl * coalesce(i.nfialiqipi, 0)::numeric / 100, 2)),
        nfialiqpis = coalesce(i.nfialiqpis, 0),
        nfialiqcofins = coalesce(i.nfialiqcofins, 0),
        nfivlpautapis = c.pautapis,
        nfivlpautacofins = c.pautacofins,
        nfibcpis = c.bcpis,
        nfibccofins = c.bccofins,
        nfivlpis = coalesce(i.nfivlpis, f_nf_valor_piscofins(c.cstpiscofins, c.bcpis, i.nfialiqpis::numeric,
                                                          c.qtde::numeric, c.pautapis)),
        nfivlcofins = coalesce(i.nfivlcofins, f_nf_valor_piscofins(c.cstpiscofins, c.bccofins, i.nfialiqcofins::numeric,
                                                          c.qtde::numeric, c.pautacofins)),
        nfivl = coalesce(i.nfivl, 0),
        nfivlfrete = coalesce(i.nfivlfrete, 0),
        nfivlseguro = coalesce(i.nfivlseguro, 0),
        nfivldesc = coalesce(i.nfivldesc, 0),
        nfivloutrasdesp = coalesce(i.nfivloutrasdesp, 0),
        nfivlisento = coalesce(i.nfivlisento, 0),
        nfivloutros = coalesce(i.nfivloutros, 0)
    FROM calc c
    WHERE i.nfinfcod = c.nfinfcod AND i.nfiseq = c.nfiseq;
    GET DIAGNOSTICS itens = ROW_COUNT;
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
