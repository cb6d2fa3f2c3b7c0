// The finance side's server routines and cash views, and the rules of the finance registers.
#include "core/tests/ValidacaoTestSupport.h"

#include "finance/receivables/CadastrosFinanceiros.h"
#include "finance/receivables/DMDoc.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/ValoresLidos.h"

namespace {

// The register codes are repeated as plain numbers in the seed rows, in Saldos and in the expected
// texts, so changing one here means changing it there too.
constexpr int CaixaA = 7301;
constexpr int CaixaB = 7302;
constexpr int TipoMov = 9301;

using teste::Texto;

// The message of the database error the statement raises ('' when it runs).
QString Erro(const QString &sql, const Variant &params = Variant())
{
    // The value read is dropped, since callers only want to know whether the statement ran. An
    // exception of another type is not caught here and fails the test instead of coming back as a
    // message.
    try {
        RetornaValorSQL(sql, params);
    } catch (const Exception &e) {
        return e.Message();
    }
    return QString();
}

// The rates, the two registers and the movement type are written once for the suite. Movements,
// closings and documents are emptied before each test, so every expected balance counts only what
// the test itself put in.
class FuncoesFinanceirasTest : public ValidacaoTest
{
protected:
    // The base set-up has to come first: the update of conf names company 5001, and an update that
    // finds no row changes nothing and raises no error, which would leave the interest tests with
    // other rates.
    static void SetUpTestSuite()
    {
        ValidacaoTest::SetUpTestSuite();
        // The expected charges rest on these rates: 3 % a month is 0.1 % a day over 30 days, and 2
        // % is charged once. The inserts skip rows already there, so the suite can run again on
        // the same database.
        for (const char *sql : {
                 "update conf set conf_tx_juros = 3, conf_mora = 2 where confempparcod = 5001",
                 "insert into cx (cxcod, cxempparcod, cxdes, cxsta) values (7301, 5001, "
                 "'CAIXA A', 'A'), (7302, 5001, 'CAIXA B', 'A') on conflict do nothing",
                 "insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values (9301, 'MANUAL', "
                 "'MN') on conflict do nothing",
             })
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        ValidacaoTest::SetUp();
        // History and link rows go before the rows they belong to (cxmvs before cxmv, cde and docs
        // before doc), so that a key between them cannot refuse the delete. The tables are emptied
        // whole, not just for the test registers.
        for (const char *sql : {"delete from cxf", "delete from cxmvs", "delete from cxmv",
                                "delete from cde", "delete from docs", "delete from doc"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    // A movement of the register on the day (yyyy-mm-dd), nature "C" or "D".
    static void Movimento(int caixa, const char *dia, const char *tipo, double valor,
                          const char *status = "B", bool legado = false)
    {
        // The day goes into both cxmvdlanc and cxmv_d_conc, so a result does not depend on which
        // of the two dates a query reads. The value is passed positive, also for a "D", because
        // the sign is for the database to work out. A movement that is not legacy gets NULL in
        // cxmv_legado, not another letter.
        ExecutaSQL(
            QStringLiteral("insert into cxmv (cxmvempparcod, cxmvtcxmvcod, cxmvsta, "
                           "cxmvtipo, cxmvcxcod, cxmvdlanc, cxmv_d_conc, cxmvv, "
                           "cxmv_legado) values (5001, 9301, :0, :1, :2, :3, :4, :5, :6)"),
            VarArrayOf({Variant(QString::fromLatin1(status)), Variant(QString::fromLatin1(tipo)),
                        Variant(caixa),
                        Variant(QDate::fromString(QString::fromLatin1(dia), Qt::ISODate)),
                        Variant(QDate::fromString(QString::fromLatin1(dia), Qt::ISODate)),
                        Variant(valor), legado ? Variant(QStringLiteral("S")) : Variant::Null()}));
    }

    // Joins the answer for both test registers into one text of code, balance and date, such as
    // "7301:70.00:2026-03-01 7302:0.00:2026-03-01". The order by keeps that text stable. A NULL
    // balance or date would make its whole entry NULL, which string_agg skips, so the register
    // would be missing from the text and the comparison would fail.
    static QString Saldos(const char *dia)
    {
        return Texto(QStringLiteral("select string_agg(fretsaldocxcod || ':' || fretsaldovlsaldo "
                                    "|| ':' || fretsaldodt, ' ' order by fretsaldocxcod) from "
                                    "f_retornar_saldo_anterior(:0) where fretsaldocxcod in "
                                    "(7301, 7302)"),
                     Variant(QDate::fromString(QString::fromLatin1(dia), Qt::ISODate)));
    }
};

// The four-argument form answers as it always did: interest pro rata per day plus the late fee
// once, rounded together; 'M' adds the value.
TEST_F(FuncoesFinanceirasTest, CalcJurosQuatroArgumentosComoAntes)
{
    struct Caso
    {
        double valor;
        // Zero means due today and a negative number means due in the future; neither may bring
        // charges.
        int diasAtraso;
    };
    // For 123.45 and 17 days the interest is 123.45 * 3 / 100 / 30 * 17 = 2.09865 and the fee
    // 2.469, together 4.56765, rounded to 4.57. The last three cases (due today, due in five days,
    // no value) must all give zero.
    for (const Caso &c : {Caso{100, 10}, Caso{123.45, 17}, Caso{99.99, 1}, Caso{100, 0},
                          Caso{100, -5}, Caso{0, 30}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.valor).arg(c.diasAtraso).toStdString());
        // The query names the two parameters once as v and d and then reuses them. It also takes
        // the due date from the server's current_date in the same statement as the calls, so the
        // client's clock plays no part.
        const Variant params = VarArrayOf({Variant(c.valor), Variant(c.diasAtraso)});
        // The formula the four-argument form has always had.
        EXPECT_TRUE(
            RetornaValorSQL(
                QStringLiteral(
                    "with p as (select cast(:0 as numeric) as v, cast(:1 as integer) as d), "
                    "e as (select p.*, cast(current_date - d as timestamp) as venc, case when d > "
                    "0 and v <> 0 then round(v * 3 / 100 / 30 * d + v * 2 / 100, 2) else 0 end as "
                    "esperado from p) select f_calc_juros(5001, venc, v, 'J') = esperado and "
                    "f_calc_juros(5001, venc, v, 'M') = round(v + esperado, 2) from e"),
                params)
                .AsBoolean());
    }
    // A mode other than 'J' and 'M' must raise an error, not return a number. Just a part of the
    // message is compared, so text the database puts around it does not matter.
    EXPECT_TRUE(Erro(QStringLiteral("select f_calc_juros(5001, cast(now() as timestamp), 10, 'X')"))
                    .contains(QStringLiteral("Modo de cálculo de juros inválido")));
}

// Up to a date: a number ('M' the final value, 'J' the charges); with a text, one row of
// interest and late fee in cents.
TEST_F(FuncoesFinanceirasTest, CalcJurosComDataDeReferencia)
{
    // 10 days late at 3 % a month and 2 % once: 1,00 of interest and 2,00 of fee on 100,00.
    EXPECT_EQ(Texto("select f_calc_juros(5001, '2026-03-01', 100, 'M', date '2026-03-11')::text"),
              QStringLiteral("103.00"));
    // The third argument list differs from the text form below only in the type of the last value:
    // a date selects the form that returns a number, whichever way the date is written.
    EXPECT_EQ(Texto("select f_calc_juros(5001, '2026-03-01', 100, 'J', cast('2026-03-11' as "
                    "date))::text"),
              QStringLiteral("3.00"));
    // The reference is nine days before the due date, so the final value is the value itself: no
    // charges, and no discount for the days in hand either.
    EXPECT_EQ(Texto("select f_calc_juros(5001, '2026-03-01', 100, 'M', date '2026-02-20')::text"),
              QStringLiteral("100.00"));

    struct Caso
    {
        QString vencimento;
        // Kept as text because the function itself has to read it: the word now(), an ISO day with
        // or without the hour, or a day written dd/mm/yyyy.
        QString referencia;
        // Interest, a space, then the late fee, each with two decimals.
        QString esperado;
    };
    // These days come from the client's clock while now() is the server's, so both must be on the
    // same day: one day more would turn the 1.00 of interest into 1.10.
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const QString dezDias = QDate::currentDate().addDays(-10).toString(Qt::ISODate);
    // From March 1 to March 16 is 15 days, so 100 * 0.1 % * 15 gives 1.50 of interest next to the
    // fixed 2.00. The three spellings of that day must agree: 14:30 adds no further day, and
    // 16/03/2026 is read day first.
    for (const Caso &c : {
             Caso{dezDias, QStringLiteral("now()"), QStringLiteral("1.00 2.00")},
             Caso{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-16"),
                  QStringLiteral("1.50 2.00")},
             Caso{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-16 14:30:00"),
                  QStringLiteral("1.50 2.00")},
             Caso{QStringLiteral("2026-03-01"), QStringLiteral("16/03/2026"),
                  QStringLiteral("1.50 2.00")},
             // Not yet due: nothing.
             Caso{hoje, QStringLiteral("now()"), QStringLiteral("0.00 0.00")},
             Caso{QStringLiteral("2026-03-01"), QStringLiteral("2026-03-01"),
                  QStringLiteral("0.00 0.00")},
         }) {
        SCOPED_TRACE((c.vencimento + u' ' + c.referencia).toStdString());
        // The reference goes as a bound parameter, as a screen sends it.
        EXPECT_EQ(Texto(QStringLiteral("select fcalcjurosvljuros || ' ' || fcalcjurosvlmora from "
                                       "f_calc_juros(5001, cast(:0 as timestamp), 100, 'J', :1)"),
                        VarArrayOf({Variant(c.vencimento), Variant(c.referencia)})),
                  c.esperado);
    }
    // The literal of the settlement screen's statement.
    EXPECT_EQ(Texto(QStringLiteral("select fcalcjurosvljuros || ' ' || fcalcjurosvlmora from "
                                   "f_calc_juros(5001, cast(:0 as timestamp), 100, 'J', 'now()')"),
                    Variant(dezDias)),
              QStringLiteral("1.00 2.00"));
    // A text that is no date has to be refused by name, since a silent zero would look like a
    // document not yet due.
    EXPECT_TRUE(
        Erro(QStringLiteral("select * from f_calc_juros(5001, cast(now() as timestamp), 100, "
                            "'J', 'amanhã')"))
            .contains(QStringLiteral("Data de referência inválida")));
}

// One row per register: credits minus debits before the date, reversed movements left out,
// legacy ones kept; the same figure whether or not a closing stands in between.
TEST_F(FuncoesFinanceirasTest, SaldoAnteriorPorCaixa)
{
    // Register 7301 stands at 70 after day 1 (100 - 30), at 90 after day 2 (the reversed 50 is
    // left out, the legacy 20 counts), at 80 after day 3 and at 1080 after day 5. Register 7302
    // never moves.
    Movimento(CaixaA, "2026-03-01", "C", 100);
    Movimento(CaixaA, "2026-03-01", "D", 30);
    Movimento(CaixaA, "2026-03-02", "C", 50, "X");
    Movimento(CaixaA, "2026-03-02", "C", 20, "B", true);
    Movimento(CaixaA, "2026-03-03", "D", 10);
    Movimento(CaixaA, "2026-03-05", "C", 1000);

    // The day asked for is not counted, so March 1 still gives 0.00, and the date returned is the
    // day before it. Register 7302 gets its row and a zero although it has no movement.
    EXPECT_EQ(Saldos("2026-03-01"), QStringLiteral("7301:0.00:2026-02-28 7302:0.00:2026-02-28"));
    EXPECT_EQ(Saldos("2026-03-02"), QStringLiteral("7301:70.00:2026-03-01 7302:0.00:2026-03-01"));
    EXPECT_EQ(Saldos("2026-03-04"), QStringLiteral("7301:80.00:2026-03-03 7302:0.00:2026-03-03"));
    // Looks at all registers, not just the two of the test: the difference is above zero as soon
    // as one of them comes back twice.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) - count(distinct fretsaldocxcod) "
                                             "from f_retornar_saldo_anterior(current_date)"))
                  .AsInteger(),
              0);
    // The check before this one would also pass on an empty answer. Here each row of cx must find
    // its balance, so a register left out is counted.
    EXPECT_EQ(RetornaValorSQL(QStringLiteral("select count(*) from cx left join "
                                             "f_retornar_saldo_anterior(current_date) on "
                                             "cxcod = fretsaldocxcod where fretsaldocxcod is null"))
                  .AsInteger(),
              0);

