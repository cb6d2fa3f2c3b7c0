/*
 * Checks how SQL with named parameters becomes PostgreSQL's numbered form and how values reach
 * those numbers. Parsing gives the rewritten text and the names in order of first appearance; a
 * parameter list built from such names is then filled by position. Numbers out of order would
 * therefore receive the wrong values, so the last test expects a query, a direct execution and a
 * batch to refuse them. The text form of doubles is compared with Qt's own. None of the tests
 * needs an open connection.
 */
#include "platform/db/SqlParams.h"
#include "platform/db/ParamOrder.h"
#include "platform/db/PgValues.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/NomesCasos.h"
#include "testsupport/QtPrinters.h"

#include <QByteArray>
#include <QLocale>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

namespace {

struct ParseCase
{
    const char *sql;
    const char *text;
    const char *names; // joined with '|'
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ParseCase; without it a failing case would be printed as raw bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << TextoCaso(QString::fromUtf8(c.sql));
}

class SqlParamsParse : public ::testing::TestWithParam<ParseCase>
{
};

// Joining the names lets one comparison cover their number, spelling and order.
TEST_P(SqlParamsParse, ReplacesParametersOutsideLiteralsAndComments)
{
    const ParseCase &c = GetParam();
    const TParsedSql parsed = ParseSqlParams(QString::fromUtf8(c.sql));
    EXPECT_EQ(QString::fromUtf8(parsed.Text), QString::fromUtf8(c.text));
    EXPECT_EQ(parsed.Names.join(QLatin1Char('|')), QString::fromUtf8(c.names));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SqlParamsParse,
    (::testing::Values(
        ParseCase{"select * from t where a = :0 and b = :1",
                  "select * from t where a = $1 and b = $2", "0|1"},
        // Positions follow the first occurrence, not the number in the name.
        ParseCase{"where pviprocod=:1 and pviuvecod=:2", "where pviprocod=$1 and pviuvecod=$2",
                  "1|2"},
        ParseCase{"where b = :1 and a = :0", "where b = $1 and a = $2", "1|0"},
        // A repeated name is one parameter; names ignore case.
        ParseCase{"where x = :0 or y = :0", "where x = $1 or y = $1", "0"},
        ParseCase{"where a = :Cod and b = :cod and c = :OLD_cod",
                  "where a = $1 and b = $1 and c = $2", "Cod|OLD_cod"},
        ParseCase{"values (:2::timestamp, x::int)", "values ($1::timestamp, x::int)", "2"},
        ParseCase{"select to_char(d, 'dd/mm/yyyy HH24:MI:SS'), :0",
                  "select to_char(d, 'dd/mm/yyyy HH24:MI:SS'), $1", "0"},
        ParseCase{"select 'it''s :x', :y", "select 'it''s :x', $1", "y"},
        ParseCase{"select E'a\\' :x', :y", "select E'a\\' :x', $1", "y"},
        ParseCase{"select \"odd:name\" from t where k = :k",
                  "select \"odd:name\" from t where k = $1", "k"},
        ParseCase{"select 1 -- :nope\n, :yes", "select 1 -- :nope\n, $1", "yes"},
        ParseCase{"select /* :a /* :b */ :c */ :d", "select /* :a /* :b */ :c */ $1", "d"},
        ParseCase{"select $$ :a $$, $f$ :b $f$, :c", "select $$ :a $$, $f$ :b $f$, $1", "c"},
        ParseCase{"select ação from t where descrição = :descrição",
                  "select ação from t where descrição = $1", "descrição"},
        ParseCase{"select a: from t", "select a: from t", ""})),
    NomeCasoPor([](const ParseCase &c) { return QString::fromUtf8(c.sql); }));

TEST(TParams, SetValuesFillsByPositionAndRefusesTooMany)
{
    TParams params;
    // The names stand in reverse order, so filling by position and filling by number would give
    // different results.
    params.Rebuild({QStringLiteral("1"), QStringLiteral("0")});

    params.SetValues(VarArrayOf({Variant(10), Variant(20)}));
    EXPECT_EQ(params[0].AsInteger(), 10); // element 0 goes to the first parameter (:1)
    EXPECT_EQ(params[1].AsInteger(), 20);

    // A scalar fills the first parameter only.
    params.SetValues(Variant(7));
    EXPECT_EQ(params[0].AsInteger(), 7);
    EXPECT_EQ(params[1].AsInteger(), 20);

    // Too many values: nothing is assigned.
    try {
        params.SetValues(VarArrayOf({Variant(1), Variant(2), Variant(3)}));
        FAIL() << "no exception";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("tem 2 parâmetro(s) e recebeu 3")))
            << e.Message().toStdString();
    }
    // Still 7 from the scalar call: the count is checked before the first assignment, so a refused
    // call cannot leave the list half filled.
    EXPECT_EQ(params[0].AsInteger(), 7);

    // Rebuilding keeps the values of names that remain.
    params.Rebuild({QStringLiteral("0"), QStringLiteral("novo")});
    // Parameter 0 moved from the second place to the first and kept its 20, so values follow the
    // name and not the position.
    EXPECT_EQ(params.ParamByName(QStringLiteral("0")).AsInteger(), 20);
    // A name that was not there before starts unbound, and the lookup finds novo although it is
    // asked for in capitals.
    EXPECT_FALSE(params.ParamByName(QStringLiteral("NOVO")).Bound());
    EXPECT_THROW(params.ParamByName(QStringLiteral("x")), EDatabaseError);

    TParams none;
    none.SetValues(Variant(QStringLiteral(""))); // ignored without parameters
    none.SetValues(VarArrayOf({}));
    EXPECT_EQ(none.Count(), 0);
}

