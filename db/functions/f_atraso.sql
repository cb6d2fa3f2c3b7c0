-- Days a document is (or was) late: from the due date to the payment date, else to the
-- settlement date, else to today's date on the server. Never negative; 0 without a due date.
-- Arguments: settlement date, due date, payment date (dates or timestamps; times are ignored).
CREATE OR REPLACE FUNCTION f_atraso(p_dtbaixa timestamp, p_dtvenc timestamp, p_dtpag timestamp)
RETURNS integer
LANGUAGE sql STABLE PARALLEL SAFE
AS $$
    SELECT CASE
               WHEN p_dtvenc IS NULL THEN 0
               ELSE greatest(coalesce(p_dtpag, p_dtbaixa, current_date::timestamp)::date
                             - p_dtvenc::date, 0)
           END
$$;
