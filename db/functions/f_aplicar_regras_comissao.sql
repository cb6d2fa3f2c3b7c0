-- The commission rule of the order saves applied again to order lines and invoice items: each
-- line's three copies (the representative's, the alternative representative's and the collection
-- type's) are taken from the rules in force (crce by the representative's category and the
-- product's commission category in the company; crtc by the representative's category and the
-- collection type). A copy whose rule is missing keeps what it holds; lines with no copy yet get
-- one. Only lines that change are written, each once.
--
-- What it covers, in the company: the orders entered and the sale invoices issued in the period
-- (p_inicio to p_fim, days whole), plus the order p_pvcod and the invoice p_nfcod (either may be
-- NULL; with a NULL period only those two). Cancelled ("EX") orders and invoices are never
-- touched. The commission recalculation runs it for a period; the move of a sale to another
-- representative for that order and its invoice.
--
-- Locks in the program's order: the orders (pv, code order), then their lines (by the update);
-- then the invoices (nf, code order), then their items. A row held by another writer is waited
-- for up to the connection's lock_timeout; rows the caller already holds cost nothing.
--
-- Planned for each call's arguments: a plan cached for any period (after a few calls in one
-- session) reads the year's lines the slow way and doubled the recalculation's time.
CREATE OR REPLACE FUNCTION f_aplicar_regras_comissao(p_empresa integer, p_inicio date, p_fim date,
                                                     p_pvcod integer, p_nfcod integer,
                                                     OUT itens_pedidos integer,
                                                     OUT itens_notas integer)