// The text a floating-point value is sent as, written without allocating, is the one
// QByteArray::number gives: zeros, infinities, not-a-number, integers past 2^53 (where the exact
// digits and the shortest ones part), both notations, and a million values of every magnitude.
TEST(PgDouble, WritesTheSameTextAsQByteArrayNumber)
{
    // WritePgDouble returns the length it wrote, which sets the size of the array. The shortest
    // round-trip text of a double takes at most 24 characters, as in -2.2250738585072014e-308, so
    // 32 are enough.
    const auto texto = [](double v) {
        char buffer[32];
        return QByteArray(buffer, WritePgDouble(v, buffer));
    };
    // 1e-4 and 1e-5 lie on either side of the point where 'g' notation turns to an exponent.
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so the literal becomes
    // 9007199254740992.
    const double casos[] = {0.0,
                            -0.0,
                            1,
                            2.5,
                            0.1,
                            1e-4,
                            1e-5,
                            123456,
                            1e15,
                            1e16,
                            1e17,
                            1e21,
                            1e22,
                            9007199254740993.0,
                            18014398509481988.0,
                            74991864269198064.0,
                            1152921504606846976.0,
                            std::numeric_limits<double>::max(),
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
    for (double v : casos) {
        // Comparing texts also tells -0.0 from 0.0, which == on the numbers would not.
        for (double x : {v, -v})
            EXPECT_EQ(texto(x), QByteArray::number(x, 'g', QLocale::FloatingPointShortest))
                << std::hexfloat << x;
    }
    // The fixed seed gives the same sequence on each run, so a difference can be reproduced.
    std::mt19937_64 gerador(20);
    int diferentes = 0;
    for (int k = 0; k < 250000; ++k) {
        const quint64 bits = gerador();
        double qualquer;
        // Copying the bits reaches the whole range of doubles, including subnormals, infinities
        // and not-a-number, without breaking the aliasing rules.
        std::memcpy(&qualquer, &bits, sizeof qualquer);
        // Four values per round make the million: any bit pattern, a signed 64-bit integer, an
        // amount with up to two decimals below 1,000,000, and an integer below 100,000 scaled by
        // 2^-60 to 2^59.
        for (double x : {qualquer, double(qint64(bits)), double(qint64(bits % 100000000)) / 100,
                         std::ldexp(double(bits % 100000), int(bits % 120) - 60)}) {
            // The counter moves only when the texts differ; the first five differences are printed
            // and the rest are just counted.
            if (texto(x) != QByteArray::number(x, 'g', QLocale::FloatingPointShortest) &&
                ++diferentes <= 5)
                ADD_FAILURE() << std::hexfloat << x << ": " << texto(x).constData();
        }
    }
    EXPECT_EQ(diferentes, 0);
}

// Values bind in the order the numbers first appear: a statement numbered otherwise is refused
// as it is prepared (query, Execute, batch), naming the statement, before anything is sent.
TEST(SqlParamsOrder, StatementsNumberedOutOfOrderAreRefused)
{
    // Numbers must first appear as 0, 1, 2 and so on, and a repeat is fine. Other names do not
    // count, so :0, :cod, :1 passes, while :1, :2 fails for not starting at 0. The spelling
    // matters too: :00 is refused.
    struct Caso
    {
        const char *sql;
        bool aceito;
    } casos[] = {
        {"select 1", true},
        {"where a = :0 and b = :1 and c = :0", true},
        {"where a = :0 and b = :cod and c = :1", true},
        {"where a = :cod and b = :0", true},
        {"select '12:30', a::int from t where k = :0", true},
        {"join sseg on ssegcod=:1 where procod = :0", false},
        {"where a = :1 and b = :2", false},
        {"where a = :0 and b = :2 and c = :1", false},
        {"where a = :00", false},
    };
    TDatabase semConexao;
    for (const Caso &c : casos) {
        const QString sql = QString::fromUtf8(c.sql);
        SCOPED_TRACE(c.sql);
        // Stays empty when the check accepts the statement, so emptiness is compared directly with
        // the expected verdict.
        QString recusa;
        try {
            CheckParamOrder(ParseSqlParams(sql), sql);
        } catch (const EDatabaseError &e) {
            recusa = e.Message();
        }
        EXPECT_EQ(recusa.isEmpty(), c.aceito) << recusa.toStdString();
        if (c.aceito)
            continue;
        EXPECT_TRUE(recusa.startsWith(QStringLiteral("Parâmetros numerados fora de ordem")));
        EXPECT_TRUE(recusa.endsWith(sql)) << recusa.toStdString();

        TQuery query;
        query.SQL().SetText(sql);
        // Setting the text does not throw; the refusal comes when the parameters are first asked
        // for.
        EXPECT_THROW(query.Params(), EDatabaseError);
        EXPECT_THROW(query.Params(), EDatabaseError); // still refused on the next use
        EXPECT_THROW(semConexao.Execute(sql, VarArrayOf({Variant(1), Variant(2)})), EDatabaseError);
        // A batch refuses the statement as it is added, so the error does not wait until the batch
        // is run.
        TCommandBatch lote(semConexao);
        EXPECT_THROW(lote.Add(sql, VarArrayOf({Variant(1), Variant(2)})), EDatabaseError);
    }
    EXPECT_FALSE(semConexao.Connected()); // refused before any connection was tried
}

} // namespace
