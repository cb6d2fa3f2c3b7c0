-- Copies into a price book the prices of its base book (lp.lplpcod), in one statement: the sale
-- prices (current and future) times 1 + lplpperc / 100; the ideal margin and markup, the
-- discount and the increase only where the book's flags lpaplicmgideallpbase,
-- lpaplicdesclpbase and lpaplicaumlpbase are 'S'. The book's existing rows are updated, the
-- others inserted with the base row's remaining percentages and availability. Returns the
-- number of rows written; a book without a base book (or an unknown book) writes nothing and
-- returns 0.
CREATE OR REPLACE FUNCTION f_copiar_livro(p_lpcod integer)
RETURNS integer
LANGUAGE plpgsql
AS $$
DECLARE
    v_base integer;
    v_fator numeric;
    v_margem boolean;
    v_desc boolean;
    v_aum boolean;
    v_linhas integer;
BEGIN
    SELECT lplpcod, 1 + coalesce(lplpperc, 0)::numeric / 100,
           lpaplicmgideallpbase = 'S', lpaplicdesclpbase = 'S', lpaplicaumlpbase = 'S'
      INTO v_base, v_fator, v_margem, v_desc, v_aum
      FROM lp WHERE lpcod = p_lpcod;
    IF coalesce(v_base, 0) <= 0 OR v_base = p_lpcod THEN
        RETURN 0;
    END IF;

    INSERT INTO preco AS p (precolpcod, precoprocod, precodisp, precoperccom, precoperccomercial,
                            precopercoutrasdespvenda, precopercncontr, precopercdespfixa,
                            precomargideal, precomarkupideal, precodesc, precoaum,
                            precovlvendaatual, precovlvendafuturo, acao, precocadhorario)
    SELECT p_lpcod, b.precoprocod, b.precodisp, b.precoperccom, b.precoperccomercial,
           b.precopercoutrasdespvenda, b.precopercncontr, b.precopercdespfixa,
           CASE WHEN v_margem THEN b.precomargideal ELSE 0 END,
           CASE WHEN v_margem THEN b.precomarkupideal ELSE 0 END,
           CASE WHEN v_desc THEN b.precodesc ELSE 0 END,
           CASE WHEN v_aum THEN b.precoaum ELSE 0 END,
           b.precovlvendaatual * v_fator, b.precovlvendafuturo * v_fator,
           'COPIA DO LIVRO ' || v_base, localtimestamp
      FROM preco b
     WHERE b.precolpcod = v_base
    ON CONFLICT (precolpcod, precoprocod) DO UPDATE SET
           precovlvendaatual = excluded.precovlvendaatual,
           precovlvendafuturo = excluded.precovlvendafuturo,
           precomargideal = CASE WHEN v_margem THEN excluded.precomargideal ELSE p.precomargideal END,
           precomarkupideal = CASE WHEN v_margem THEN excluded.precomarkupideal
                                   ELSE p.precomarkupideal END,
           precodesc = CASE WHEN v_desc THEN excluded.precodesc ELSE p.precodesc END,
           precoaum = CASE WHEN v_aum THEN excluded.precoaum ELSE p.precoaum END,
           acao = excluded.acao,
           precoalthorario = localtimestamp;
    GET DIAGNOSTICS v_linhas = ROW_COUNT;
    RETURN v_linhas;
END;
$$;