LANGUAGE plpgsql
SET plan_cache_mode = force_custom_plan
AS $$
BEGIN
    PERFORM 1 FROM pv
    WHERE pvempparcod = p_empresa AND pvsta IS DISTINCT FROM 'EX'
      AND (pvcadhorario >= p_inicio AND pvcadhorario < p_fim + 1 OR pvcod = p_pvcod)
    ORDER BY pvcod
    FOR UPDATE;

    UPDATE pvi l
    SET pvicecod = n.cecod, pvicrcecrcod = n.crcod, pvicrceperccom = n.perccom,
        pvicrcepercdesc = n.percdesc, pvicrcepercded = n.percded,
        pvicrcepercinter = n.percinter, pvicrcepercmin = n.percmin,
        pvicrcecarencia = n.carencia, pvialtcrcecrcod = n.altcrcod,
        pvialtcrceperccom = n.altperccom, pvialtcrcepercdesc = n.altpercdesc,
        pvialtcrcepercded = n.altpercded, pvialtcrcepercinter = n.altpercinter,
        pvialtcrcepercmin = n.altpercmin, pvialtcrcecarencia = n.altcarencia,
        pvicrtcperccom = n.tcperccom, pvicrtcpercdesc = n.tcpercdesc,
        pvicrtcpercded = n.tcpercded
    FROM (
        SELECT i.pvipvcod AS pvcod, i.pviseq AS seq,
               CASE WHEN c1.crcecrcod IS NULL THEN i.pvicecod ELSE c1.crcececod END AS cecod,
               CASE WHEN c1.crcecrcod IS NULL THEN i.pvicrcecrcod ELSE c1.crcecrcod END AS crcod,
               CASE WHEN c1.crcecrcod IS NULL THEN i.pvicrceperccom
                    ELSE coalesce(c1.crceperccom, 0) END AS perccom,
               CASE WHEN c1.crcecrcod IS NULL THEN i.pvicrcepercdesc
                    ELSE coalesce(c1.crcepercdesc, 0) END AS percdesc,
               CASE WHEN c1.crcecrcod IS NULL THEN i.pvicrcepercded
                    ELSE coalesce(c1.crcepercded, 0) END AS percded,
               CASE WHEN c1.crcecrcod IS NULL THEN i.pvicrcepercinter
                    ELSE coalesce(c1.crcepercinter, 0) END AS percinter,
               CASE WHEN c1.crcecrcod IS NULL THEN i.pvicrcepercmin
                    ELSE coalesce(c1.crcepercmin, 0) END AS percmin,
               CASE WHEN c1.crcecrcod IS NULL THEN i.pvicrcecarencia
                    ELSE coalesce(c1.crcecarencia, 0) END AS carencia,
               CASE WHEN c2.crcecrcod IS NULL THEN i.pvialtcrcecrcod ELSE c2.crcecrcod END
                   AS altcrcod,
               CASE WHEN c2.crcecrcod IS NULL THEN i.pvialtcrceperccom
                    ELSE coalesce(c2.crceperccom, 0) END AS altperccom,
               CASE WHEN c2.crcecrcod IS NULL THEN i.pvialtcrcepercdesc
                    ELSE coalesce(c2.crcepercdesc, 0) END AS altpercdesc,
               CASE WHEN c2.crcecrcod IS NULL THEN i.pvialtcrcepercded
                    ELSE coalesce(c2.crcepercded, 0) END AS altpercded,
               CASE WHEN c2.crcecrcod IS NULL THEN i.pvialtcrcepercinter
                    ELSE coalesce(c2.crcepercinter, 0) END AS altpercinter,
               CASE WHEN c2.crcecrcod IS NULL THEN i.pvialtcrcepercmin
                    ELSE coalesce(c2.crcepercmin, 0) END AS altpercmin,
               CASE WHEN c2.crcecrcod IS NULL THEN i.pvialtcrcecarencia
                    ELSE coalesce(c2.crcecarencia, 0) END AS altcarencia,
               CASE WHEN t.crtccrcod IS NULL THEN i.pvicrtcperccom
                    ELSE coalesce(t.crtcperccom, 0) END AS tcperccom,
               CASE WHEN t.crtccrcod IS NULL THEN i.pvicrtcpercdesc
                    ELSE coalesce(t.crtcpercdesc, 0) END AS tcpercdesc,
               CASE WHEN t.crtccrcod IS NULL THEN i.pvicrtcpercded
                    ELSE coalesce(t.crtcpercded, 0) END AS tcpercded
        FROM pv p
        JOIN pvi i ON i.pvipvempparcod = p.pvempparcod AND i.pvipvcod = p.pvcod
        LEFT JOIN est e ON e.estempparcod = p.pvempparcod AND e.estprocod = i.pviprocod
        LEFT JOIN rca r1 ON r1.rcaparcod = p.pvparcod
        LEFT JOIN crce c1 ON c1.crceempparcod = p.pvempparcod AND c1.crcecrcod = r1.rcacrcod
                         AND c1.crcececod = e.estcecod
        LEFT JOIN rca r2 ON r2.rcaparcod = p.pvrcaaltparcod
        LEFT JOIN crce c2 ON c2.crceempparcod = p.pvempparcod AND c2.crcecrcod = r2.rcacrcod
                         AND c2.crcececod = e.estcecod
        LEFT JOIN crtc t ON t.crtcempparcod = p.pvempparcod AND t.crtccrcod = r1.rcacrcod
                        AND t.crtctccod = p.pvtccod
        WHERE p.pvempparcod = p_empresa AND p.pvsta IS DISTINCT FROM 'EX'
          AND (p.pvcadhorario >= p_inicio AND p.pvcadhorario < p_fim + 1
               OR p.pvcod = p_pvcod)
    ) n
    WHERE l.pvipvempparcod = p_empresa AND l.pvipvcod = n.pvcod AND l.pviseq = n.seq
      AND (l.pvicecod, l.pvicrcecrcod, l.pvicrceperccom, l.pvicrcepercdesc, l.pvicrcepercded,
           l.pvicrcepercinter, l.pvicrcepercmin, l.pvicrcecarencia, l.pvialtcrcecrcod,
           l.pvialtcrceperccom, l.pvialtcrcepercdesc, l.pvialtcrcepercded,
           l.pvialtcrcepercinter, l.pvialtcrcepercmin, l.pvialtcrcecarencia, l.pvicrtcperccom,
           l.pvicrtcpercdesc, l.pvicrtcpercded)
          IS DISTINCT FROM
          (n.cecod, n.crcod, n.perccom, n.percdesc, n.percded, n.percinter, n.percmin,
           n.carencia, n.altcrcod, n.altperccom, n.altpercdesc, n.altpercded, n.altpercinter,
           n.altpercmin, n.altcarencia, n.tcperccom, n.tcpercdesc, n.tcpercded);
    GET DIAGNOSTICS itens_pedidos = ROW_COUNT;

    PERFORM 1 FROM nf
    JOIN opnf o ON o.opnfcod = nf.nfopnfcod
    WHERE nf.nfempparcod = p_empresa AND nf.nfsta IS DISTINCT FROM 'EX'
      AND o.opnftopnfcod IN ('VE', 'VV', 'VI')
      AND (nf.nfdtemi >= p_inicio AND nf.nfdtemi < p_fim + 1 OR nf.nfcod = p_nfcod)
    ORDER BY nf.nfcod
    FOR UPDATE OF nf;

    UPDATE nfi l
    SET nficecod = n.cecod, nfipcrcecrcod = n.crcod, nfipcrceperccom = n.perccom,
        nfipcrcepercdesc = n.percdesc, nfipcrcepercded = n.percded,
        nfipcrcepercinter = n.percinter, nfipcrcepercmin = n.percmin,
        nfipcrcecarencia = n.carencia, nfipaltcrcecrcod = n.altcrcod,
        nfipaltcrceperccom = n.altperccom, nfipaltcrcepercdesc = n.altpercdesc,
        nfipaltcrcepercded = n.altpercded, nfipaltcrcepercinter = n.altpercinter,
        nfipaltcrcepercmin = n.altpercmin, nfipaltcrcecarencia = n.altcarencia,
        nfipcrtcperccom = n.tcperccom, nfipcrtcpercdesc = n.tcpercdesc,
        nfipcrtcpercded = n.tcpercded
    FROM (
        SELECT i.nfinfcod AS nfcod, i.nfiseq AS seq,
               CASE WHEN c1.crcecrcod IS NULL THEN i.nficecod ELSE c1.crcececod END AS cecod,
               CASE WHEN c1.crcecrcod IS NULL THEN i.nfipcrcecrcod ELSE c1.crcecrcod END AS crcod,
               CASE WHEN c1.crcecrcod IS NULL THEN i.nfipcrceperccom
                    ELSE coalesce(c1.crceperccom, 0) END AS perccom,
               CASE WHEN c1.crcecrcod IS NULL THEN i.nfipcrcepercdesc
                    ELSE coalesce(c1.crcepercdesc, 0) END AS percdesc,
               CASE WHEN c1.crcecrcod IS NULL THEN i.nfipcrcepercded
                    ELSE coalesce(c1.crcepercded, 0) END AS percded,
               CASE WHEN c1.crcecrcod IS NULL THEN i.nfipcrcepercinter
                    ELSE coalesce(c1.crcepercinter, 0) END AS percinter,
               CASE WHEN c1.crcecrcod IS NULL THEN i.nfipcrcepercmin
                    ELSE coalesce(c1.crcepercmin, 0) END AS percmin,
               CASE WHEN c1.crcecrcod IS NULL THEN i.nfipcrcecarencia
                    ELSE coalesce(c1.crcecarencia, 0) END AS carencia,
               CASE WHEN c2.crcecrcod IS NULL THEN i.nfipaltcrcecrcod ELSE c2.crcecrcod END
                   AS altcrcod,
               CASE WHEN c2.crcecrcod IS NULL THEN i.nfipaltcrceperccom
                    ELSE coalesce(c2.crceperccom, 0) END AS altperccom,
               CASE WHEN c2.crcecrcod IS NULL THEN i.nfipaltcrcepercdesc
                    ELSE coalesce(c2.crcepercdesc, 0) END AS altpercdesc,
               CASE WHEN c2.crcecrcod IS NULL THEN i.nfipaltcrcepercded
                    ELSE coalesce(c2.crcepercded, 0) END AS altpercded,
               CASE WHEN c2.crcecrcod IS NULL THEN i.nfipaltcrcepercinter
                    ELSE coalesce(c2.crcepercinter, 0) END AS altpercinter,
               CASE WHEN c2.crcecrcod IS NULL THEN i.nfipaltcrcepercmin
                    ELSE coalesce(c2.crcepercmin, 0) END AS altpercmin,
               CASE WHEN c2.crcecrcod IS NULL THEN i.nfipaltcrcecarencia
                    ELSE coalesce(c2.crcecarencia, 0) END AS altcarencia,
               CASE WHEN t.crtccrcod IS NULL THEN i.nfipcrtcperccom
                    ELSE coalesce(t.crtcperccom, 0) END AS tcperccom,
               CASE WHEN t.crtccrcod IS NULL THEN i.nfipcrtcpercdesc
                    ELSE coalesce(t.crtcpercdesc, 0) END AS tcpercdesc,
               CASE WHEN t.crtccrcod IS NULL THEN i.nfipcrtcpercded
                    ELSE coalesce(t.crtcpercded, 0) END AS tcpercded
        FROM nf f
        JOIN opnf o ON o.opnfcod = f.nfopnfcod
        JOIN nfi i ON i.nfinfcod = f.nfcod
        LEFT JOIN est e ON e.estempparcod = f.nfempparcod AND e.estprocod = i.nfiprocod
        LEFT JOIN rca r1 ON r1.rcaparcod = f.nfrcaparcod
        LEFT JOIN crce c1 ON c1.crceempparcod = f.nfempparcod AND c1.crcecrcod = r1.rcacrcod
                         AND c1.crcececod = e.estcecod
        LEFT JOIN rca r2 ON r2.rcaparcod = f.nfrcaaltparcod
        LEFT JOIN crce c2 ON c2.crceempparcod = f.nfempparcod AND c2.crcecrcod = r2.rcacrcod
                         AND c2.crcececod = e.estcecod
        LEFT JOIN crtc t ON t.crtcempparcod = f.nfempparcod AND t.crtccrcod = r1.rcacrcod
                        AND t.crtctccod = f.nftccod
        WHERE f.nfempparcod = p_empresa AND f.nfsta IS DISTINCT FROM 'EX'
          AND o.opnftopnfcod IN ('VE', 'VV', 'VI')
          AND (f.nfdtemi >= p_inicio AND f.nfdtemi < p_fim + 1 OR f.nfcod = p_nfcod)
    ) n
    WHERE l.nfinfcod = n.nfcod AND l.nfiseq = n.seq
      AND (l.nficecod, l.nfipcrcecrcod, l.nfipcrceperccom, l.nfipcrcepercdesc,
           l.nfipcrcepercded, l.nfipcrcepercinter, l.nfipcrcepercmin, l.nfipcrcecarencia,
           l.nfipaltcrcecrcod, l.nfipaltcrceperccom, l.nfipaltcrcepercdesc,
           l.nfipaltcrcepercded, l.nfipaltcrcepercinter, l.nfipaltcrcepercmin,
           l.nfipaltcrcecarencia, l.nfipcrtcperccom, l.nfipcrtcpercdesc, l.nfipcrtcpercded)
          IS DISTINCT FROM
          (n.cecod, n.crcod, n.perccom, n.percdesc, n.percded, n.percinter, n.percmin,
           n.carencia, n.altcrcod, n.altperccom, n.altpercdesc, n.altpercded, n.altpercinter,
           n.altpercmin, n.altcarencia, n.tcperccom, n.tcpercdesc, n.tcpercded);
    GET DIAGNOSTICS itens_notas = ROW_COUNT;
END;
$$;
