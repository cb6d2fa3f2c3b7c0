-- Text with the accented letters of Portuguese (and the usual Latin-1 ones) replaced by their
-- plain letters; case is kept. The menu search compares f_sem_acento(lower(description)).
CREATE OR REPLACE FUNCTION f_sem_acento(p_texto text)
RETURNS text
LANGUAGE sql IMMUTABLE STRICT PARALLEL SAFE
AS $$
    SELECT translate(p_texto,
        'áàâãäåéèêëíìîïóòôõöúùûüçñýÿÁÀÂÃÄÅÉÈÊËÍÌÎÏÓÒÔÕÖÚÙÛÜÇÑÝ',
        'aaaaaaeeeeiiiiooooouuuucnyyAAAAAAEEEEIIIIOOOOOUUUUCNY')
$$;
