-- Next invoice number of a fiscal operation in a company: the operation's layout in the company
-- (eol.eollaycod), then one conditional update of that layout's sequence (el), which adds 1 to
-- the last number used (elnfnum) and returns it with the series (elnfserie). The update holds
-- the sequence row until the caller's transaction ends and is undone with it, so numbers are
-- neither skipped nor given twice; readers of el are not blocked. Without an eol row, a layout
-- or an el row: one row of zeros (series '').
CREATE OR REPLACE FUNCTION f_seqnf(p_empresa integer, p_opnfcod integer)
RETURNS TABLE (empresa integer, layout integer, numero integer, serie varchar)
LANGUAGE plpgsql ROWS 1
AS $$
DECLARE
    v_layout integer;
BEGIN
    SELECT o.eollaycod INTO v_layout
    FROM eol o
    WHERE o.eolempparcod = p_empresa AND o.eolopnfcod = p_opnfcod;
    IF v_layout IS NOT NULL THEN
        UPDATE el SET elnfnum = coalesce(elnfnum, 0) + 1
        WHERE elempparcod = p_empresa AND ellaycod = v_layout
        RETURNING elempparcod, ellaycod, elnfnum, coalesce(elnfserie, '')
        INTO empresa, layout, numero, serie;
    END IF;
    IF empresa IS NULL THEN
        empresa := 0;
        layout := 0;
        numero := 0;
        serie := '';
    END IF;
    RETURN NEXT;
END;
$$;
