-- A text percent-encoded for a web address: every UTF-8 byte other than the unreserved letters,
-- digits, "-", ".", "_" and "~" as "%XX" (upper-case hexadecimal); '' for NULL or ''.
CREATE OR REPLACE FUNCTION f_url_codificar(p_texto text)
RETURNS text
LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$
    SELECT coalesce(string_agg(CASE WHEN b BETWEEN 48 AND 57 OR b BETWEEN 65 AND 90
                                         OR b BETWEEN 97 AND 122 OR b IN (45, 46, 95, 126)
                                    THEN chr(b)
                                    ELSE '%' || upper(lpad(to_hex(b), 2, '0')) END,
                               '' ORDER BY i), '')
    FROM (SELECT i, get_byte(convert_to(p_texto, 'UTF8'), i) AS b
          FROM generate_series(0, coalesce(octet_length(convert_to(p_texto, 'UTF8')), 0) - 1) i) s
$$;