    // A closing of day 2 (its stored balance stale) changes nothing.
    ExecutaSQL(QStringLiteral("insert into cxf (cxfcxempparcod, cxfcxcod, cxfdfech, cxfsaldo) "
                              "values (5001, 7301, '2026-03-02', 999)"));
    // Had the stored 999 been taken as the starting point, day 3 would give 989.00 instead of
    // 80.00.
    EXPECT_EQ(Saldos("2026-03-04"), QStringLiteral("7301:80.00:2026-03-03 7302:0.00:2026-03-03"));
    EXPECT_EQ(Saldos("2026-03-06"), QStringLiteral("7301:1080.00:2026-03-05 7302:0.00:2026-03-05"));
}

// The views sign by the movement's nature and sum a day's credits and debits per register.
TEST_F(FuncoesFinanceirasTest, ViewsDoCaixaNumDia)
{
    // Register 7301 takes in 100 + 5.50 and pays out 30, which leaves 75.50; with the reversed 40
    // counted it would be 35.50. Register 7302 has only a debit, so its total is negative.
    Movimento(CaixaA, "2026-03-10", "C", 100);
    Movimento(CaixaA, "2026-03-10", "D", 30);
    Movimento(CaixaA, "2026-03-10", "C", 5.5);
    Movimento(CaixaA, "2026-03-10", "D", 40, "X");
    Movimento(CaixaB, "2026-03-10", "D", 7);

    // The value stays positive in vl and takes its sign in vlnat. The query has no condition on
    // the status, so the reversed 40 has to be left out by the view.
    EXPECT_EQ(Texto("select string_agg(vl || ' ' || vlnat || ' ' || natureza, ', ' order by id) "
                    "from sd.vw_cxmv_dados where caixa_id = 7301"),
              QStringLiteral("100.00 100.00 CREDITO, 30.00 -30.00 DEBITO, 5.50 5.50 CREDITO"));
    // The total is credits minus debits. The side without movements must be 0.00, as for the
    // credits of 7302: a NULL there would wipe out that register's whole entry.
    EXPECT_EQ(Texto("select string_agg(caixa_id || ' ' || dtmov || ' ' || vlmov || ' ' || "
                    "vlentrada || ' ' || vlsaida || ' ' || filial_id, ', ' order by caixa_id) "
                    "from sd.vw_fech_caixa where caixa_id in (7301, 7302)"),
              QStringLiteral("7301 2026-03-10 75.50 105.50 30.00 5001, "
                             "7302 2026-03-10 -7.00 0.00 7.00 5001"));
    // Here the query itself asks for status 'B', which leaves the same three movements.
    EXPECT_EQ(Texto("select sum(cxmv_vlnat) || ' ' || count(*) || ' ' || min(cxmv_cx_des) from "
                    "sd.vw_cxmv where cxmv_cx_cod = 7301 and cxmvsta = 'B'"),
              QStringLiteral("75.50 3 CAIXA A"));
}

