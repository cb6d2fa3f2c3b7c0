-- The desk order save's stock cut (TServicoGravacaoPV), run under the save's locks after the
-- order's share of the kept reservation was recorded (the setting orvalek.reserva_pedido,
-- AdicionaGuardaReservaPedido) and the screen's pending line writes.
--
-- Each line (arrays in the order's line order: sequence, product, packaging, ordered quantity,
-- what the line held when loaded — 0 when it keeps nothing —, sale value) is served from the free
-- stock of its product in base units: status "C" the book stock (estqtdecont); otherwise the
-- stock less blocked, pending, divergent and the kept reservation, plus this order's own share,
-- less what the order's lines held. The sum is taken back to the sixth decimal (the kept value
-- moves by differences) before whole packages are counted from it. A line keeps what it held
-- and takes the rest from that pool in line order (Atendimento: without free stock it keeps what
-- it held when p_trava, else it is served whole; "C" always takes held + free); never more than
-- ordered. A sale restriction of the product and packaging (restrvenda) already reached by the
-- client's orders in its window cuts the line by the excess.
--
-- Returns, and keeps for the transaction in the setting orvalek.corte_pv (read by the save's
-- writes): {"itens": [[seq, ordered, attended, attended for loading, attended x value,
-- cut by restriction], ...], "ate": Σ attended x value + freight, "car": the same + insurance,
-- "cortou": any line cut by a restriction}. Reads only the order's products' rows; writes
-- nothing else.
CREATE OR REPLACE FUNCTION f_corte_estoque_pv(
    p_empresa integer, p_cliente integer, p_contabil boolean, p_trava boolean,
    p_seq integer[], p_produto integer[], p_embalagem integer[], p_qtde float8[],
    p_anterior float8[], p_vlven float8[], p_frete float8, p_seguro float8)
RETURNS json
LANGUAGE plpgsql
AS $$
DECLARE
    v_prod integer[] := '{}';
    v_livre float8[] := '{}';
    v_uve integer[] := '{}';
    v_mult float8[] := '{}';
    v_restr jsonb := '{}';
    v_guarda json;
    v_gprod integer[];
    v_gqtde float8[];
    r record;
    k integer;
    j integer;
    m float8;
    a float8;
    d float8;
    x float8;
    t float8;
    q float8;
    v_ate float8;
    v_cortado boolean;
    v_soma float8 := 0;
    v_cortou boolean := false;
    v_itens json[] := '{}';
    v_resultado json;
