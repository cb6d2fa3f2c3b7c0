/*
 * Runs TQuery against a live test database and checks three things: values read back by kind,
 * memory held between opens, and cached edits with calculated fields. The fixture opens the
 * connection before a test body starts, so a test just builds its query, opens it and moves
 * through the rows. The rows come from constant expressions and generate_series, so no table has
 * to exist beforehand. Cached edits are cancelled, not applied.
 */
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

// googletest builds a fresh fixture for each test, so no connection state passes from one test to
// the next. db is a member and the queries are locals of the test body, so a query is destroyed
// while its database still exists.
class Store : public ::testing::Test
{
protected:
    TDatabase db;

    void SetUp() override
    {
        db.SetConnectionString(TestDatabase::ConnectionString());
        db.Open();
    }
};

struct StoredValue
{
    const char *name;
    const char *expression; // a server expression
    Variant expected;       // Null: a NULL
};

// What the server sends is read back exactly through the compact cells, in every kind.
TEST_F(Store, EveryKindComesBackAsTheServerSentIt)
{
    // 70003 characters in memory but 140003 bytes in UTF-8, since ç takes two bytes. The different
    // ending makes a value cut short, or measured in the wrong unit, fail the comparison.
    const QString longText = QString(70000, QChar(u'ç')) + QStringLiteral("fim");
    // Several expectations differ from the server's literal: microseconds are cut, not rounded
    // (.345678 gives 345 ms), '24:00' becomes the last millisecond QTime can hold, and char(5)
    // loses its padding. QDate has no year zero, so 44 BC is year -44. The byte array needs its
    // explicit length because it starts with a zero byte. Keep "empty text" second: a check below
    // reads it by position.
    const std::vector<StoredValue> cases = {
        {"null text", "null::varchar(10)", Variant::Null()},
        {"empty text", "''::varchar(10)", Variant(QString(""))},
        {"accents", "'Ação, Pão, Çedilha — «ü»'::text",
         Variant(QStringLiteral("Ação, Pão, Çedilha — «ü»"))},
        {"long text", "repeat('ç', 70000) || 'fim'", Variant(longText)},
        {"char padded", "'AB'::char(5)", Variant("AB")},
        {"null date", "'1500-01-01'::date", Variant(QDate(1500, 1, 1))},
        {"last date", "'9999-12-31'::date", Variant(QDate(9999, 12, 31))},
        {"bc date", "'0044-03-15 BC'::date", Variant(QDate(-44, 3, 15))},
        {"null timestamp", "'1500-01-01 00:00'::timestamp",
         Variant(MakeDateTime(QDate(1500, 1, 1), QTime(0, 0)))},
        {"last timestamp", "'9999-12-31 23:59:59.999'::timestamp",
         Variant(MakeDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999)))},
        {"micro", "'2024-02-29 10:11:12.345678'::timestamp",
         Variant(MakeDateTime(QDate(2024, 2, 29), QTime(10, 11, 12, 345)))},
        {"end of day", "'24:00'::time", Variant(QTime(23, 59, 59, 999))},
        {"time", "'07:08:09.5'::time", Variant(QTime(7, 8, 9, 500))},
        {"many places", "12345.1234567891::numeric(30,10)", Variant(12345.1234567891)},
        {"negative", "-0.0001::numeric(12,4)", Variant(-0.0001)},
        {"big int", "-9223372036854775807::bigint", Variant(qint64(-9223372036854775807LL))},
        {"bool", "false", Variant(false)},
        {"empty bytes", "''::bytea", Variant(QByteArray(""))},
        {"bytes", "'\\x00ff10'::bytea", Variant(QByteArray("\x00\xff\x10", 3))},
        {"null int", "null::int", Variant::Null()},
    };
    QStringList columns;
    // Columns are named c0 to c19 in table order, so field i belongs to cases[i].
    for (size_t i = 0; i < cases.size(); ++i)
        columns << QStringLiteral("%1 as c%2").arg(QString::fromUtf8(cases[i].expression)).arg(i);
    TQuery q(&db);
    q.SQL().SetText(QStringLiteral("select ") + columns.join(QStringLiteral(", ")) +
                    QStringLiteral(" from generate_series(1, 3)"));
    for (int round = 0; round < 2; ++round) { // reopened, the same values
        q.Open();
        ASSERT_EQ(q.RecordCount(), 3);
        // The values are checked on the third row, so cells have to be located correctly beyond
        // the start of the store.
        q.Last();
        for (size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const Variant v = q.Fields(int(i)).Value();
            // For a null the type is not compared; the nullness is the whole expectation.
            if (cases[i].expected.IsNull()) {
                EXPECT_TRUE(v.IsNull());
                continue;
            }
            EXPECT_EQ(v.Type(), cases[i].expected.Type());
            EXPECT_TRUE(SameFieldValue(v, cases[i].expected))
                << q.Fields(int(i)).AsString().toStdString();
        }
        // QString's == treats null and empty as equal, so the comparison above cannot tell them
        // apart; isNull can.
        EXPECT_FALSE(q.Fields(1).Value().AsString().isNull()); // empty, not null
        q.Close();
    }
}