TEST_F(FuncoesFinanceirasTest, TratarCprRecusaOQueNaoEDocumentoAPagar)
{
    // The two documents differ only in code and type, so the refusal can come from nothing but the
    // type. Fixed codes are possible because SetUp has emptied doc, and 88999 is left without a
    // row on purpose.
    ExecutaSQL(QStringLiteral("insert into doc (doccod, docempparcod, doctipo, docsta, docv) "
                              "values (88001, 5001, 'CRC', 'LA', 10), (88002, 5001, 'CPF', 'LA', "
                              "10)"));
    EXPECT_EQ(Erro(QStringLiteral("select * from f_tratar_cpr(88002)")), QString());
    EXPECT_TRUE(Erro(QStringLiteral("select * from f_tratar_cpr(88001)"))
                    .contains(QStringLiteral("O documento 88001 não é um documento a pagar")));
    // A missing document has its own message and is not reported as one of the wrong type.
    EXPECT_TRUE(Erro(QStringLiteral("select * from f_tratar_cpr(88999)"))
                    .contains(QStringLiteral("Documento não encontrado: 88999")));
}

TEST_F(FuncoesFinanceirasTest, LimpaStringUmBrancoSoEntrePalavras)
{
    // A run of tabs, line ends, control characters and blanks becomes one blank, and the ends are
    // trimmed. In the second text the R ends the \x02 escape; a digit or a letter from A to F
    // there would be read as part of it.
    const QList<std::pair<QString, QString>> casos = {
        {QStringLiteral("  PAGTO\tBOLETO\r\n 123  "), QStringLiteral("PAGTO BOLETO 123")},
        {QStringLiteral("TED\x01\x02RECEBIDA"), QStringLiteral("TED RECEBIDA")},
        {QStringLiteral("SEM MUDANÇA"), QStringLiteral("SEM MUDANÇA")},
        {QString(), QString()},
    };
    // The coalesce lets the empty case pass whether the function answers NULL or ''.
    for (const auto &[entrada, saida] : casos)
        EXPECT_EQ(Texto(QStringLiteral("select coalesce(limpastring(:0), '')"), Variant(entrada)),
                  saida)
            << entrada.toStdString();
}

