-- A text made fit for one line on screen: control characters (line ends, tabs …) and runs of
-- blanks become one blank, and the ends are trimmed. NULL for NULL.
CREATE OR REPLACE FUNCTION limpastring(p_texto text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
    SELECT btrim(regexp_replace(p_texto, '[[:cntrl:][:space:]]+', ' ', 'g'))
$$;