// Reopening reuses the store's memory, and the rows are the same; a much smaller open gives
// the surplus back.
TEST_F(Store, ReopenReusesTheMemoryAndReturnsTheSameRows)
{
    TQuery q(&db);
    q.SQL().SetText(
        QStringLiteral("select g as id, 'linha ' || g as des, date '2024-01-01' + g as dt"
                       " from generate_series(1, :0) g order by g"));
    q.Params()[0].SetAsInteger(60000);
    q.Open();
    // Measured right after Open and before any move, the same point at which the loop measures
    // again.
    const size_t held = q.StoreBytes();
    q.Last();
    const QString last = q.FieldByName(QStringLiteral("des")).AsString();
    for (int i = 0; i < 3; ++i) {
        q.Close();
        q.Open();
        // Equality, not an upper bound: three more opens of the same size must neither grow nor
        // shrink the store.
        EXPECT_EQ(q.StoreBytes(), held);
        EXPECT_EQ(q.RecordCount(), 60000);
        q.Last();
        EXPECT_EQ(q.FieldByName(QStringLiteral("des")).AsString(), last);
        // The last row has g = 60000, which lands on 2188-04-10.
        EXPECT_EQ(q.FieldByName(QStringLiteral("dt")).AsDate(), QDate(2024, 1, 1).addDays(60000));
    }
    q.Close();
    q.Params()[0].SetAsInteger(10);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 10);
    q.Close();
    // The size is checked after the second small open; the first one is not measured.
    q.Open();
    EXPECT_LT(q.StoreBytes(), held / 2);
}

// Cached edits keep what each row had when read and the calculated fields of each row,
// whether fetched, changed, inserted or deleted and brought back.
TEST_F(Store, CachedEditsKeepOldValuesAndCalculatedFieldsPerRow)
{
    TQuery q(&db);
    TUpdateSQL us;
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    q.SQL().SetText(
        QStringLiteral("select g as id, 'nome ' || g as des from generate_series(1, 3) g"
                       " order by g"));
    q.AddField(QStringLiteral("id"), ftInteger);
    q.AddField(QStringLiteral("des"), ftMemo);
    q.AddCalcField(QStringLiteral("rotulo"), ftString, 40);
    int calcs = 0;
    // The label is built from the row of the dataset passed in, so a label left over from another
    // row would show up as a mismatch with des.
    q.OnCalcFields = [&calcs](TDataSet &d) {
        ++calcs;
        d.FieldByName(QStringLiteral("rotulo"))
            .SetAsString(d.FieldByName(QStringLiteral("des")).AsString() + QStringLiteral("!"));
    };
    q.Open();
    // These references are taken once and read after every move and edit below, so they must
    // follow the current row.
    TField &des = q.FieldByName(QStringLiteral("des"));
    TField &rotulo = q.FieldByName(QStringLiteral("rotulo"));
    q.Next();
    q.Edit();
    des.SetAsString(QStringLiteral("ação"));
    // Checked before Post: assigning des must already have refreshed the calculated field.
    EXPECT_EQ(rotulo.AsString(), QStringLiteral("ação!"));
    EXPECT_EQ(des.OldValue().AsString(), QStringLiteral("nome 2"));
    q.Post();
    q.Edit();
    des.SetAsString(QStringLiteral("ação de novo"));
    q.Post();
    // After a second edit the old value is still the one fetched, not "ação" from the first Post.
    EXPECT_EQ(des.OldValue().AsString(), QStringLiteral("nome 2"));
    EXPECT_EQ(rotulo.AsString(), QStringLiteral("ação de novo!"));
    q.Append();
    des.SetAsString(QStringLiteral("nova"));
    q.Post();
    // An inserted row was never read from the server, so it has no old value.
    EXPECT_TRUE(des.OldValue().IsNull());
    EXPECT_EQ(rotulo.AsString(), QStringLiteral("nova!"));
    q.First();
    q.Delete();
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << des.AsString() + QLatin1Char('/') + VarToStr(des.OldValue()) + QLatin1Char('/') +
                    rotulo.AsString();
    // Row 1 is gone, row 2 shows its edit beside the fetched name, and the new row has nothing
    // between the slashes because its old value is null.
    EXPECT_EQ(
        rows.join(QLatin1Char(';')),
        QStringLiteral("ação de novo/nome 2/ação de novo!;nome 3/nome 3/nome 3!;nova//nova!"));
    // Undoes the three kinds of change at once: row 1 returns, row 2 reads "nome 2" again and the
    // appended row disappears.
    q.CancelUpdates();
    rows.clear();
    for (q.First(); !q.Eof(); q.Next())
        rows << des.AsString() + QLatin1Char('/') + rotulo.AsString();
    EXPECT_EQ(rows.join(QLatin1Char(';')),
              QStringLiteral("nome 1/nome 1!;nome 2/nome 2!;nome 3/nome 3!"));
    // How often the handler runs is left open; it just has to have run.
    EXPECT_GT(calcs, 0);
}

} // namespace
