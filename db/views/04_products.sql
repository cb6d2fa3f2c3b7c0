-- Packagings as every statement reads them: the columns of uve_base plus the names of the
-- per-company reading. uveestempparcod is the company the login set on the database session
-- (orvalek.empresa), NULL while none is set. The view is updatable through the base columns
-- and their plain aliases.
CREATE VIEW uve AS
SELECT b.*,
       b.uvecod AS uvessegcod,
       b.uveprocod AS uveestprocod,
       cast(nullif(current_setting('orvalek.empresa', true), '') AS integer) AS uveestempparcod
FROM uve_base b;