BEGIN
    v_guarda := cast(coalesce(nullif(current_setting('orvalek.reserva_pedido', true), ''), '[]')
                     AS json);
    SELECT coalesce(array_agg(cast(g->>0 AS integer)), '{}'),
           coalesce(array_agg(cast(g->>1 AS float8)), '{}')
    INTO v_gprod, v_gqtde
    FROM json_array_elements(v_guarda) g;
    -- Free stock of each product (base units).
    FOR r IN
        SELECT e.estprocod AS procod,
               CASE WHEN p_contabil THEN cast(coalesce(e.estqtdecont, 0) AS float8)
                    ELSE cast(coalesce(e.estqtde, 0) - coalesce(e.estqtdebloq, 0)
                              - coalesce(e.estqtdepend, 0) - coalesce(e.estqtdediverg, 0)
                              - coalesce(e.estqtderes, 0) AS float8)
               END AS livre
        FROM est e
        WHERE e.estempparcod = p_empresa AND e.estprocod = ANY (p_produto)
    LOOP
        x := r.livre;
        IF NOT p_contabil THEN
            x := x + coalesce(v_gqtde[array_position(v_gprod, r.procod)], 0);
        END IF;
        x := x * 1e6;
        t := trunc(x);
        IF abs(x - t) >= 0.5 THEN
            t := t + sign(x);
        END IF;
        v_prod := v_prod || r.procod;
        v_livre := v_livre || (t / 1e6);
    END LOOP;
    FOR r IN SELECT uvecod, uvemult FROM uve_base WHERE uvecod = ANY (p_embalagem) LOOP
        v_uve := v_uve || r.uvecod;
        v_mult := v_mult || CASE WHEN r.uvemult > 0 THEN cast(r.uvemult AS float8) ELSE 1 END;
    END LOOP;
    -- Per restriction: the limit, its window in days, what the client's orders entered in the
    -- window hold of the product and packaging, and the days since the first of them. The
    -- client's orders of the longest window are read by the index of a client's orders by entry
    -- time, all their lines by the orders' keys: never the product's lines of every order.
    SELECT coalesce(jsonb_object_agg(rs.chave, jsonb_build_array(rs.limite, rs.dias, rs.qtde,
                                                                 rs.idade)), '{}')
    INTO v_restr
    FROM (
        SELECT rv.restrvendaprocod || ':' || rv.restrvendauvecod AS chave,
               rv.restrvendaqtde AS limite, coalesce(rv.restrvendadias, 0) AS dias,
               coalesce(sum(j.qtde), 0) AS qtde, coalesce(date(now()) - min(j.dia), 0) AS idade
        FROM restrvenda rv
        LEFT JOIN (
            SELECT i.pviprocod AS procod, i.pviuvecod AS uvecod, date(p.pvcadhorario) AS dia,
                   sum(coalesce(i.pviqtde, 0)) AS qtde
            FROM pv p
            JOIN pvi i ON i.pvipvempparcod = p.pvempparcod AND i.pvipvcod = p.pvcod
            WHERE p.pvcliparcod = p_cliente AND p.pvempparcod = p_empresa
              AND p.pvsta NOT IN ('EX', 'AP')
              AND p.pvcadhorario >= date(now())
                  - (SELECT coalesce(max(coalesce(x.restrvendadias, 0)), 0) FROM restrvenda x
                     WHERE x.restrvendaempparcod = p_empresa
                       AND x.restrvendaprocod = ANY (p_produto)
                       AND coalesce(x.restrvendaqtde, 0) > 0)
              AND p.pvcadhorario < date(now()) + 1
            GROUP BY 1, 2, 3
        ) j ON j.procod = rv.restrvendaprocod AND j.uvecod = rv.restrvendauvecod
           AND j.dia >= date(now()) - coalesce(rv.restrvendadias, 0)
        WHERE rv.restrvendaempparcod = p_empresa AND rv.restrvendaprocod = ANY (p_produto)
          AND coalesce(rv.restrvendaqtde, 0) > 0
        GROUP BY rv.restrvendaprocod, rv.restrvendauvecod, rv.restrvendaqtde, rv.restrvendadias
    ) rs;

    -- What the order's lines hold already counts as used: each line takes it back below.
    IF NOT p_contabil THEN
        FOR k IN 1 .. coalesce(array_length(p_seq, 1), 0) LOOP
            j := array_position(v_prod, p_produto[k]);
            IF j IS NOT NULL THEN
                m := coalesce(v_mult[array_position(v_uve, p_embalagem[k])], 1);
                v_livre[j] := v_livre[j] - p_anterior[k] * m;
            END IF;
        END LOOP;
    END IF;

    FOR k IN 1 .. coalesce(array_length(p_seq, 1), 0) LOOP
        m := coalesce(v_mult[array_position(v_uve, p_embalagem[k])], 1);
        a := p_anterior[k];
        q := p_qtde[k];
        j := array_position(v_prod, p_produto[k]);
        d := trunc(coalesce(v_livre[j], 0) / m);
        IF q <= a THEN
            v_ate := q;
        ELSIF q - a > d OR p_contabil THEN
            v_ate := least(CASE WHEN d > 0 THEN a + d WHEN p_trava THEN a ELSE q END, q);
        ELSE
            v_ate := q;
        END IF;
        v_cortado := false;
        IF v_restr ? (p_produto[k] || ':' || p_embalagem[k]) THEN
            SELECT cast(rj->>0 AS float8) AS limite, cast(rj->>1 AS integer) AS dias,
                   cast(rj->>2 AS float8) AS pedido, cast(rj->>3 AS integer) AS idade
            INTO r
            FROM (SELECT v_restr -> (p_produto[k] || ':' || p_embalagem[k]) AS rj) s;
            -- Reached exactly, nothing is taken and the line does not count as cut.
            IF r.limite > 0 AND r.dias >= r.idade AND r.pedido > r.limite
               AND v_ate > 0 THEN
                v_ate := greatest(0, v_ate - (r.pedido - r.limite));
                v_cortado := true;
                v_cortou := true;
            END IF;
        END IF;
        IF j IS NOT NULL THEN
            v_livre[j] := v_livre[j] - (v_ate - a) * m;
        END IF;
        v_itens := v_itens || json_build_array(p_seq[k], q, v_ate, v_ate, v_ate * p_vlven[k],
                                               v_cortado);
        v_soma := v_soma + v_ate * p_vlven[k];
    END LOOP;

    v_resultado := json_build_object('itens', to_json(v_itens), 'ate', v_soma + p_frete,
                                     'car', v_soma + p_frete + p_seguro, 'cortou', v_cortou);
    PERFORM set_config('orvalek.corte_pv', cast(v_resultado AS text), true);
    RETURN v_resultado;
END;
$$;