TEST_F(FuncoesFinanceirasTest, TipoDeCaixaPeloTexto)
{
    // Upper and lower case make no difference. TRANSITORIO and the empty text both end up as
    // TipoCaixaCaixa, so neither is an error.
    const QList<std::pair<QString, int>> casos = {
        {QStringLiteral("CAIXA"), TipoCaixaCaixa},
        {QStringLiteral("caixa"), TipoCaixaCaixa},
        {QStringLiteral("TEMPORARIO"), TipoCaixaTemporario},
        {QStringLiteral("Banco"), TipoCaixaBanco},
        {QStringLiteral("TRANSITORIO"), TipoCaixaCaixa},
        {QString(), TipoCaixaCaixa},
    };
    for (const auto &[texto, tipo] : casos)
        EXPECT_EQ(ConverteTipoCaixa(texto), tipo) << texto.toStdString();
}

// Two movement types with one sigla: always the lowest code, however the rows are stored.
TEST_F(FuncoesFinanceirasTest, SiglaRepetidaDaOMenorCodigo)
{
    // SetUp does not empty tcxmv, so rows of an earlier run are removed here. The higher code is
    // inserted first, so a lookup that simply took the first row stored would be likely to give
    // 9399.
    ExecutaSQL(QStringLiteral("delete from tcxmv where tcxmvsigla = 'ZZ'"));
    ExecutaSQL(QStringLiteral("insert into tcxmv (tcxmvcod, tcxmvdes, tcxmvsigla) values "
                              "(9399, 'SEGUNDO', 'ZZ'), (9398, 'PRIMEIRO', 'ZZ')"));
    for (int vez = 0; vez < 3; ++vez) {
        EXPECT_EQ(TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("ZZ")), 9398);
        // Rewriting the lower row moves it behind the other in the table.
        ExecutaSQL(QStringLiteral("update tcxmv set tcxmvdes = tcxmvdes where tcxmvcod = 9398"));
    }
    // An unknown sigla raises an exception; no zero comes back that a caller could store as a
    // type.
    EXPECT_THROW(TDMDoc::TipoMovimentoPelaSigla(QStringLiteral("QQ")), Exception);
}

