-- The instalments of an invoice's titles: those of its accounts (cpr) marked with the invoice
-- (cprnfcod), or, while unmarked, of the same company, party, number and series. Rows
-- (empresa, conta, parcela) = (cprpgcprempparcod, cprpgcprcod, cprpgcod), in key order.
CREATE OR REPLACE FUNCTION f_nf_parcelas(p_nfcod integer)
RETURNS TABLE (empresa integer, conta integer, parcela integer)
LANGUAGE sql STABLE ROWS 4
AS $$
    SELECT g.cprpgcprempparcod, g.cprpgcprcod, g.cprpgcod
    FROM nf n
    JOIN cpr c ON c.cprempparcod = n.nfempparcod
              AND (c.cprnfcod = n.nfcod
                   OR (coalesce(c.cprnfcod, 0) = 0 AND n.nfnum > 0 AND c.cprparcod = n.nfparcod
                       AND c.cprdocnum = n.nfnum
                       AND trim(coalesce(c.cprdocserie, '')) = trim(n.nfserie)))
    JOIN cprpg g ON g.cprpgcprempparcod = c.cprempparcod AND g.cprpgcprcod = c.cprcod
    WHERE n.nfcod = p_nfcod
    ORDER BY 1, 2, 3;
$$;
