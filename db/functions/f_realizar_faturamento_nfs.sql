-- Bills one service note, in the program's lock order: the note's row (its status read again
-- under the lock: a note already 'FT' answers success and writes nothing, so two users billing
-- it at once book one title), the client's row, the number sequence of the operation's layout.
-- Arguments: the user's employee party code, company, note, a collection type (not read: the
-- note's instalments carry theirs), the billing date, now.
--
-- A note of an operation of our own issue (nature other than 'E') takes its number and series
-- from the operation's sequence (f_elseqserie: none refuses); an entry note keeps the ones typed.
-- When the operation makes titles: one receivable title (cpr from "seq_cpr" + company,
-- cprservcod the note; account and cost centre the note's, else the operation's) and one open
-- instalment (cprpg) per instalment of the note (servplpg, in number order); instalments that do
-- not add up to the note's total refuse. Then the note 'FT' with its number, the client's last
-- invoice and, for an operation that issues an electronic note (of our own issue, not
-- management-only, species 'NF' or 'SE', the company using NF-e), the note's nfeserv row with
-- company, party, number and series.
--
-- One row as f_realizar_faturamento answers: column 0 the note's code (0 on a refusal or
-- failure), column 1 its number, column 2 its code again, column 3 the message ("Nota de
-- serviço 12/1 faturada.", "Nota de serviço já faturada." or the refusal's text). A failure
-- undoes everything the call wrote, its number too.
CREATE OR REPLACE FUNCTION f_realizar_faturamento_nfs(p_funcionario integer, p_empresa integer,
                                                      p_servico integer, p_tcboleto integer,
                                                      p_data date, p_agora timestamptz)
RETURNS TABLE (resultado integer, numero integer, codigo integer, mensagem text)
LANGUAGE plpgsql ROWS 1
AS $$
DECLARE
    s serv%ROWTYPE;
    o opnf%ROWTYPE;
    seq text;
    num integer;
    serie text;
    parcelas numeric;
    conta integer;
BEGIN
    BEGIN
        SELECT * INTO s FROM serv
        WHERE servcod = p_servico AND servempparcod = p_empresa FOR UPDATE;
        IF NOT FOUND THEN
            RETURN QUERY SELECT 0, 0, 0, 'Nota de serviço não encontrada: ' || coalesce(p_servico::text, '');
            RETURN;
        END IF;
        IF s.servsta = 'FT' THEN
            RETURN QUERY SELECT s.servcod, coalesce(s.servnfnum, 0), s.servcod,
                                'Nota de serviço já faturada.'::text;
            RETURN;
        END IF;
        IF s.servsta NOT IN ('AA', 'SA') THEN
            RETURN QUERY SELECT 0, 0, 0, 'Nota de serviço cancelada não pode ser faturada.'::text;
            RETURN;
        END IF;
        PERFORM 1 FROM cli WHERE cliparcod = s.servcliparcod FOR UPDATE;
        SELECT * INTO o FROM opnf WHERE opnfcod = s.servopnfcod;
        IF NOT FOUND THEN
            RETURN QUERY SELECT 0, 0, 0, 'Informe a Operação da Nota Fiscal.'::text;
            RETURN;
        END IF;
        IF coalesce(o.opnfnat, '') = 'E' THEN
            num := coalesce(s.servnfnum, 0);
            serie := coalesce(s.servnfserie, '');
        ELSE
            seq := f_elseqserie(p_empresa, s.servopnfcod);
            num := split_part(seq, ';', 1)::integer;
            serie := split_part(seq, ';', 2);
        END IF;
        IF coalesce(o.opnfcpr, 'N') = 'S' THEN
            SELECT sum(servplpgv) INTO parcelas FROM servplpg WHERE servplpgpvcod = s.servcod;
            IF parcelas IS DISTINCT FROM s.servvltotal THEN
                RAISE EXCEPTION 'As parcelas não conferem com o total da nota de serviço.'
                    USING ERRCODE = 'check_violation';
            END IF;
            conta := nextval(format('%I', 'seq_cpr' || p_empresa));
            INSERT INTO cpr (cprempparcod, cprcod, cprtipo, cpr_conta_id, cprmodg, cprparcod,
                             cprdevparcod, cprdocnum, cprdocserie, cprprev, cprdemi, cprdlan,
                             cprvt, cprobs, cprfunparcod, cpr_cart_codigo, cpr_notafiscal,
                             cpr_cc_id, cprservcod)
            VALUES (p_empresa, conta, 'CRC', coalesce(s.serv_conta_id, o.opnf_conta_id), 'FT',
                    s.servcliparcod, s.servcliparcod, num, serie, 'N', p_data, p_data,
                    s.servvltotal, 'Referente a prestação de serviço', p_funcionario, 1,
                    num::text, coalesce(s.serv_cc_id, o.opnf_cc_id), s.servcod);
            INSERT INTO cprpg (cprpgcprempparcod, cprpgcprcod, cprpgcod, cprpgdvenc, cprpgtccod,
                               cprpgv, cprpgsta, cprpg_d_lanc, cprpg_d_competencia, cprpgdvenco,
                               cprpgfunparcod)
            SELECT p_empresa, conta, row_number() OVER (ORDER BY p.servplpgparc),
                   p.servplpgdtvenc, coalesce(p.servplpgtccod, s.servtccod), p.servplpgv, 'A',
                   p_data, p_data, p.servplpgdtvenc, p_funcionario
            FROM servplpg p WHERE p.servplpgpvcod = s.servcod;
        END IF;
        UPDATE serv SET servsta = 'FT', servnfnum = num, servnfserie = serie
        WHERE servcod = s.servcod;
        IF num > 0 THEN
            UPDATE cli SET cliultnfnum = num, cliultnfserie = serie
            WHERE cliparcod = s.servcliparcod;
        END IF;
        IF coalesce(o.opnfnat, '') <> 'E' AND coalesce(o.opnfsta, '') <> 'G'
           AND coalesce(o.opnfesp, '') IN ('NF', 'SE')
           AND EXISTS (SELECT 1 FROM conf WHERE confempparcod = p_empresa
                                           AND conf_usa_nfe = 'S') THEN
            INSERT INTO nfeserv (nfeservservcod, nfeservnfempparcod, nfeservnfparcod,
                                 nfeservnfnum, nfeservnfserie)
            VALUES (s.servcod, p_empresa, s.servcliparcod, num, serie)
            ON CONFLICT (nfeservservcod) DO UPDATE
            SET nfeservnfempparcod = excluded.nfeservnfempparcod,
                nfeservnfparcod = excluded.nfeservnfparcod,
                nfeservnfnum = excluded.nfeservnfnum,
                nfeservnfserie = excluded.nfeservnfserie;
        END IF;
    EXCEPTION WHEN OTHERS THEN
        RETURN QUERY SELECT 0, 0, 0, SQLERRM;
        RETURN;
    END;
    RETURN QUERY SELECT s.servcod, num, s.servcod,
                        'Nota de serviço ' || num || '/' || serie || ' faturada.';
END;
$$;
