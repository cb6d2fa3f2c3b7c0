-- Available credit of a party: its limit less its whole exposure, in every company (the company
-- argument does not narrow it). A representative (a party with an rca row) answers for the
-- orders it guarantees with rca.rcalim; any other party is a client with cli.clilim. Exposure:
--   - open receivable documents of which the party is the debtor (doctipo CRC/CRO, docsta not
--     BA, RN or EX);
--   - the attended totals (pvvltotalate) of orders not yet invoiced that hold stock (pvsta AA,
--     AB, MP, MT, FN): for a representative those with pvavalparcod = the party, for a client its
--     own orders without a guarantor (a guaranteed order weighs on the guarantor's limit).
-- Callers re-saving an order add its previous attended total back. NULL for a party that is
-- neither a client nor a representative.
-- Each sum reads only the party's rows through its index (a condition that chose the column by
-- a CASE made the orders a scan of every order at each call). PL/pgSQL, so that its plan is kept
-- for the session: as a SQL function (never inlined, having a FROM) it was planned again at
-- every call, about 1 ms, more than its reads.
CREATE OR REPLACE FUNCTION f_calc_clilimdisp(p_empresa integer, p_parcod integer)
RETURNS numeric
LANGUAGE plpgsql
STABLE
AS $$
BEGIN
    RETURN (SELECT coalesce(CASE WHEN r.rcaparcod IS NOT NULL THEN r.rcalim ELSE c.clilim END, 0)
           - coalesce((SELECT sum(d.docv) FROM doc d
                       WHERE d.docdevparcod = p_parcod
                         AND d.doctipo IN ('CRC', 'CRO')
                         AND coalesce(d.docsta, '') NOT IN ('BA', 'RN', 'EX')), 0)
           - CASE WHEN r.rcaparcod IS NOT NULL
                  THEN coalesce((SELECT sum(coalesce(v.pvvltotalate, 0)) FROM pv v
                                 WHERE v.pvavalparcod = p_parcod
                                   AND v.pvsta IN ('AA', 'AB', 'MP', 'MT', 'FN')), 0)
                  ELSE coalesce((SELECT sum(coalesce(v.pvvltotalate, 0)) FROM pv v
                                 WHERE v.pvcliparcod = p_parcod
                                   AND coalesce(v.pvavalparcod, 0) < 1
                                   AND v.pvsta IN ('AA', 'AB', 'MP', 'MT', 'FN')), 0)
             END
    FROM (SELECT p_parcod AS parcod) x
    LEFT JOIN rca r ON r.rcaparcod = x.parcod
    LEFT JOIN cli c ON c.cliparcod = x.parcod
    WHERE r.rcaparcod IS NOT NULL OR c.cliparcod IS NOT NULL);
END;
$$;
