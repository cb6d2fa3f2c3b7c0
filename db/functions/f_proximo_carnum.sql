-- The next loading number of a company, from its own series "seq_car" + company: it never waits
-- on another transaction, and a number lost to a rollback leaves a gap (loading numbers are not
-- fiscal). A company whose series does not exist yet gets it here, started after its greatest
-- carnum; the creation is serialised per company by a transaction advisory lock, so two first
-- loadings of one company never create it twice (the second waits for the first to end, once).
CREATE OR REPLACE FUNCTION f_proximo_carnum(p_empresa integer)
RETURNS integer
LANGUAGE plpgsql AS $$
DECLARE
    v_seq text := 'seq_car' || p_empresa;
    v_max integer;
BEGIN
    IF p_empresa IS NULL OR p_empresa <= 0 THEN
        RAISE EXCEPTION 'Empresa inválida para numerar o carregamento: %', p_empresa
            USING ERRCODE = '22023';
    END IF;
    IF to_regclass(quote_ident(v_seq)) IS NULL THEN
        PERFORM pg_advisory_xact_lock(5016, p_empresa);
        IF to_regclass(quote_ident(v_seq)) IS NULL THEN
            SELECT coalesce(max(carnum), 0) INTO v_max FROM car WHERE carempparcod = p_empresa;
            EXECUTE format('CREATE SEQUENCE %I START %s', v_seq, v_max + 1);
        END IF;
    END IF;
    RETURN nextval(quote_ident(v_seq))::integer;
END;
$$;
