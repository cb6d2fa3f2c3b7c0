-- The tax group and CFOP of an order item on an invoice of an operation (first rule that gives
-- a group other than 0): the operation's own group when it fixes them (opnfgt 'S': across
-- states opnfgtcodi, else opnfgtcode); the group of the client's tax benefit for the product
-- (ben_trib); the stock row's special group for the two states (estgt); the stock row's group
-- — for a manifest sale ('MF') estgtcodmi/estgtcodme, for a fiscal-coupon operation (species
-- 'CF') estgtcodecf, else estgtcodi/estgtcode. CFOP: the group's (gtcfopcod, or
-- gtcfopncontricms for a non-contributor) unless the operation fixes CFOPs (opnfcfop 'S':
-- across states opnfcfopcodi, or opnfcfopcodincontricms for a non-contributor; inside the
-- state opnfcfopcode). A product left without a group gets no tax rules: `erro` tells so
-- ("É necessário configurar um grupo de tributação ECF para o produto: " for a coupon
-- operation, "É necessário configurar um grupo de tributação para o produto: " otherwise),
-- as does a CFOP that resolves to none.
-- One SQL statement, so that the planner inlines it into the statements that call it for every
-- line of an order (validation and billing join it instead of calling it per line).
-- The stock row comes as an argument (p_est, NULL when the product has none in the company):
-- billing reads the rows of an invoice's products once, under their lock, and hands each line
-- its own. The form without it reads the row.
CREATE OR REPLACE FUNCTION f_fat_tributacao_item(p_empresa integer, p_opnfcod integer,
                                                 p_produto integer, p_uf_empresa text,
                                                 p_uf_destino text, p_contribuinte boolean,
                                                 p_beneficio integer, p_est est)
RETURNS TABLE (gtcod integer, cfop integer, erro text)
LANGUAGE sql STABLE ROWS 1
AS $$
    SELECT r.g,
           coalesce(r.c, 0)::integer,
           (CASE WHEN r.g = 0
                 THEN CASE WHEN r.ecf
                           THEN 'É necessário configurar um grupo de tributação ECF para o produto: '
                           ELSE 'É necessário configurar um grupo de tributação para o produto: '
                      END || p_produto
                 WHEN coalesce(r.c, 0) = 0
                 THEN 'É necessário configurar o CFOP do grupo de tributação ' || r.g
                      || ' para o produto: ' || p_produto END)::text
    FROM (
        SELECT s.g, s.ecf,
               CASE WHEN s.g = 0 THEN 0
                    WHEN coalesce(s.opnfcfop, 'N') <> 'S'
                    THEN (SELECT CASE WHEN p_contribuinte THEN t.gtcfopcod
                                      ELSE t.gtcfopncontricms END
                          FROM gt t WHERE t.gtcod = s.g)
                    WHEN s.inter THEN CASE WHEN p_contribuinte THEN s.opnfcfopcodi
                                           ELSE s.opnfcfopcodincontricms END
                    ELSE s.opnfcfopcode END AS c
        FROM (
            SELECT coalesce(
                       CASE WHEN o.opnfgt = 'S'
                            THEN CASE WHEN x.inter THEN o.opnfgtcodi ELSE o.opnfgtcode END
                            ELSE coalesce(
                                nullif(CASE WHEN coalesce(p_beneficio, 0) > 0 THEN
                                           (SELECT CASE WHEN x.inter THEN b.ben_trib_gtinter
                                                        ELSE b.ben_trib_gtest END
                                            FROM ben_trib b
                                            WHERE b.ben_trib_pro_id = p_produto
                                              AND b.ben_trib_ben_id = p_beneficio) END, 0),
                                nullif((SELECT z.estgtgtcod FROM estgt z
                                        WHERE z.estgtestempparcod = p_empresa
                                          AND z.estgtestprocod = p_produto
                                          AND z.estgtufsiglaorig = p_uf_empresa
                                          AND z.estgtufsigladest = p_uf_destino), 0),
                                CASE WHEN o.opnftopnfcod = 'MF'
                                     THEN CASE WHEN x.inter THEN p_est.estgtcodmi
                                               ELSE p_est.estgtcodme END
                                     WHEN o.opnfesp = 'CF' THEN p_est.estgtcodecf
                                     ELSE CASE WHEN x.inter THEN p_est.estgtcodi
                                               ELSE p_est.estgtcode END END)
                       END, 0)::integer AS g,
                   (o.opnfgt IS DISTINCT FROM 'S' AND o.opnfesp = 'CF'
                    AND o.opnftopnfcod IS DISTINCT FROM 'MF') AS ecf,
                   o.opnfcfop, o.opnfcfopcodi, o.opnfcfopcodincontricms, o.opnfcfopcode, x.inter
            FROM (SELECT p_uf_empresa IS DISTINCT FROM p_uf_destino AS inter) x
            LEFT JOIN opnf o ON o.opnfcod = p_opnfcod
            OFFSET 0 -- each group computed once, not once per use
        ) s
        OFFSET 0
    ) r
$$;

CREATE OR REPLACE FUNCTION f_fat_tributacao_item(p_empresa integer, p_opnfcod integer,
                                                 p_produto integer, p_uf_empresa text,
                                                 p_uf_destino text, p_contribuinte boolean,
                                                 p_beneficio integer)
RETURNS TABLE (gtcod integer, cfop integer, erro text)
LANGUAGE sql STABLE ROWS 1
AS $$
    SELECT t.*
    FROM (SELECT 1) s
    LEFT JOIN est e ON e.estempparcod = p_empresa AND e.estprocod = p_produto
    CROSS JOIN LATERAL f_fat_tributacao_item(p_empresa, p_opnfcod, p_produto, p_uf_empresa,
                                             p_uf_destino, p_contribuinte, p_beneficio, e) t
$$;
