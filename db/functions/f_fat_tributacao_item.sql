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
CREATE OR REPLACE FUNCTION f_fat_tributacao_item(p_empresa integer, p_opnfcod integer,
                                                 p_produto integer, p_uf_empresa text,
                                                 p_uf_destino text, p_contribuinte boolean,
                                                 p_beneficio integer)
RETURNS TABLE (gtcod integer, cfop integer, erro text)
LANGUAGE plpgsql STABLE ROWS 1
AS $$
DECLARE
    o opnf%ROWTYPE;
    inter boolean := p_uf_empresa IS DISTINCT FROM p_uf_destino;
    g integer;
BEGIN
    SELECT * INTO o FROM opnf WHERE opnfcod = p_opnfcod;
    IF o.opnfgt = 'S' THEN
        g := CASE WHEN inter THEN o.opnfgtcodi ELSE o.opnfgtcode END;
    ELSE
        IF coalesce(p_beneficio, 0) > 0 THEN
            SELECT CASE WHEN inter THEN b.ben_trib_gtinter ELSE b.ben_trib_gtest END INTO g
            FROM ben_trib b WHERE b.ben_trib_pro_id = p_produto AND b.ben_trib_ben_id = p_beneficio;
        END IF;
        IF coalesce(g, 0) = 0 THEN
            SELECT s.estgtgtcod INTO g FROM estgt s
            WHERE s.estgtestempparcod = p_empresa AND s.estgtestprocod = p_produto
              AND s.estgtufsiglaorig = p_uf_empresa AND s.estgtufsigladest = p_uf_destino;
        END IF;
        IF coalesce(g, 0) = 0 THEN
            SELECT CASE WHEN o.opnftopnfcod = 'MF'
                        THEN CASE WHEN inter THEN e.estgtcodmi ELSE e.estgtcodme END
                        WHEN o.opnfesp = 'CF' THEN e.estgtcodecf
                        ELSE CASE WHEN inter THEN e.estgtcodi ELSE e.estgtcode END END
            INTO g FROM est e WHERE e.estempparcod = p_empresa AND e.estprocod = p_produto;
            IF coalesce(g, 0) = 0 AND o.opnfesp = 'CF' AND o.opnftopnfcod IS DISTINCT FROM 'MF' THEN
                erro := 'É necessário configurar um grupo de tributação ECF para o produto: '
                        || p_produto;
            END IF;
        END IF;
    END IF;
    gtcod := coalesce(g, 0);
    IF gtcod = 0 THEN
        erro := coalesce(erro, 'É necessário configurar um grupo de tributação para o produto: '
                               || p_produto);
        cfop := 0;
    ELSIF coalesce(o.opnfcfop, 'N') <> 'S' THEN
        SELECT CASE WHEN p_contribuinte THEN t.gtcfopcod ELSE t.gtcfopncontricms END INTO cfop
        FROM gt t WHERE t.gtcod = g;
    ELSIF inter THEN
        cfop := CASE WHEN p_contribuinte THEN o.opnfcfopcodi ELSE o.opnfcfopcodincontricms END;
    ELSE
        cfop := o.opnfcfopcode;
    END IF;
    IF erro IS NULL AND coalesce(cfop, 0) = 0 THEN
        erro := 'É necessário configurar o CFOP do grupo de tributação ' || gtcod
                || ' para o produto: ' || p_produto;
    END IF;
    cfop := coalesce(cfop, 0);
    RETURN NEXT;
END;
$$;
