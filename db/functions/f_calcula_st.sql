-- Substitution tax (ICMS-ST) of a sale value of a product: the tax group is the product's own
-- rule (tribpro), else the rule of its NCM (trib), for the company's tax regime, from the
-- company's state to the price book's (lp.lpuf). One row: the ST base, the ST value and the ST
-- as a percentage of the value; zeros without a group or without an ST rate. Shared by
-- f_retornar_st and f_preco.
CREATE OR REPLACE FUNCTION f_calcula_st(p_empresa integer, p_livro integer, p_produto integer,
                                        p_valor numeric)
RETURNS TABLE (frrstvlbcst numeric, frrstvlst numeric, frrstpercst numeric)
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT coalesce(f_arredonda_par(c.base, 2), 0),
           coalesce(f_arredonda_par(c.st, 2), 0),
           coalesce(CASE WHEN p_valor > 0 THEN round(c.st / p_valor * 100, 4) END, 0)
    FROM (SELECT 1) um
    LEFT JOIN LATERAL (
        SELECT b.base,
               greatest(b.base * g.gtstaliqicms::numeric / 100
                        - p_valor * (1 - coalesce(g.gtpercredbc, 0)::numeric / 100)
                          * coalesce(g.gtaliqicms, 0)::numeric / 100,
                        0) AS st
        FROM emp e
        JOIN pro ON pro.procod = p_produto
        LEFT JOIN tribpro tp
               ON tp.tribproregtribcod = e.empregtribcod
              AND tp.tribprouforig = (SELECT munufsigla FROM par JOIN mun ON muncod = parmuncod
                                      WHERE parcod = e.empparcod)
              AND tp.tribproufdest = (SELECT lpuf FROM lp WHERE lpcod = p_livro)
              AND tp.tribproprocod = pro.procod
        LEFT JOIN trib t
               ON t.tribregtribcod = e.empregtribcod
              AND t.tribuforig = (SELECT munufsigla FROM par JOIN mun ON muncod = parmuncod
                                  WHERE parcod = e.empparcod)
              AND t.tribufdest = (SELECT lpuf FROM lp WHERE lpcod = p_livro)
              AND t.tribncm = pro.proncm
        JOIN gt g ON g.gtcod = coalesce(tp.tribprogtcod, t.tribgtcod)
        CROSS JOIN LATERAL (
            SELECT p_valor * (1 + coalesce(g.gtstiva, 0)::numeric / 100)
                           * (1 - coalesce(g.gtstpercredbc, 0)::numeric / 100) AS base) b
        WHERE e.empparcod = p_empresa AND g.gtstaliqicms > 0 AND p_valor > 0
    ) c ON true
$$;
