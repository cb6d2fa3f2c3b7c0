-- The stored columns of a table a statement may write (neither dropped nor generated), quoted and
-- comma-separated in the table's order, less those named in p_fora: the column list of the
-- statements that copy whole rows back from JSON (f_pv_restaurar_gravado).
CREATE OR REPLACE FUNCTION f_colunas_gravaveis(p_tabela regclass, p_fora text[] DEFAULT '{}')
RETURNS text
LANGUAGE sql STABLE AS $$
    SELECT string_agg(quote_ident(attname), ', ' ORDER BY attnum)
      FROM pg_attribute
     WHERE attrelid = p_tabela AND attnum > 0 AND NOT attisdropped AND attgenerated = ''
       AND NOT attname = ANY (p_fora);
$$;
