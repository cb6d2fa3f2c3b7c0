-- Creates a new company's three series in the caller's transaction: seq_pc<company> (purchase
-- orders) and seq_cpr<company> (payables) start at 1; seq_pv<company> (sales orders) is set to
-- the current value of the one order series every company shares (the greatest of max(pvcod),
-- pv_pvcod_seq and every other seq_pv<company>), so its first number follows the numbers other
-- companies have drawn. A series that already exists raises (42P07) and nothing is created.
CREATE OR REPLACE FUNCTION f_criar_series_empresa(p_empresa integer)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
    v_atual bigint;
BEGIN
    IF p_empresa IS NULL OR p_empresa <= 0 THEN
        RAISE EXCEPTION 'Empresa inválida para criar as séries: %', p_empresa
            USING ERRCODE = '22023';
    END IF;
    EXECUTE format('CREATE SEQUENCE %I START 1', 'seq_pc' || p_empresa);
    EXECUTE format('CREATE SEQUENCE %I START 1', 'seq_cpr' || p_empresa);
    EXECUTE format('CREATE SEQUENCE %I START 1', 'seq_pv' || p_empresa);

    SELECT greatest(coalesce((SELECT max(pvcod) FROM pv), 0),
                    coalesce((SELECT max(last_value) FROM pg_sequences
                              WHERE schemaname = current_schema()
                                AND (sequencename = 'pv_pvcod_seq'
                                     OR (sequencename ~ '^seq_pv[0-9]+$'
                                         AND sequencename <> 'seq_pv' || p_empresa))), 0))
      INTO v_atual;
    IF v_atual > 0 THEN
        PERFORM setval(format('%I', 'seq_pv' || p_empresa), v_atual);
    END IF;
END;
$$;
