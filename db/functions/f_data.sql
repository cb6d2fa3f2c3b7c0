-- The month of a date: one row with fdtprimeirodiames, its first day, and fdtultimodiames, its
-- last day. A NULL date gives no row.
CREATE OR REPLACE FUNCTION f_data(p_data date)
RETURNS TABLE(fdtprimeirodiames date, fdtultimodiames date)
LANGUAGE sql IMMUTABLE
AS $$
    SELECT date_trunc('month', p_data)::date,
           (date_trunc('month', p_data) + interval '1 month' - interval '1 day')::date
    WHERE p_data IS NOT NULL
$$;