TEST_F(FuncoesFinanceirasTest, ListagemPadraoDosTiposDeCobranca)
{
    ExecutaSQL(QStringLiteral("insert into tc (tccod, tcdes, tcbaidoc, tclancx) values (8301, "
                              "'ZZ DINHEIRO', 'S', 'S'), (8302, 'ZZ BOLETO', 'N', 'N') on conflict "
                              "do nothing"));
    // The parameter is a pattern for the description, and 'ZZ%' keeps other billing types in the
    // table out of the comparison.
    std::unique_ptr<TQuery> q =
        AbreConsultaSQL(SQLListagemTiposCobranca(), Variant(QStringLiteral("ZZ%")));
    QStringList linhas;
    for (q->First(); !q->Eof(); q->Next())
        linhas << q->Fields(0).AsString() + u' ' + q->Fields(1).AsString() + u' ' +
                      q->Fields(2).AsString().trimmed() + u' ' + q->Fields(3).AsString().trimmed();
    // The rows come by description, so BOLETO stands before DINHEIRO although its code is higher.
    // The row with 'N' in both flags shows dashes, the one with 'S' in both shows the two texts.
    EXPECT_EQ(linhas,
              QStringList({QStringLiteral("8302 ZZ BOLETO - -"),
                           QStringLiteral("8301 ZZ DINHEIRO BAIXA AUTOMATICA LANC NO CAIXA")}));
}

} // namespace
