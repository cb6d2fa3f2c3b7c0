-- Recomputes the blocked stock est.estqtdebloq of a company's stock rows (only those products
-- when a list is given): the quantity in base units (nfiqtde x nfiuvemult) of the items of its
-- entry invoices awaiting update (nfsta 'NA') under an entry operation (opnfnat 'E') that puts
-- goods in blocked stock (opnfbloqest 'S'); 0 where none. The rows are locked first in product
-- order (the per-product lock); only rows whose value changes are written, in one statement.
-- Returns the number of rows written. A NULL company refuses. f_estoque_bloqueado gives the
-- blocked quantity per product.
CREATE OR REPLACE FUNCTION f_estoque_bloqueado(p_empresa integer, p_produtos integer[])
RETURNS TABLE (procod integer, qtde double precision)
LANGUAGE sql STABLE ROWS 100
AS $$
    SELECT i.nfiprocod, sum(coalesce(i.nfiqtde, 0) * coalesce(i.nfiuvemult, 1))
    FROM nf n
    JOIN opnf o ON o.opnfcod = n.nfopnfcod AND o.opnfnat = 'E' AND o.opnfbloqest = 'S'
    JOIN nfi i ON i.nfinfcod = n.nfcod
    WHERE n.nfempparcod = p_empresa AND n.nfsta = 'NA'
      AND (p_produtos IS NULL OR i.nfiprocod = ANY (p_produtos))
    GROUP BY i.nfiprocod;
$$;

CREATE OR REPLACE FUNCTION f_tratar_bloqueada(p_empresa integer, p_produtos integer[])
RETURNS integer
LANGUAGE plpgsql
SET plan_cache_mode = force_custom_plan
AS $$
DECLARE
    n integer;
BEGIN
    PERFORM f_estoque_travar_produtos(p_empresa, p_produtos,
                                      'Informe a empresa para recalcular o estoque bloqueado.');
    UPDATE est e SET estqtdebloq = coalesce(b.qtde, 0)
    FROM est e2
    LEFT JOIN f_estoque_bloqueado(p_empresa, p_produtos) b ON b.procod = e2.estprocod
    WHERE e2.estempparcod = e.estempparcod AND e2.estprocod = e.estprocod
      AND e.estempparcod = p_empresa
      AND (p_produtos IS NULL OR e.estprocod = ANY (p_produtos))
      AND e.estqtdebloq IS DISTINCT FROM coalesce(b.qtde, 0);
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END;
$$;

CREATE OR REPLACE FUNCTION f_tratar_bloqueada(p_empresa integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
BEGIN
    RETURN f_tratar_bloqueada(p_empresa, NULL::integer[]);
END;
$$;
