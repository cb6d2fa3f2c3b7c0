-- True when the date is a holiday: a feriados row of the date's month that applies to its year
-- (fer_ano empty or equal) and names its day, or "2D" when the date is the month's second
-- Sunday; or a feriadosmv row on that date. Rows whose day, month or year are not numbers never
-- match. The rule of the program's holiday routines (DiaFeriado).
CREATE OR REPLACE FUNCTION f_dia_feriado(p_data date)
RETURNS boolean
LANGUAGE sql STABLE
AS $$
    SELECT EXISTS (
               SELECT 1 FROM feriados f
               WHERE CASE WHEN f.fer_mes ~ '^ *[0-9]{1,2} *$' THEN trim(f.fer_mes)::integer END
                     = extract(month FROM p_data)
                 AND (nullif(trim(f.fer_ano), '') IS NULL
                      OR CASE WHEN f.fer_ano ~ '^ *[0-9]{1,4} *$' THEN trim(f.fer_ano)::integer END
                         = extract(year FROM p_data))
                 AND (CASE WHEN f.fer_dia ~ '^ *[0-9]{1,2} *$' THEN trim(f.fer_dia)::integer END
                      = extract(day FROM p_data)
                      OR (upper(trim(f.fer_dia)) = '2D' AND extract(isodow FROM p_data) = 7
                          AND extract(day FROM p_data) BETWEEN 8 AND 14)))
        OR EXISTS (SELECT 1 FROM feriadosmv m
                   WHERE m.fermv_data >= p_data AND m.fermv_data < p_data + 1);
$$;

-- The date itself when it is a working day (Monday to Friday; with p_feriado, not a holiday
-- either), else the first later one (ProximoDiaUtil). Refuses after two years without one.
CREATE OR REPLACE FUNCTION f_proximo_dia_util(p_feriado boolean, p_data date)
RETURNS date
LANGUAGE plpgsql STABLE
AS $$
DECLARE
    dia date := p_data;
BEGIN
    WHILE dia < p_data + 744 LOOP
        IF extract(isodow FROM dia) < 6 AND NOT (p_feriado AND f_dia_feriado(dia)) THEN
            RETURN dia;
        END IF;
        dia := dia + 1;
    END LOOP;
    RAISE EXCEPTION 'Não foi encontrado um dia útil a partir de %.', to_char(p_data, 'DD/MM/YYYY');
END;
$$;
