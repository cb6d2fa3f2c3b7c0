-- Saleable quantity, in packages, of a product's packaging in a company for an operation status:
-- "G" the managerial stock (on hand less reserved, blocked, pending and divergent), "C" the
-- accounting stock, "GC" the smaller of both. NULL when the product has no stock row there or
-- the packaging is not the product's.
CREATE OR REPLACE FUNCTION f_qtdedisp(p_procod integer, p_ssegcod integer, p_empresa integer, p_sta text,
                           p_tipo text)
RETURNS numeric
LANGUAGE sql STABLE
AS $$
    SELECT CASE WHEN coalesce(u.uvemult, 0) = 0 THEN NULL
                ELSE CASE upper(coalesce(p_sta, 'G'))
                    WHEN 'C' THEN coalesce(e.estqtdecont, 0)
                    WHEN 'GC' THEN least(coalesce(e.estqtdecont, 0),
                                         coalesce(e.estqtde, 0) - coalesce(e.estqtderes, 0)
                                         - coalesce(e.estqtdebloq, 0) - coalesce(e.estqtdepend, 0)
                                         - coalesce(e.estqtdediverg, 0))
                    ELSE coalesce(e.estqtde, 0) - coalesce(e.estqtderes, 0)
                         - coalesce(e.estqtdebloq, 0) - coalesce(e.estqtdepend, 0)
                         - coalesce(e.estqtdediverg, 0)
                END / u.uvemult END::numeric
    FROM est e
    JOIN uve_base u ON u.uveprocod = e.estprocod AND u.uvecod = p_ssegcod
    WHERE e.estprocod = p_procod AND e.estempparcod = p_empresa;
$$;
