-- Cancels an invoice (nfsta 'EX') with what it moved, in the program's lock order: the
-- instalments of its titles (f_nf_parcelas) and their documents, then the invoice itself, whose
-- status is checked again under its lock (already 'EX': "Esta nota fical já está cancelada", so
-- a second cancellation moves nothing), then the stock rows of its products in product order.
-- - An own-issue invoice that went out as an electronic note in its company (operation status
--   not 'G', conf_usa_nfe 'S', species 'NF', or 'CF' without a fiscal printer's serial: the
--   sender issues those as NFC-e) must first be voided or denied, or authorised and cancelled,
--   at the tax authority (the nfe row's protocols); otherwise one of the two refusals below. A
--   coupon a fiscal printer documented (nf_numserieecf) has no such protocol.
-- - Stock, unless the operation does not move it (opnf_nao_mov_est 'S'): the items back in item
--   order in one f_insert_estmv_lista call (the rows of one f_insert_estmv each) with the other
--   nature than the operation's ('E' for an exit), the operation's status, the item's packaging
--   and quantity; the pending stock through f_insert_estpendmv (an exit's whole quantity when
--   the operation handles damaged goods, opnfestpend 'S'; an entry's nfiqtdedevolpend whenever
--   above 0); an entry's nfiqtdedevolreprocesso through f_insert_estreprocessomv; each nfilote
--   row through f_insert_estlotemv (and its nfiloteqtdedevolpend through
--   f_insert_estlotependmv). History "CANCELAMENTO DE NOTAFISCAL" (a client's return:
--   "CANCELAMENTO DE DEVOLUÇÃO DE CLIENTE SEM DOC CLIENTE", kind "CANCELAMENTO"), document the
--   invoice's code.
-- - A future-sale delivery (nfvendfutnfcod) gives its quantities back to the client's stock
--   kept with the company (estcli, by product and packaging), when its party is a client (a
--   coupon sale's delivery goes to the company itself).
-- - Titles as cancelling their account does: instalments not yet 'X' become 'X' and documents
--   not yet 'EX' become 'EX' (with their status row in docs), each marked (cprpgcancconta,
--   doccancconta 'S') so that undoing the account's cancellation restores exactly these. A
--   document already settled, anticipated or in custody (money posted) refuses: its settlement
--   is reversed first.
-- - An nfs row 'EX' with the reason in nfsobs closes the invoice's open state row.
-- Returns the invoice's code. The two-argument form cancels without a reason.
CREATE OR REPLACE FUNCTION f_cancelar_nf(p_nfcod integer, p_usuario integer, p_motivo text)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    n nf%ROWTYPE;
    o opnf%ROWTYPE;
    p nfe%ROWTYPE;
    agora timestamp := now();
    natureza text;
    historico text := 'CANCELAMENTO DE NOTAFISCAL';
    origem text := 'CANCELAMENTO DE NOTA FISCAL';
    tipo text := 'CANCELAMENTO NF';
    d record;
    i record;
BEGIN
    n := f_nf_da_chave(p_nfcod);
    -- a client's return (an entry referring to the sale it returns) carries the texts of the
    -- return's own cancellation
    IF n.nfdevolnfcod IS NOT NULL
       AND EXISTS (SELECT 1 FROM opnf WHERE opnfcod = n.nfopnfcod AND opnfnat = 'E') THEN
        historico := 'CANCELAMENTO DE DEVOLUÇÃO DE CLIENTE SEM DOC CLIENTE';
        tipo := 'CANCELAMENTO';
    END IF;
    -- 1. the instalments of its titles, then their documents
    PERFORM 1 FROM cprpg g
    JOIN f_nf_parcelas(n.nfcod) t
      ON g.cprpgcprempparcod = t.empresa AND g.cprpgcprcod = t.conta AND g.cprpgcod = t.parcela
    ORDER BY g.cprpgcprempparcod, g.cprpgcprcod, g.cprpgcod
    FOR UPDATE OF g;
    PERFORM 1 FROM doc
    WHERE doccod IN (SELECT e.cdedoccod FROM cde e JOIN f_nf_parcelas(n.nfcod) t
                     ON e.cdecprpgcprempparcod = t.empresa AND e.cdecprpgcprcod = t.conta
                     AND e.cdecprpgcod = t.parcela)
    ORDER BY doccod
    FOR UPDATE;
    -- 2. the invoice, its status checked again under the lock
    SELECT * INTO n FROM nf WHERE nfcod = p_nfcod FOR UPDATE;
    IF n.nfsta = 'EX' THEN
        RAISE EXCEPTION 'Esta nota fical já está cancelada' USING ERRCODE = 'check_violation';
    END IF;
    SELECT * INTO o FROM opnf WHERE opnfcod = n.nfopnfcod;
    IF n.nftipoemissao = 'P' AND coalesce(o.opnfsta, '') <> 'G'
       AND (o.opnfesp = 'NF' OR (o.opnfesp = 'CF' AND coalesce(n.nf_numserieecf, '') = ''))
       AND EXISTS (SELECT 1 FROM conf WHERE confempparcod = n.nfempparcod AND conf_usa_nfe = 'S')
    THEN
        SELECT * INTO p FROM nfe WHERE nfenfcod = n.nfcod;
        IF coalesce(p.nfe_infinut_nprot, '') = '' AND coalesce(p.nfe_infdeneg_nprot, '') = '' THEN
            IF coalesce(p.nfe_infprot_nprot, '') = '' THEN
                RAISE EXCEPTION E'Essa nota não foi enviada para a receita. \r\nPara cancelar essa nota é necessário primeiramente enviar e cancelar na receita.'
                    USING ERRCODE = 'check_violation';
            ELSIF coalesce(p.nfe_infcanc_nprot, '') = '' THEN
                RAISE EXCEPTION E'Essa nota não foi cancelada nem inutilizada na receita. \r\nPara cancelar essa nota é necessário primeiramente cancelar ou inutilizar na receita.'
                    USING ERRCODE = 'check_violation';
            END IF;
        END IF;
    END IF;
    -- 3. stock, the products' rows locked in product order first
    IF coalesce(o.opnf_nao_mov_est, 'N') <> 'S' THEN
        natureza := CASE WHEN o.opnfnat = 'E' THEN 'S' ELSE 'E' END;
        -- f_insert_estmv_lista locks the items' rows in product order; an invoice with lots has
        -- the rows of every product of its items and lots locked here first
        IF EXISTS (SELECT 1 FROM nfilote WHERE nfilotenfcod = n.nfcod) THEN
            PERFORM 1 FROM est
            WHERE estempparcod = n.nfempparcod
              AND estprocod IN (SELECT nfiprocod FROM nfi WHERE nfinfcod = n.nfcod
                                UNION SELECT nfiloteprocod FROM nfilote
                                WHERE nfilotenfcod = n.nfcod)
            ORDER BY estprocod
            FOR UPDATE;
        END IF;
        -- the items back in item order, in one call: f_insert_estmv_lista writes the rows and
        -- stock of one f_insert_estmv per item
        PERFORM f_insert_estmv_lista(array_agg(n.nfempparcod ORDER BY it.nfiseq),
                                     array_agg(it.nfiprocod ORDER BY it.nfiseq),
                                     array_agg(it.nfiuvecod ORDER BY it.nfiseq),
                                     array_agg(it.nfiuvedes::text ORDER BY it.nfiseq),
                                     array_agg(it.nfiuveun::text ORDER BY it.nfiseq),
                                     array_agg(it.nfiuvemult::numeric ORDER BY it.nfiseq),
                                     natureza, o.opnfsta,
                                     array_agg(it.nfiqtde::numeric ORDER BY it.nfiseq), origem,
                                     historico, n.nfcod, p_usuario, n.nfparcod, n.nfopnfcod,
                                     tipo)
        FROM nfi it WHERE it.nfinfcod = n.nfcod
        HAVING count(*) > 0;
        -- pending stock (damaged goods) and an entry's reprocessing, item by item
        IF o.opnfestpend = 'S' OR o.opnfnat = 'E' THEN
            FOR i IN SELECT * FROM nfi WHERE nfinfcod = n.nfcod ORDER BY nfiseq LOOP
                -- an entry's damaged parts went to the pending stock whatever its operation
                IF o.opnfnat = 'E' THEN
                    IF coalesce(i.nfiqtdedevolpend, 0) > 0 THEN
                        PERFORM f_insert_estpendmv(n.nfempparcod, i.nfiprocod, i.nfiuvecod,
                                                   i.nfiuvedes, i.nfiuveun,
                                                   i.nfiuvemult::numeric, natureza,
                                                   o.opnfsta, i.nfiqtdedevolpend::numeric,
                                                   origem, historico, n.nfcod, p_usuario);
                    END IF;
                ELSIF o.opnfestpend = 'S' THEN
                    PERFORM f_insert_estpendmv(n.nfempparcod, i.nfiprocod, i.nfiuvecod,
                                               i.nfiuvedes, i.nfiuveun,
                                               i.nfiuvemult::numeric, natureza, o.opnfsta,
                                               i.nfiqtde::numeric, origem, historico,
                                               n.nfcod, p_usuario);
                END IF;
                IF o.opnfnat = 'E' AND coalesce(i.nfiqtdedevolreprocesso, 0) > 0 THEN
                    PERFORM f_insert_estreprocessomv(n.nfempparcod, i.nfiprocod, i.nfiuvecod,
                                                     i.nfiuvedes, i.nfiuveun,
                                                     i.nfiuvemult::numeric, natureza, o.opnfsta,
                                                     i.nfiqtdedevolreprocesso::numeric, origem,
                                                     historico, n.nfcod, p_usuario);
                END IF;
            END LOOP;
        END IF;
        FOR i IN SELECT * FROM nfilote WHERE nfilotenfcod = n.nfcod
                 ORDER BY nfilotenfiseq, nfilotelotecod LOOP
            PERFORM f_insert_estlotemv(n.nfempparcod, i.nfiloteprocod, i.nfiloteuvecod,
                                       i.nfiloteuvedes, i.nfiloteuveun,
                                       i.nfiloteuvemult::numeric, i.nfilotelotecod, natureza,
                                       o.opnfsta, i.nfiloteqtde::numeric, origem, historico,
                                       n.nfcod, p_usuario);
            IF coalesce(i.nfiloteqtdedevolpend, 0) > 0 THEN
                PERFORM f_insert_estlotependmv(n.nfempparcod, i.nfiloteprocod, i.nfiloteuvecod,
                                               i.nfiloteuvedes, i.nfiloteuveun,
                                               i.nfiloteuvemult::numeric, i.nfilotelotecod,
                                               natureza, o.opnfsta,
                                               i.nfiloteqtdedevolpend::numeric, origem,
                                               historico, n.nfcod, p_usuario);
            END IF;
        END LOOP;
    END IF;
    -- 4. a future-sale delivery gives back what it delivered to a client (a coupon sale's
    -- delivery goes to the company, which holds no client stock)
    IF n.nfvendfutnfcod IS NOT NULL THEN
        INSERT INTO estcli AS c (estcliparcod, estcliprocod, estcliuvessegcod, estcliest)
        SELECT n.nfparcod, it.nfiprocod, it.nfiuvecod, sum(coalesce(it.nfiqtde, 0))
        FROM nfi it WHERE it.nfinfcod = n.nfcod
          AND EXISTS (SELECT 1 FROM cli WHERE cliparcod = n.nfparcod)
        GROUP BY it.nfiprocod, it.nfiuvecod
        ON CONFLICT (estcliparcod, estcliprocod, estcliuvessegcod)
        DO UPDATE SET estcliest = coalesce(c.estcliest, 0) + EXCLUDED.estcliest;
    END IF;
    -- 5. titles
    FOR d IN SELECT doccod, docempparcod, docsta FROM doc
             WHERE doccod IN (SELECT e.cdedoccod FROM cde e JOIN f_nf_parcelas(n.nfcod) t
                              ON e.cdecprpgcprempparcod = t.empresa AND e.cdecprpgcprcod = t.conta
                              AND e.cdecprpgcod = t.parcela)
               AND coalesce(docsta, '') <> 'EX'
             ORDER BY doccod LOOP
        IF d.docsta IN ('BA', 'AN', 'CS') THEN
            RAISE EXCEPTION 'O documento % da nota já foi baixado, antecipado ou está em custódia: estorne-o antes de cancelar a nota.',
                d.doccod USING ERRCODE = 'check_violation';
        END IF;
        UPDATE doc SET docsta = 'EX', docdsta = agora, docfunparcod = p_usuario,
                       doccancconta = 'S'
        WHERE doccod = d.doccod;
        INSERT INTO docs (docsdocempparcod, docsdoccod, docsdocsta, docsd, docsfunparcod)
        VALUES (d.docempparcod, d.doccod, 'EX', agora, p_usuario);
    END LOOP;
    UPDATE cprpg g SET cprpgsta = 'X', cprpgcancconta = 'S', cprpgfunparcod = p_usuario
    FROM f_nf_parcelas(n.nfcod) t
    WHERE g.cprpgcprempparcod = t.empresa AND g.cprpgcprcod = t.conta AND g.cprpgcod = t.parcela
      AND coalesce(g.cprpgsta, '') <> 'X';
    -- 6. the invoice and its state history
    UPDATE nf SET nfsta = 'EX', nfaltusuparcod = p_usuario, nfalthorario = agora
    WHERE nfcod = n.nfcod;
    UPDATE nfs SET nfsdhf = agora
    WHERE nfsnfempparcod = n.nfempparcod AND nfsnfparcod = n.nfparcod AND nfsnfnum = n.nfnum
      AND nfsnfserie = n.nfserie AND nfsdhf IS NULL;
    INSERT INTO nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi, nfsobs,
                     nfsparcod)
    VALUES (n.nfempparcod, n.nfparcod, n.nfnum, n.nfserie, 'EX', agora, left(p_motivo, 254),
            p_usuario);
    RETURN n.nfcod;
END;
$$;

CREATE OR REPLACE FUNCTION f_cancelar_nf(p_nfcod integer, p_usuario integer)
RETURNS integer
LANGUAGE sql
AS $$
    SELECT f_cancelar_nf(p_nfcod, p_usuario, NULL::text);
$$;
