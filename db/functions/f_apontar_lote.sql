-- The lots to take a quantity (base units) of a product from in a company: its lots with stock
-- left (estloteqtde less the pending estloteqtdepend), by expiry date (none last), then lot
-- number, each taken up to what it has until the quantity is covered; only lots something is
-- taken from. Never more than a lot has: a quantity beyond all of them stays without lot. The
-- product's stock row is locked first (the per-product lock), so two callers in one company
-- never take the same lot quantity twice while the first one's transaction lasts.
-- Rows: company, product, lot, its number, batch, manufacture and expiry dates, laboratory, the
-- quantity asked, the lot's quantity left and the quantity taken.
CREATE OR REPLACE FUNCTION f_apontar_lote(p_empresa integer, p_produto integer, p_qtde numeric)
RETURNS TABLE (faploteempparcod integer, faploteprocod integer, faplotecod integer,
               faplotedes varchar, faplotepartida varchar, faplotedtfab date,
               faplotedtvenc date, faplotelab varchar, faploteqtdeped numeric,
               faploteqtdedisp numeric, faploteqtdeate numeric)
LANGUAGE plpgsql ROWS 3
AS $$
DECLARE
    falta numeric := coalesce(p_qtde, 0);
    l record;
BEGIN
    PERFORM 1 FROM est WHERE estempparcod = p_empresa AND estprocod = p_produto FOR UPDATE;
    FOR l IN
        SELECT t.lotecod, t.lotedes, t.lotepartida, t.lotedtfab, t.lotedtvenc, t.lotelab,
               (coalesce(s.estloteqtde, 0) - coalesce(s.estloteqtdepend, 0))::numeric AS disp
        FROM estlote s
        JOIN lote t ON t.lotecod = s.estlotelotecod
        WHERE s.estloteempparcod = p_empresa AND s.estloteprocod = p_produto
          AND coalesce(s.estloteqtde, 0) - coalesce(s.estloteqtdepend, 0) > 0
        ORDER BY t.lotedtvenc NULLS LAST, t.lotedes, t.lotecod
    LOOP
        EXIT WHEN falta <= 0;
        faploteempparcod := p_empresa;
        faploteprocod := p_produto;
        faplotecod := l.lotecod;
        faplotedes := l.lotedes;
        faplotepartida := l.lotepartida;
        faplotedtfab := l.lotedtfab;
        faplotedtvenc := l.lotedtvenc;
        faplotelab := l.lotelab;
        faploteqtdeped := p_qtde;
        faploteqtdedisp := l.disp;
        faploteqtdeate := least(l.disp, falta);
        falta := falta - faploteqtdeate;
        RETURN NEXT;
    END LOOP;
END;
$$;
