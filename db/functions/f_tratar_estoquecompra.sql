-- Recomputes the on-order quantity est.estqtdecompra of a company's stock rows (only those
-- products when a list is given) from its open purchase orders (pcsta 'AA'): Σ (pciqtde −
-- pciqtdeent, NULL as 0) × pciuvemult (NULL as 1), in base units; 0 where none. The stock rows
-- are locked first in ascending product order; only rows whose value changes are written, in one
-- statement. Returns the number of rows written. A NULL company refuses.
CREATE OR REPLACE FUNCTION f_tratar_estoquecompra(p_empresa integer, p_produtos integer[])
RETURNS integer
LANGUAGE plpgsql
SET plan_cache_mode = force_custom_plan
AS $$
DECLARE
    n integer;
BEGIN
    PERFORM f_estoque_travar_produtos(p_empresa, p_produtos,
                                      'Informe a empresa para recalcular o estoque em compra.');
    UPDATE est e SET estqtdecompra = coalesce(c.qtde, 0)
    FROM est e2
    LEFT JOIN (SELECT i.pciprocod AS procod,
                      sum((coalesce(i.pciqtde, 0) - coalesce(i.pciqtdeent, 0))
                          * coalesce(i.pciuvemult, 1)) AS qtde
               FROM pc p
               JOIN pci i ON i.pcipccod = p.pccod
               WHERE p.pcempparcod = p_empresa AND p.pcsta = 'AA'
                 AND (p_produtos IS NULL OR i.pciprocod = ANY (p_produtos))
               GROUP BY i.pciprocod) c ON c.procod = e2.estprocod
    WHERE e2.estempparcod = e.estempparcod AND e2.estprocod = e.estprocod
      AND e.estempparcod = p_empresa
      AND (p_produtos IS NULL OR e.estprocod = ANY (p_produtos))
      AND e.estqtdecompra IS DISTINCT FROM coalesce(c.qtde, 0);
    GET DIAGNOSTICS n = ROW_COUNT;
    RETURN n;
END;
$$;

CREATE OR REPLACE FUNCTION f_tratar_estoquecompra(p_empresa integer)
RETURNS integer
LANGUAGE sql
AS $$
    SELECT f_tratar_estoquecompra(p_empresa, NULL::integer[]);
$$;
