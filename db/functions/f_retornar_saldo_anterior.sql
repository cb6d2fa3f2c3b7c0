-- The balance of every cash register before a date: one row per register (cx), with
--   fretsaldocxcod    the register's code,
--   fretsaldovlsaldo  its movements dated before the date, credits minus debits by the nature
--                     each movement records (cxmvtipo "C" adds, "D" subtracts), 0 when none,
--   fretsaldodt       the day before the date (the last day the balance covers).
-- A movement counts on its value date (cxmv_d_conc), else on its posting day, as in the cash
-- views; reversed movements ("X") are left out, superseded (legacy) ones kept. The balance is
-- always summed from the movements, never taken from a closing's stored figure, so a closing
-- computed or reversed on another rule can never shift it. A NULL date gives no rows.
CREATE OR REPLACE FUNCTION f_retornar_saldo_anterior(p_data date)
RETURNS TABLE(fretsaldocxcod integer, fretsaldovlsaldo numeric, fretsaldodt date)
LANGUAGE sql STABLE
AS $$
    SELECT c.cxcod,
           coalesce(s.saldo, 0)::numeric(15,2),
           p_data - 1
    FROM cx c
    CROSS JOIN LATERAL (
        SELECT sum(CASE m.cxmvtipo WHEN 'C' THEN m.cxmvv WHEN 'D' THEN -m.cxmvv END) AS saldo
        FROM cxmv m
        WHERE m.cxmvcxcod = c.cxcod
          AND coalesce(m.cxmv_d_conc, m.cxmvdlanc::date) < p_data
          AND m.cxmvsta IS DISTINCT FROM 'X'
    ) s
    WHERE p_data IS NOT NULL
$$;
