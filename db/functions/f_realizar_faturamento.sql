-- Bills one order into its invoice(s), in the program's lock order: the order's row (status and
-- the other conditions of f_fat_verificacoes checked again under it, unless this transaction's
-- f_validar_faturamento passed on the same row version), the client's row, the
-- number sequence of the operation's layout (every number the order needs drawn before; none
-- drawn refuses), the stock rows of its products in product order (read there once: the tax
-- rules, lots and movements of its invoices take each product's row from that read). Arguments: the user's employee party code,
-- company, order, the bank-slip collection type for an order whose bank slip has no bank (0:
-- none), now, departure (date and time), carrier, vehicle, driver (0: none).
--
-- First the order 'FT' with its history row; then, per invoice (one per 990 billed lines, in
-- product order), in the newer vocabulary:
-- the header (own issue, model 55, status 'FT'), its items with the item tax rules
-- (f_fat_destino, f_fat_tributacao_item, f_fat_impostos_item) and the main packaging of the
-- line (nfipuve* = nfiuve*, 'P'), the totals (goods + IPI + linked IPI + ST − discount, the
-- freight ICMS retention on that, then the client's bank-slip and other charges per
-- instalment, and — on the order's first invoice — its freight and insurance, spread over the
-- items with its other expenses), the notes (the tax groups' messages, and the order's notes
-- on its first invoice), lots (f_apontar_lote, for products kept by lot), stock out (as
-- f_insert_estmv would, unless the operation moves none; each stock row written once, its
-- reservation recounted in the same update — f_reserva_produtos, the order already billed, so
-- its lines no longer hold stock), its titles when the operation makes them
-- (GeraTitulosNota: the order's own instalments, their values in proportion, else the client's
-- or the plan's terms from the issue or departure date, moved to working days as the company
-- says; automatic effectivation: each instalment's document 'LA' with its history and link),
-- its state row 'FT' and its nfe row; the items are written complete, as f_atualizar_nfidet
-- would leave them (every value the NF-e reads, empty ones 0). Then the client's purchase
-- dates (sale operations), the loading's divergence (lines loaded short of what was attended),
-- the reservation of the products billed recomputed by f_tratar_reserva when no stock moved,
-- and those products recorded for the next f_tratar_reserva(company) of the transaction.
--
-- One row: column 0 the first invoice's code (0 on a refusal or failure), column 1 its number,
-- column 2 its code again, column 3 the message ("Pedido já faturado." …, the failure's text,
-- or the invoices made). A failure undoes everything the call wrote, its numbers too.
CREATE OR REPLACE FUNCTION f_realizar_faturamento(p_funcionario integer, p_empresa integer,
                                                  p_pedido integer, p_tcboleto integer,
                                                  p_agora timestamp, p_saida timestamp,
                                                  p_transportadora integer,
                                                  p_veiculo integer, p_motorista integer)
RETURNS TABLE (resultado integer, numero integer, codigo integer, mensagem text)
LANGUAGE plpgsql ROWS 1
SET jit = off
-- generic plans from the start: no plan here is better for knowing the values, and the
-- statements a custom plan tempts (the instalments' origin, the client's charges) would be
-- planned again on every call
SET plan_cache_mode = force_generic_plan
-- and on the keys' indexes: those plans are made at the session's first billing, and the tables
-- it writes (items, movements, titles) may then be empty or small; a sequential scan planned
-- there would be kept for the session, and within one transaction billing a thousand orders it
-- would read every item written before (see f_nf_da_chave)
SET enable_seqscan = off
AS $$
DECLARE
    recusa text;
    v pv%ROWTYPE;
    o opnf%ROWTYPE;
    c record;
    d record;
    s record;
    it record;
    l record;
    tc_nf integer;
    boleto boolean := false;
    sem_banco boolean := false;
    linhas integer;
    notas integer;
    numeros integer[] := '{}';
    series text[] := '{}';
    k integer;
    nf_cod integer;
    primeira integer;
    texto text := '';
    produtos integer[];
    tot record;
    valor numeric;
    frete numeric;
    seguro numeric;
    despesas numeric;
    retido record;
    parcelas integer;
    prazos text;
    dias integer[];
    conta integer;
    base_venc date;
    doc_cod integer;
    situacao text;
    sta_estoque text;
    sem_estoque integer;
    com_estoque integer;
    com_lote integer;
    estoques est[];
BEGIN
    -- checked again under the order's lock, unless f_validar_faturamento of this transaction
    -- found it billable on the row version it still has (its lock is then held already)
    IF current_setting('orvalek.faturamento_validado', true)
       IS DISTINCT FROM f_fat_versao_pedido(p_empresa, p_pedido) THEN
        SELECT string_agg(m, E'\r\n') INTO recusa
        FROM f_fat_verificacoes(p_empresa, p_pedido, false) m;
        IF recusa IS NOT NULL THEN
            RETURN QUERY SELECT 0, 0, 0, recusa;
            RETURN;
        END IF;
    END IF;
    BEGIN
        SELECT * INTO v FROM pv WHERE pvcod = p_pedido AND pvempparcod = p_empresa;
        PERFORM 1 FROM cli WHERE cliparcod = v.pvcliparcod FOR UPDATE;
        SELECT * INTO o FROM opnf WHERE opnfcod = v.pvopnfcod;
        IF coalesce(o.opnf_nao_mov_est, 'N') <> 'S' THEN
            sta_estoque := f_estoque_status(o.opnfsta);
        END IF;
        -- the four settings billing reads (the company's row is wide)
        SELECT x.conffatdsaid, x.confefetivarauto, x.conf_parcdiasemana, x.conf_parcferiado
        INTO c FROM conf x WHERE x.confempparcod = p_empresa;
        SELECT * INTO d FROM f_fat_destino(p_empresa, v.pvopnfcod, v.pvcliparcod, v.pvufmf);
        SELECT coalesce(x.tctdoc = 'BO', false),
               coalesce(x.tctdoc = 'BO' AND coalesce(x.tcban, 0) = 0, false)
        INTO boleto, sem_banco
        FROM tc x WHERE x.tccod = v.pvtccod;
        tc_nf := CASE WHEN sem_banco AND coalesce(p_tcboleto, 0) > 0 THEN p_tcboleto
                      ELSE v.pvtccod END;
        SELECT count(*), array_agg(DISTINCT i.pviprocod ORDER BY i.pviprocod) INTO linhas, produtos
        FROM pvi i
        WHERE i.pvipvempparcod = p_empresa AND i.pvipvcod = p_pedido
          AND coalesce(CASE WHEN v.pvcarcod > 0 THEN i.pviqtdeatecar ELSE i.pviqtdeate END, 0) > 0;
        notas := (linhas + 989) / 990;
        -- every number first (the sequence before the stock rows), then the stock rows
        FOR k IN 1 .. notas LOOP
            SELECT * INTO s FROM f_seqnf(p_empresa, v.pvopnfcod);
            IF s.numero <= 0 THEN
                RAISE EXCEPTION 'Nenhuma sequência de nota fiscal para a operação % na empresa %.',
                    v.pvopnfcod, p_empresa USING ERRCODE = 'no_data_found';
            END IF;
            numeros := numeros || s.numero;
            series := series || s.serie::text;
        END LOOP;
        PERFORM set_config('orvalek.faturamento_sequencia', concat_ws('/', p_empresa, v.pvopnfcod),
                           true);
        -- locked and read once: the invoices' tax rules, lots and movements take the products'
        -- stock rows from here (every read of a row updated earlier in the transaction walks
        -- its versions)
        SELECT coalesce(array_agg(x.e ORDER BY (x.e).estprocod), '{}') INTO estoques
        FROM (SELECT e FROM est e
              WHERE e.estempparcod = p_empresa AND e.estprocod = ANY (produtos)
              ORDER BY e.estprocod FOR UPDATE) x;
        com_estoque := cardinality(estoques);
        SELECT count(*) INTO com_lote FROM unnest(estoques) u WHERE u.estusacontrolelote = 'S';
        -- the order billed before its invoices are written, so that the stock out recounts the
        -- products' reservation without it in the same update of each stock row
        UPDATE pvs SET pvsdhf = now()
        WHERE pvspvcod = p_pedido AND pvspvempparcod = p_empresa AND pvspvsta = v.pvsta
          AND pvsdhf IS NULL;
        UPDATE pv SET pvsta = 'FT' WHERE pvcod = p_pedido AND pvempparcod = p_empresa;
        INSERT INTO pvs (pvspvempparcod, pvspvcod, pvsparcod, pvspvsta, pvsdhi, pvsobs,
                         pvspvtccod, pvspvppcod)
        VALUES (p_empresa, p_pedido, p_funcionario, 'FT', now(), 'Pedido Faturado pelo sistema.',
                v.pvtccod, v.pvplpgcod);
        FOR k IN 1 .. notas LOOP
            INSERT INTO nf (nfempparcod, nfparcod, nfnum, nfserie, nfopnfcod, nfopnfesp, nfespecie,
                            nfsta, nftipoemissao, nfmodelo, nfdtemi, nfdtsai, nfhrsai,
                            nfcadhorario, nfcadusuparcod, nfrcaparcod, nfrcaauxparcod,
                            nfsupparcod, nfpvcod, nftccod, nfplpgcod, nftranspcod, nfveicod,
                            nfmotparcod, nfcarcod, nftipofrete, nf_apelido, nf_cnpjcpf_ecf,
                            nf_numserieecf, nf_av_codigo, nf_cg_codigo, nf_tipo_venda,
                            nf_qtde_cestas, nf_p_form, nfqtdediasp)
            VALUES (p_empresa, v.pvcliparcod, numeros[k], series[k], v.pvopnfcod, o.opnfesp,
                    o.opnfesp, 'FT', 'P', '55', p_agora::date, p_saida::date, p_saida::time,
                    p_agora, p_funcionario, v.pvrcaparcod, v.pvrcaauxparcod, v.pvsupparcod,
                    v.pvcod, tc_nf, v.pvplpgcod, p_transportadora, p_veiculo, p_motorista,
                    v.pvcarcod, CASE WHEN coalesce(v.pvtipofrete, '0') = '0' THEN 'C' ELSE 'F' END,
                    v.pv_apelido, v.pvecfcpf, v.pvecfnumserie, v.pv_av_codigo, v.pv_cg_codigo,
                    v.pv_tipo_venda, v.pv_qtde_cestas,
                    CASE WHEN o.opnfsta IN ('GC', 'C') THEN 'S' ELSE 'N' END, 0)
            RETURNING nf.nfcod INTO nf_cod;
            primeira := coalesce(primeira, nf_cod);
            WITH itens AS MATERIALIZED (
                SELECT row_number() OVER (ORDER BY i.pviprocod, i.pviseq) AS seq, i.*, u.uvedes,
                       u.uveun, u.uvemult, u.uvepesobruto, u.uvepesoliq, u.uvevolume,
                       CASE WHEN v.pvcarcod > 0 THEN i.pviqtdeatecar ELSE i.pviqtdeate END AS qtde
                FROM pvi i
                LEFT JOIN uve_base u ON u.uvecod = i.pviuvecod
                WHERE i.pvipvempparcod = p_empresa AND i.pvipvcod = p_pedido
                  AND coalesce(CASE WHEN v.pvcarcod > 0 THEN i.pviqtdeatecar
                                    ELSE i.pviqtdeate END, 0) > 0
            ), calc AS MATERIALIZED (
                SELECT i.*, g.gtcod, g.cfop, f_fat_recusar(g.erro) AS recusa,
                       i.qtde::numeric * coalesce(i.pvivlven, 0) AS valortotal, x.*
                FROM itens i
                LEFT JOIN unnest(estoques) e ON e.estprocod = i.pviprocod
                CROSS JOIN LATERAL f_fat_tributacao_item(p_empresa, v.pvopnfcod, i.pviprocod,
                                                         d.uf_empresa, d.uf_destino,
                                                         d.contribuinte, d.beneficio, e) g
                CROSS JOIN LATERAL f_fat_impostos_item(p_empresa, v.pvopnfcod, g.gtcod,
                                                       d.contribuinte, i.pviprocod, d.livro,
                                                       d.uf_empresa, d.uf_destino,
                                                       i.qtde::numeric,
                                                       i.qtde::numeric * coalesce(i.pvivlven, 0),
                                                       e) x
                WHERE i.seq > (k - 1) * 990 AND i.seq <= k * 990
            ), gravados AS (
                INSERT INTO nfi (nfinfcod, nfiseq, nfiprocod, nfiuvecod, nfiuvedes, nfiuveun,
                                 nfiuvemult, nfiuvenf, nfipuvecod, nfipuvedes, nfipuveun,
                                 nfipuvemult, nfipqtde, nfiqtde, nfippcod, nfiforparcod,
                                 nficfopcod, nficstcod, nficsosncod, nfigtcod, nfigtmens, nfivl,
                                 nfivlunit, nfivltabunit, nfivv, nfivldesc, nfimodbcicms,
                                 nfibcicms, nfialiqicms, nfivlicms, nfipercredbcicms,
                                 nfigtpauta, nfivlpautaicms, nfivlisento, nfivloutros,
                                 nfivlipi, nfiipi_cst, nficstipicod, nfialiqipi,
                                 nfimodbcicmsret, nfigtpautaret, nfivlpautaicmsst, nfigtaliqiva,
                                 nfipercredbcicmsst, nfigtaliqicmsret, nfibcicmsst,
                                 nfivlicmsst, nfialiqicmsst, nfialiqcredsn, nfivlcredicmssn,
                                 nfialiqpis, nficstpiscofinscod, nfipis_aliqvalor,
                                 nfipis_percred, nfivlpautapis, nfibcpis, nfivlpis,
                                 nfialiqcofins, nficofins_cst, nficofins_aliqvalor,
                                 nficofins_percred, nfivlpautacofins, nfibccofins, nfivlcofins,
                                 nfivlfrete, nfivlseguro, nfivloutrasdesp, nficcsa, nfialiqtare,
                                 nfi_tp_perc_cred_extra, nfiitem, nfi_vvinculado,
                                 nfi_val_vendido, nfi_qtde_bon, nfi_cesta_id, nficustoreal,
                                 nfipvcfi, nfipvcme, nfipvcmf, nfipvccb, nficecod, nfipcrcecrcod,
                                 nfipcrceperccom, nfipcrcepercdesc, nfipcrcepercded,
                                 nfipcrcepercinter, nfipcrcepercmin, nfipcrcecarencia,
                                 nfipaltcrcecrcod, nfipaltcrceperccom, nfipaltcrcepercdesc,
                                 nfipaltcrcepercded, nfipaltcrcepercinter, nfipaltcrcepercmin,
                                 nfipaltcrcecarencia, nfipcrtcperccom, nfipcrtcpercdesc,
                                 nfipcrtcpercded, nfi_lpclp_perc_com, nfi_orig_uvessegcod,
                                 nfi_orig_uveun, nfi_orig_uvemult, nfi_orig_qtde,
                                 nfi_orig_qtdeate, nfi_orig_qtdeatecar, nfi_orig_vv,
                                 nfi_orig_vvate, nfibasedebcred, nficadusuparcod,
                                 nficadhorario)
                SELECT nf_cod, x.seq - (k - 1) * 990, x.pviprocod, x.pviuvecod, x.uvedes,
                       x.uveun, coalesce(x.pviuvemult, x.uvemult, 1), 'P', x.pviuvecod, x.uvedes,
                       x.uveun, coalesce(x.pviuvemult, x.uvemult, 1), x.qtde, x.qtde, p_pedido,
                       coalesce((SELECT f.fpeforparcod FROM fpe f WHERE f.fpeempparcod = p_empresa
                                   AND f.fpeprocod = x.pviprocod
                                 ORDER BY f.fpetipo = 'P' DESC, f.fpeforparcod LIMIT 1), 0),
                       x.cfop, x.nfigtcst, x.nfigtcsosncod, x.gtcod, x.nfigtmens, b.vl,
                       b.unitario, coalesce(x.pvivltab, x.pvivv, b.unitario),
                       coalesce(x.pvivv, x.pvivltab, b.unitario), coalesce(x.nfivdesc, 0),
                       x.nfimodbcicms, coalesce(x.nfivbcicms, 0), coalesce(x.nfialiqicms, 0),
                       f_arredonda_par(coalesce(x.nfivbcicms, 0)
                                       * coalesce(x.nfialiqicms, 0)::numeric / 100, 2),
                       coalesce(x.nfigtpercrbcicms, 0), x.nfigtpauta, coalesce(x.nfigtpauta, 0),
                       coalesce(x.nfivisento, 0), coalesce(x.nfivoutros, 0),
                       coalesce(x.nfivipi, f_arredonda_par(b.vl * coalesce(x.nfipercipi, 0)::numeric
                                                           / 100, 2)),
                       x.nfiipi_cst, x.nfiipi_cst, coalesce(x.nfipercipi, 0), x.nfimodbcicmsret,
                       x.nfigtpautaret, coalesce(x.nfigtpautaret, 0), x.nfigtaliqiva,
                       coalesce(x.nfigtpercrbcicmsret, 0), x.nfigtaliqicmsret,
                       coalesce(x.nfivbcicmsret, 0), coalesce(x.nfivret, 0),
                       coalesce(CASE WHEN coalesce(x.nfivret, 0) <> 0 THEN x.nfigtaliqicmsret END,
                                0),
                       coalesce(x.nfipcredsn, 0), coalesce(x.nfivcredicmssn, 0),
                       coalesce(x.nfipis, 0), b.cst, x.nfipis_aliqvalor, x.nfipis_percred,
                       b.pautapis, b.bcpis,
                       f_nf_valor_piscofins(b.cst, b.bcpis, x.nfipis::numeric, x.qtde::numeric,
                                            b.pautapis),
                       coalesce(x.nficofins, 0), coalesce(x.nficofins_cst, b.cst),
                       x.nficofins_aliqvalor, x.nficofins_percred, b.pautacofins, b.bccofins,
                       f_nf_valor_piscofins(b.cst, b.bccofins, x.nficofins::numeric,
                                            x.qtde::numeric, b.pautacofins),
                       0, 0, 0, x.nficcsa, x.nfialiqtare,
                       x.nfi_tp_perc_cred_extra, x.nfiitem,
                       x.qtde::numeric * coalesce(x.pvi_vvinculado, 0), x.pvi_val_vendido,
                       x.pvi_qtde_bon, x.pvi_cesta_id, x.pvicustoreal, x.pvivcfi, x.pvivcme,
                       x.pvivcmf, x.pvivccb, x.pvicecod, x.pvicrcecrcod, x.pvicrceperccom,
                       x.pvicrcepercdesc, x.pvicrcepercded, x.pvicrcepercinter,
                       x.pvicrcepercmin, x.pvicrcecarencia, x.pvialtcrcecrcod,
                       x.pvialtcrceperccom, x.pvialtcrcepercdesc, x.pvialtcrcepercded,
                       x.pvialtcrcepercinter, x.pvialtcrcepercmin, x.pvialtcrcecarencia,
                       x.pvicrtcperccom, x.pvicrtcpercdesc, x.pvicrtcpercded,
                       x.pvi_lpclp_perc_com, x.pvi_orig_uvessegcod, x.pvi_orig_uveun,
                       x.pvi_orig_uvemult, x.pvi_orig_qtde, x.pvi_orig_qtdeate,
                       x.pvi_orig_qtdeatecar, x.pvi_orig_vv, x.pvi_orig_vvate,
                       x.pvibasedebcred, p_funcionario, p_agora
                FROM calc x
                CROSS JOIN LATERAL (
                    SELECT a.*,
                           CASE WHEN a.cst IN ('01', '02')
                                THEN f_arredonda_par(a.vl * (1 - coalesce(x.nfipis_percred, 0)::numeric
                                                                 / 100), 2)
                                ELSE 0 END AS bcpis,
                           CASE WHEN a.cst IN ('01', '02')
                                THEN f_arredonda_par(a.vl * (1 - coalesce(x.nficofins_percred, 0)::numeric
                                                                 / 100), 2)
                                ELSE 0 END AS bccofins
                    FROM (SELECT coalesce(x.nfivt, 0) AS vl,
                                 coalesce(x.nfipis_cst, x.nficofins_cst) AS cst,
                                 coalesce(x.nfipis_aliqvalor, 0) AS pautapis,
                                 coalesce(x.nficofins_aliqvalor, 0) AS pautacofins,
                                 coalesce(x.pvivlven,
                                          CASE WHEN x.qtde <> 0
                                               THEN round(coalesce(x.nfivt, 0) / x.qtde::numeric, 4)
                                          END, 0) AS unitario) a
                ) b
            )
            SELECT count(x.recusa) AS recusas, sum(x.cab_vp) AS vp, sum(x.cab_vodesc) AS vodesc,
                   sum(x.cab_bcicms) AS bcicms, sum(x.cab_vicms) AS vicms,
                   sum(x.cab_visento) AS visento, sum(x.cab_voutros) AS voutros,
                   sum(x.cab_vipi) AS vipi, sum(x.cab_bcicmssub) AS bcicmssub,
                   sum(x.cab_vicmssub) AS vicmssub,
                   sum(x.qtde::numeric * coalesce(x.pvi_vvinculado, 0)) AS vinculado,
                   sum(x.qtde * coalesce(x.uvepesobruto, 0)) AS pesob,
                   sum(x.qtde * coalesce(x.uvepesoliq, 0)) AS pesol,
                   sum(x.qtde * coalesce(x.uvevolume, 0)) AS vol,
                   count(*) AS itens,
                   array_agg(DISTINCT x.gtcod) AS grupos
            INTO tot FROM calc x;
            valor := tot.vp + tot.vipi + tot.vinculado + tot.vicmssub - tot.vodesc;
            SELECT * INTO retido FROM f_fat_frete_retido(d.uf_empresa, d.uf_destino, valor);
            -- terms of the titles: the order's instalments, else the client's or the plan's
            parcelas := 0;
            IF o.opnfcpr = 'S' THEN
                SELECT count(*) INTO parcelas FROM pvplpg WHERE pvplpgpvcod = p_pedido;
                IF parcelas = 0 THEN
                    SELECT coalesce((SELECT clippparc FROM clipp
                                     WHERE clippcliparcod = v.pvcliparcod
                                       AND clippppcod = v.pvplpgcod),
                                    (SELECT plpgcondicao FROM plpg WHERE plpgcod = v.pvplpgcod))
                    INTO prazos;
                    dias := string_to_array(regexp_replace(regexp_replace(coalesce(prazos, ''),
                                                                          '\s', '', 'g'),
                                                           ';+$', ''), ';')::integer[];
                    parcelas := coalesce(cardinality(dias), 0);
                END IF;
            END IF;
            despesas := parcelas * (CASE WHEN boleto THEN coalesce((SELECT clidespbol FROM cli
                                                WHERE cliparcod = v.pvcliparcod), 0) ELSE 0 END
                                    + coalesce((SELECT cliodesp FROM cli
                                                WHERE cliparcod = v.pvcliparcod), 0))::numeric;
            frete := CASE WHEN k = 1 THEN coalesce(v.pvvlfrete, 0) ELSE 0 END;
            seguro := CASE WHEN k = 1 THEN coalesce(v.pvvlseguro, 0) ELSE 0 END;
            UPDATE nf SET nfvlpro = tot.vp, nfvldesc = tot.vodesc, nfbcicms = tot.bcicms,
                          nfvlicms = tot.vicms, nfvlisento = tot.visento,
                          nfvloutros = tot.voutros, nfvlipi = tot.vipi,
                          nfbcicmsst = tot.bcicmssub, nfvlicmsst = tot.vicmssub,
                          nf_vvinculado = tot.vinculado, nfpesobruto = tot.pesob,
                          nfpesoliq = tot.pesol, nfvol = tot.vol,
                          nf_freteret_cod = retido.codigo, nf_freteret_valor = retido.valor,
                          nf_freteret_icms = retido.icms, nfvloutrasdesp = despesas,
                          nfvlfrete = frete, nfvlseguro = seguro,
                          nfvl = valor + despesas + frete + seguro,
                          nfobs = f_fat_mensagens(tot.grupos,
                                                  CASE WHEN k = 1 THEN v.pvobsnf END)
            WHERE nf.nfcod = nf_cod;
            UPDATE nfi SET nfivlfrete = CASE WHEN tot.vp <> 0 THEN nfivl / tot.vp * frete ELSE 0 END,
                           nfivlseguro = CASE WHEN tot.vp <> 0 THEN nfivl / tot.vp * seguro ELSE 0 END,
                           nfivldesprat = trunc(despesas / tot.itens, 2)
                               + CASE WHEN nfiseq = 1
                                      THEN despesas - tot.itens * trunc(despesas / tot.itens, 2)
                                      ELSE 0 END
            WHERE nfinfcod = nf_cod AND (frete <> 0 OR seguro <> 0 OR despesas <> 0);
            -- lots (products kept by lot), then the stock out of every item in a few statements:
            -- each movement with the balance before it (the earlier lines of its product on
            -- this invoice counted), each stock row written once with its products' sum
            IF coalesce(o.opnf_nao_mov_est, 'N') <> 'S' AND com_lote > 0 THEN
                FOR it IN SELECT i.* FROM nfi i
                          JOIN unnest(estoques) e ON e.estprocod = i.nfiprocod
                          WHERE i.nfinfcod = nf_cod AND e.estusacontrolelote = 'S'
                          ORDER BY i.nfiseq LOOP
                    FOR l IN SELECT * FROM f_apontar_lote(p_empresa, it.nfiprocod,
                                                          (it.nfiqtde * coalesce(it.nfiuvemult, 1))::numeric)
                    LOOP
                        INSERT INTO nfilote (nfilotenfcod, nfilotenfiseq, nfilotelotecod,
                                             nfiloteprocod, nfiloteuvecod, nfiloteuvedes,
                                             nfiloteuveun, nfiloteuvemult, nfiloteqtde,
                                             nfilotecadhorario, nfilotecadusuparcod)
                        VALUES (nf_cod, it.nfiseq, l.faplotecod, it.nfiprocod, it.nfiuvecod,
                                it.nfiuvedes, it.nfiuveun, 1, l.faploteqtdeate, p_agora,
                                p_funcionario);
                        PERFORM f_insert_estlotemv(p_empresa, it.nfiprocod, it.nfiuvecod,
                                                   it.nfiuvedes, it.nfiuveun, 1, l.faplotecod,
                                                   'S', o.opnfsta, l.faploteqtdeate,
                                                   'FATURAMENTO', 'FATURAMENTO PEDIDO DE VENDA',
                                                   nf_cod, p_funcionario);
                    END LOOP;
                END LOOP;
            END IF;
            IF coalesce(o.opnf_nao_mov_est, 'N') <> 'S' THEN
                IF com_estoque < cardinality(produtos) THEN
                    SELECT min(i.nfiprocod) INTO sem_estoque FROM nfi i
                    WHERE i.nfinfcod = nf_cod
                      AND NOT EXISTS (SELECT 1 FROM unnest(estoques) e
                                      WHERE e.estprocod = i.nfiprocod);
                    IF sem_estoque IS NOT NULL THEN
                        RAISE EXCEPTION 'O produto % não tem estoque cadastrado na empresa %.',
                            sem_estoque, p_empresa USING ERRCODE = 'no_data_found';
                    END IF;
                END IF;
                WITH linhas AS MATERIALIZED (
                    SELECT i.nfiseq, i.nfiprocod, i.nfiuvecod, i.nfiuvedes, i.nfiuveun,
                           i.nfiuvemult, i.nfiqtde,
                           -(coalesce(i.nfiqtde, 0) * coalesce(i.nfiuvemult, 1))::double precision
                               AS base
                    FROM nfi i WHERE i.nfinfcod = nf_cod
                ), movimentos AS (
                    INSERT INTO estmv (estmvempparcod, estmvprocod, estmvcadhorario,
                                       estmvcadusuparcod, estmvnatcod, estmvesp, estmvdoccod,
                                       estmvopnfcod, estmvparcod, estmvuvecod, estmvuvedes,
                                       estmvuveun, estmvuvemult, estmvqtde, estmvestqtde,
                                       estmvrotina, estmvhistorico, estmvtipo)
                    SELECT p_empresa, l2.nfiprocod, now(), p_funcionario, 'S', sta_estoque,
                           nf_cod, v.pvopnfcod, v.pvcliparcod, l2.nfiuvecod,
                           left(l2.nfiuvedes, 60), left(l2.nfiuveun, 10),
                           coalesce(l2.nfiuvemult::numeric, 1), l2.nfiqtde,
                           coalesce(CASE WHEN sta_estoque = 'C' THEN e.estqtdecont
                                         ELSE e.estqtde END, 0)
                               + coalesce(sum(l2.base) OVER (PARTITION BY l2.nfiprocod
                                                             ORDER BY l2.nfiseq
                                                             ROWS BETWEEN UNBOUNDED PRECEDING
                                                                      AND 1 PRECEDING), 0),
                           'FATURAMENTO', 'FATURAMENTO PEDIDO DE VENDA', 'FATURAMENTO'
                    FROM linhas l2
                    JOIN unnest(estoques) e ON e.estprocod = l2.nfiprocod
                    ORDER BY l2.nfiseq
                )
                UPDATE est SET estqtde = CASE WHEN sta_estoque <> 'C'
                                              THEN coalesce(estqtde, 0) + t.base
                                              ELSE estqtde END,
                               estqtdecont = CASE WHEN sta_estoque <> 'G'
                                                  THEN coalesce(estqtdecont, 0) + t.base
                                                  ELSE estqtdecont END,
                               estqtderes = r.qtde
                FROM (SELECT l3.nfiprocod, sum(l3.base) AS base FROM linhas l3
                      GROUP BY l3.nfiprocod) t
                JOIN f_reserva_produtos(p_empresa, produtos) r ON r.procod = t.nfiprocod
                WHERE estempparcod = p_empresa AND estprocod = t.nfiprocod;
                IF k < notas THEN
                    SELECT array_agg(e ORDER BY e.estprocod) INTO estoques FROM est e
                    WHERE e.estempparcod = p_empresa AND e.estprocod = ANY (produtos);
                END IF;
            END IF;
            -- titles
            IF o.opnfcpr = 'S' AND parcelas > 0 THEN
                conta := nextval(format('%I', 'seq_cpr' || p_empresa));
                SELECT nfvl INTO valor FROM nf WHERE nf.nfcod = nf_cod;
                INSERT INTO cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, cprmodg, cprparcod,
                                 cprdevparcod, cprdocnum, cprdocserie, cprprev, cprdemi, cprdlan,
                                 cprvt, cprobs, cprfunparcod, cprrcaparcod, cpr_cart_codigo,
                                 cpr_notafiscal, cpr_cc_id, cprnfcod)
                VALUES (p_empresa, conta, 'CRC', o.opnf_conta_id, 'FT', v.pvcliparcod,
                        v.pvcliparcod, numeros[k], series[k], 'N', p_agora::date, p_agora::date,
                        valor, 'Referente a saida de Mercadoria', p_funcionario,
                        NULLIF(v.pvrcaparcod, 0), 1,
                        numeros[k]::text, o.opnf_cc_id, nf_cod);
                base_venc := CASE WHEN c.conffatdsaid = 'S' THEN p_saida::date ELSE p_agora::date END;
                situacao := CASE WHEN c.confefetivarauto = 'S' THEN 'E' ELSE 'A' END;
                FOR l IN
                    WITH origem AS (
                        SELECT row_number() OVER (ORDER BY p.pvplpgparc) AS k, p.pvplpgdtvenc AS venc,
                               coalesce(p.pvplpgtccod, tc_nf) AS tc,
                               coalesce(p.pvplpgv, 0)::numeric AS peso
                        FROM pvplpg p WHERE p.pvplpgpvcod = p_pedido
                        UNION ALL
                        SELECT n, base_venc + dias[n], tc_nf, 1
                        FROM generate_subscripts(dias, 1) n
                        WHERE NOT EXISTS (SELECT 1 FROM pvplpg WHERE pvplpgpvcod = p_pedido)
                    ), partes AS (
                        SELECT o2.*, CASE WHEN sum(o2.peso) OVER () = 0 THEN 1 / parcelas::numeric
                                          ELSE o2.peso / sum(o2.peso) OVER () END AS fracao
                        FROM origem o2
                    )
                    SELECT p2.k,
                           CASE WHEN c.conf_parcdiasemana = 'S'
                                THEN f_proximo_dia_util(c.conf_parcferiado = 'S',
                                                        p2.venc + coalesce(v.pvclippprorrog, 0))
                                ELSE p2.venc + coalesce(v.pvclippprorrog, 0) END AS venc,
                           p2.tc,
                           -- the cents the instalments' cut leaves go to the first one
                           trunc(valor * p2.fracao, 2)
                           + CASE WHEN p2.k = 1
                                  THEN valor - sum(trunc(valor * p2.fracao, 2)) OVER ()
                                  ELSE 0 END AS v
                    FROM partes p2 ORDER BY p2.k
                LOOP
                    INSERT INTO cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc,
                                       cprpgtccod, cprpgv, cprpgsta, cprpg_d_lanc,
                                       cprpg_d_competencia, cprpgdvenco, cprpgfunparcod)
                    VALUES (p_empresa, conta, l.k, l.venc, l.tc, l.v, situacao, p_agora::date,
                            p_agora::date, l.venc, p_funcionario);
                    IF situacao = 'E' THEN
                        INSERT INTO doc (docempparcod, doctipo, docsta, docdsta, docfunparcod,
                                         docdlan, docdvenc, docv, doctccod, docdevparcod, docobs,
                                         docdvenco, doc_d_competencia, doc_cart_codigo, docnum,
                                         doc_notafiscal, doc_conta_id, docdemi, docrcaparcod,
                                         doc_cc_id)
                        VALUES (p_empresa, 'CRC', 'LA', p_agora, p_funcionario, p_agora, l.venc,
                                l.v, l.tc, v.pvcliparcod, 'Referente a saida de Mercadoria',
                                l.venc, p_agora::date, 1, numeros[k] || '-' || l.k,
                                numeros[k] || '-' || series[k], o.opnf_conta_id, p_agora::date,
                                NULLIF(v.pvrcaparcod, 0), o.opnf_cc_id)
                        RETURNING doccod INTO doc_cod;
                        INSERT INTO docs (docsdocempparcod, docsdoccod, docsdocsta, docsd,
                                          docsfunparcod)
                        VALUES (p_empresa, doc_cod, 'LA', p_agora, p_funcionario);
                        INSERT INTO cde (cdecprpgcprempparcod, cdecprpgcprcod, cdecprpgcod,
                                         cdedoccod)
                        VALUES (p_empresa, conta, l.k, doc_cod);
                    END IF;
                END LOOP;
            END IF;
            INSERT INTO nfs (nfsnfempparcod, nfsnfparcod, nfsnfnum, nfsnfserie, nfsnfsta, nfsdhi,
                             nfsparcod)
            VALUES (p_empresa, v.pvcliparcod, numeros[k], series[k], 'FT', p_agora, p_funcionario);
            INSERT INTO nfe (nfenfcod, nfecadhorario, nfecadusuparcod)
            VALUES (nf_cod, now(), p_funcionario) ON CONFLICT (nfenfcod) DO NOTHING;
            texto := texto || CASE WHEN k > 1 THEN ', ' ELSE '' END || numeros[k] || '/' || series[k];
        END LOOP;
        -- its client, the loading's divergence, the reservation where no stock moved
        IF o.opnftopnfcod IN ('VE', 'VV') THEN
            UPDATE cli SET clidpcomp = coalesce(clidpcomp, now()), cliducomp = now(),
                           cliultnfnum = numeros[notas], cliultnfserie = series[notas]
            WHERE cliparcod = v.pvcliparcod;
        END IF;
        IF v.pvcarcod > 0 AND coalesce(o.opnfsta, '') <> 'C' THEN
            UPDATE est e SET estqtdediverg = coalesce(e.estqtdediverg, 0) + r.divergencia
            FROM (SELECT i.pviprocod,
                         sum((coalesce(i.pviqtdeate, 0) - coalesce(i.pviqtdeatecar, 0))
                             * coalesce(i.pviuvemult, 1)) AS divergencia
                  FROM pvi i WHERE i.pvipvempparcod = p_empresa AND i.pvipvcod = p_pedido
                  GROUP BY i.pviprocod) r
            WHERE e.estempparcod = p_empresa AND e.estprocod = r.pviprocod AND r.divergencia <> 0;
        END IF;
        IF coalesce(o.opnf_nao_mov_est, 'N') = 'S' THEN
            PERFORM f_tratar_reserva(p_empresa, produtos);
        END IF;
        PERFORM set_config('orvalek.faturamento_produtos',
                           concat_ws(',', nullif(current_setting('orvalek.faturamento_produtos',
                                                                 true), ''),
                                     array_to_string(produtos, ',')),
                           true);
    EXCEPTION WHEN OTHERS THEN
        RETURN QUERY SELECT 0, 0, 0, SQLERRM;
        RETURN;
    END;
    RETURN QUERY SELECT primeira, numeros[1], primeira,
                        CASE WHEN notas > 1 THEN 'Notas fiscais ' || texto || ' geradas.'
                             ELSE 'Nota fiscal ' || texto || ' gerada.' END;
END;
$$;

-- Raises the text when there is one (a refusal found inside a statement); NULL otherwise.
CREATE OR REPLACE FUNCTION f_fat_recusar(p_texto text)
RETURNS text
LANGUAGE plpgsql VOLATILE
AS $$
BEGIN
    IF p_texto IS NOT NULL THEN
        RAISE EXCEPTION '%', p_texto USING ERRCODE = 'check_violation';
    END IF;
    RETURN NULL;
END;
$$;
