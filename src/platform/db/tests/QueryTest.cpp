/*
 * Checks the query layer against a live PostgreSQL server: parameters, field kinds, cached
 * updates, transactions, background and prepared statements, error reports and lost connections.
 * The fixture opens a connection before each test body, and small helpers turn a query's result
 * into one value or one line of text to compare. Tests that need an outside view, such as whether
 * a commit took place, add a second connection and use an ordinary table that they drop at the
 * end. The cached update tests change rows in the client first and then compare the server's table
 * before and after the apply. The last part also starts a private server and moves statements to
 * other threads.
 */
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TMemTable.h"
#include "platform/db/TQuery.h"
#include "platform/db/TQueryPreparada.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/NomesCasos.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace {

// Googletest builds a new fixture object for each test, so each one opens a session of its own.
// Temporary tables belong to a session, which is why the cases of a parameterized test can each
// create one under the same name.
class QueryTest : public ::testing::Test
{
protected:
    TDatabase db;

    void SetUp() override
    {
        db.SetConnectionString(TestDatabase::ConnectionString());
        db.Open();
    }

    // Runs a statement whose rows are of no interest. The text goes through fromUtf8, so accented
    // literals in this source reach the server as written.
    void Exec(const char *sql, const Variant &values = Variant())
    {
        db.Execute(QString::fromUtf8(sql), values);
    }

    // The first column of the first row of a fresh query on `database`.
    static Variant Scalar(TDatabase &database, const char *sql, const Variant &values = Variant())
    {
        TQuery q(&database);
        q.SQL().SetText(QString::fromUtf8(sql));
        q.Params().SetValues(values);
        q.Open();
        // Expects at least one row. The value leaves by return because q and its fields end with
        // this function.
        return q.Fields(0).Value();
    }
    // Runs on the fixture's own connection, which also sees that connection's uncommitted work.
    // Tests that ask what others can see use the overload taking a database.
    Variant Scalar(const char *sql, const Variant &values = Variant())
    {
        return Scalar(db, sql, values);
    }

    // Rows of a query as "a|b;a|b".
    QString Rows(const char *sql)
    {
        TQuery q(&db);
        q.SQL().SetText(QString::fromUtf8(sql));
        q.Open();
        return RowsOf(q);
    }

    // The rows of an open query from the current one on, as "a|b;a|b".
    static QString RowsOf(TQuery &q)
    {
        QStringList rows;
        // There is no First() here, so a caller that has already moved the cursor gets the
        // remaining rows. An empty result gives an empty string.
        for (; !q.Eof(); q.Next()) {
            QStringList cells;
            // A NULL cell is written as the word null, which keeps it apart from an empty text in
            // the expected strings.
            for (int i = 0; i < q.FieldCount(); ++i)
                cells << (q.Fields(i).IsNull() ? QStringLiteral("null") : q.Fields(i).AsString());
            rows << cells.join(QLatin1Char('|'));
        }
        return rows.join(QLatin1Char(';'));
    }
};

// ------------------------------------------------------------------ parameters

TEST_F(QueryTest, PositionalAndNamedParametersAreBoundNotPasted)
{
    // An array fills the parameters in the order they appear (numbered ones must appear as :0,
    // :1 …: SqlParamsOrder).
    EXPECT_EQ(Scalar("select cast(:b as int) * 10 + cast(:a as int)",
                     VarArrayOf({Variant(3), Variant(4)}))
                  .AsInteger(),
              34);
    // A repeated name takes one value.
    EXPECT_EQ(Scalar("select cast(:0 as int) + cast(:0 as int) + cast(:1 as int)",
                     VarArrayOf({Variant(5), Variant(1)}))
                  .AsInteger(),
              11);
    // A scalar goes to the first parameter; without parameters it is ignored.
    EXPECT_EQ(Scalar("select cast(:x as text) || '!'", Variant("oi")).AsString(),
              QStringLiteral("oi!"));
    // The statement has no parameter to take the value, and a surplus scalar is tolerated here,
    // unlike a surplus in an array, which SetValues refuses.
    EXPECT_EQ(Scalar("select 7", Variant("ignorado")).AsInteger(), 7);
    // Casts, literal colons and quotes in values.
    EXPECT_EQ(Scalar("select :0::int + 1", VarArrayOf({Variant(41)})).AsInteger(), 42);
    // The colons of HH24:MI:SS and of the timestamp stand inside quoted literals and must not be
    // read as parameters. The single value therefore goes to :0 at the end and gives 03:04:05
    // followed by x.
    EXPECT_EQ(
        Scalar("select to_char(timestamp '2024-01-02 03:04:05', 'HH24:MI:SS') || :0", Variant("x"))
            .AsString(),
        QStringLiteral("03:04:05x"));
    // The quote would end a literal and the dashes would start a comment if the value were pasted
    // into the SQL. Getting the same text back, accents included, shows that it travelled as a
    // value.
    const QString hostile = QStringLiteral("'; drop table pg_class; -- ção");
    EXPECT_EQ(Scalar("select cast(:0 as text)", Variant(hostile)).AsString(), hostile);

    // By name, through the parameter list.
    TQuery q(&db);
    q.SQL().Add(QStringLiteral("select cast(:inicio as date) + cast(:dias as int) as fim,"));
    q.SQL().Add(QStringLiteral("       cast(:Inicio as date) as ini"));
    // Parameter names ignore case: :inicio and :Inicio are one parameter, so with :dias the count
    // is 2. It is an ASSERT because the lookups below rely on that list.
    ASSERT_EQ(q.ParamCount(), 2);
    q.ParamByName(QStringLiteral("INICIO")).SetAsDate(QDate(2024, 2, 28));
    q.ParamByName(QStringLiteral("dias")).SetAsInteger(2);
    q.Open();
    // 2024 is a leap year: 28 February plus 2 days passes the 29th and lands on 1 March. In
    // PostgreSQL a date plus an integer is still a date, hence ftDate below.
    EXPECT_EQ(q.FieldByName(QStringLiteral("fim")).AsDateTime(), MakeDateTime(QDate(2024, 3, 1)));
    EXPECT_EQ(q.FieldByName(QStringLiteral("fim")).DataType(), ftDate);
}

// One value to bind, with the server type it is cast to. A null expectedText means that the server
// must see NULL.
struct BindCase
{
    const char *cast;
    Variant value;
    const char *expectedText; // the value as the server prints it
};

// Googletest finds this overload through the argument's namespace and uses it to describe a
// failing case, instead of dumping the bytes of the struct.
void PrintTo(const BindCase &c, std::ostream *os)
{
    *os << TextoCaso(QString::fromUtf8(c.cast));
}

// Joins the connected fixture with the parameter interface, so each case runs SetUp and gets its
// own connection.
class QueryBind : public QueryTest, public ::testing::WithParamInterface<BindCase>
{
};

// The inner cast gives the parameter its server type and the outer one makes the server print it.
// The comparison is thus with what the server understood, free of the client's formatting of
// numbers and dates.
TEST_P(QueryBind, EveryValueKindReachesTheServerIntact)
{
    const BindCase &c = GetParam();
    const QString sql =
        QStringLiteral("select cast(cast(:0 as %1) as text)").arg(QString::fromLatin1(c.cast));
    TQuery q(&db);
    q.SQL().SetText(sql);
    q.Params()[0].SetValue(c.value);
    q.Open();
    if (c.expectedText)
        EXPECT_EQ(q.Fields(0).AsString(), QString::fromUtf8(c.expectedText)) << c.cast;
    else
        EXPECT_TRUE(q.Fields(0).IsNull()) << c.cast;
}

// The values sit where a careless conversion would show. 9007199254740993 is 2^53 + 1, which a
// double cannot hold, so a detour through floating point would change its last digit. The year 987
// must arrive padded to four digits, 120 milliseconds print as .12, and the byte array gives its
// length because it holds a zero byte.
INSTANTIATE_TEST_SUITE_P(
    Kinds, QueryBind,
    (::testing::Values(
        BindCase{"int", Variant(-12), "-12"},
        BindCase{"bigint", Variant(qint64(9007199254740993LL)), "9007199254740993"},
        BindCase{"numeric(12,2)", Variant(1234.56), "1234.56"},
        BindCase{"float8", Variant(0.1), "0.1"},
        BindCase{"text", Variant("São João d'Ávila"), "São João d'Ávila"},
        BindCase{"bool", Variant(true), "true"},
        BindCase{"date", Variant(QDate(1500, 1, 1)), "1500-01-01"},
        BindCase{"date", Variant(QDate(987, 6, 5)), "0987-06-05"},
        BindCase{"date", Variant(QDate(2024, 12, 31)), "2024-12-31"},
        BindCase{"float8", Variant(1.5e-7), "1.5e-07"},
        BindCase{"timestamp", Variant(MakeDateTime(QDate(987, 6, 5), QTime(1, 2, 3))),
                 "0987-06-05 01:02:03"},
        BindCase{"timestamp", Variant(MakeDateTime(QDate(2024, 12, 31), QTime(23, 59, 58, 120))),
                 "2024-12-31 23:59:58.12"},
        BindCase{"time", Variant(QTime(7, 8, 9)), "07:08:09"},
        BindCase{"bytea", Variant(QByteArray("\x00\x01\xff", 3)), "\\x0001ff"},
        BindCase{"text", Variant::Null(), nullptr})),
    NomeCasoPor([](const BindCase &c) { return QString::fromUtf8(c.cast); }));

// Follows one query through too many values, too few values and an explicit NULL, then shows what
// a change of text does to the values already bound.
TEST_F(QueryTest, BadParametersAreRefusedBeforeAnythingRuns)
{
    Exec("create temp table p (a int)");
    TQuery q(&db);
    q.SQL().SetText(QStringLiteral("insert into p values (:0), (:1)"));
    // More values than parameters.
    EXPECT_THROW(q.Params().SetValues(VarArrayOf({Variant(1), Variant(2), Variant(3)})),
                 EDatabaseError);
    // A parameter left without a value.
    q.Params().SetValues(Variant(1));
    try {
        q.ExecSQL();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No value for parameter '1'"));
    }
    // Still no row: the unbound parameter was noticed before the insert reached the table.
    EXPECT_EQ(Scalar("select count(*) from p").AsInteger(), 0);
    // Clear() binds NULL, so the same ExecSQL now goes through and writes the rows 1 and NULL.
    // PostgreSQL sorts NULL last in ascending order, hence "1;null" below.
    q.Params()[1].Clear(); // NULL is a value
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_EQ(Rows("select a from p order by a"), QStringLiteral("1;null"));

    // Changing the statement closes the query and keeps the values of remaining names.
    q.SQL().SetText(QStringLiteral("select a from p where a = :outro or a = :0"));
    // The list is rebuilt in the order of the new text: :outro is now at index 0 and has no value,
    // while :0 has moved to index 1 and still holds its 1.
    EXPECT_EQ(q.Params()[1].AsInteger(), 1);
    EXPECT_FALSE(q.Params()[0].Bound());

    // A parameter's type, where the statement alone does not tell it.
    TQuery typed(&db);
    typed.SQL().SetText(QStringLiteral("select :0 as v"));
    typed.Params()[0].SetAsInteger(5);
    typed.Open();
    // Nothing in "select :0" tells the server a type, so PostgreSQL resolves the parameter as
    // text, even though SetAsInteger supplied the value.
    EXPECT_EQ(typed.Fields(0).DataType(), ftMemo); // the server took it for text
    typed.Close();
    // The declared type goes along with the parameter and settles what the server could not
    // deduce. The query was closed first, so the next Open runs the statement with that type.
    typed.Params()[0].SetDataType(ftInteger);
    typed.Open();
    EXPECT_EQ(typed.Fields(0).DataType(), ftInteger);
    EXPECT_EQ(typed.Fields(0).AsInteger(), 5);
}

// ------------------------------------------------------------------ field kinds

struct KindCase
{
    // Names a column of the table k that the test creates. It is also used as the parameter name
    // in the insert and as the test's name.
    const char *column;
    TFieldType type;
    // Character length for the sized text columns and number of decimals for numeric(12,2). The
    // other kinds expect 0, unbounded varchar included.
    int size;
    Variant value;
};

// Describes a failing case by its column, through the same lookup as the other PrintTo overloads.
void PrintTo(const KindCase &c, std::ostream *os)
{
    *os << TextoCaso(QString::fromUtf8(c.column));
}

// Each column kind is its own test, with its own session and therefore its own table k.
class QueryKinds : public QueryTest, public ::testing::WithParamInterface<KindCase>
{
};

// Sends one value through the whole write path: field, cache, insert statement, server, and back
// into a field of a newly opened query. A second row leaves the column untouched, so NULL makes
// the same trip.
TEST_P(QueryKinds, RoundTripThroughTheCache)
{
    const KindCase &c = GetParam();
    Exec("create temp table k (id int primary key, s varchar(20), c char(3), m text, i2 smallint,"
         " i4 int, i8 bigint, f float8, n numeric(12,2), b bool, d date, t time, ts timestamp,"
         " tz timestamptz, bl bytea, vc varchar)");
    const QString col = QString::fromLatin1(c.column);
    TUpdateSQL us;
    // arg() replaces each %1, so the column and its parameter share a name. The update object
    // pairs parameters with fields by name, and that is how the posted value finds its way into
    // the insert.
    us.InsertSQL().SetText(QStringLiteral("insert into k (id, %1) values (:id, :%1)").arg(col));
    TQuery q(&db);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    q.SQL().SetText(QStringLiteral("select id, %1 from k").arg(col));
    q.Open();
    // The table is still empty here, so kind and size must come from the description of the result
    // and not from a value.
    EXPECT_EQ(q.Fields(1).DataType(), c.type) << c.column;
    EXPECT_EQ(q.Fields(1).Size(), c.size) << c.column;
    q.Append();
    q.Fields(0).SetAsInteger(1);
    q.Fields(1).SetValue(c.value);
    q.Post();
    q.Append();
    q.Fields(0).SetAsInteger(2); // the column stays NULL
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();

    q.Close();
    q.SQL().SetText(QStringLiteral("select id, %1 from k order by id").arg(col));
    q.Open();
    ASSERT_EQ(q.RecordCount(), 2);
    // The expected value first goes through the field's own Convert, so both sides have the kind
    // that the field stores. The streamed text shows the value read when they differ.
    EXPECT_TRUE(SameFieldValue(q.Fields(1).Value(), q.Fields(1).Convert(c.value)))
        << c.column << ": " << q.Fields(1).AsString().toStdString();
    q.Next();
    EXPECT_TRUE(q.Fields(1).IsNull());
    EXPECT_TRUE(q.Fields(1).Value().IsNull());
}

// Several values lie at a limit: -32768 and 2147483647 are the ends of smallint and int, and the
// bigint is one above the lowest 64-bit value. The blob begins with a zero byte and gives its
// length of 6, since a plain C string would end at once. A varchar without a length is expected as
// ftMemo, like text.
INSTANTIATE_TEST_SUITE_P(
    Kinds, QueryKinds,
    (::testing::Values(
        KindCase{"s", ftString, 20, Variant("Ação São Paulo")},
        KindCase{"c", ftFixedChar, 3, Variant("ÇÃ")}, // read back without padding
        KindCase{"m", ftMemo, 0, Variant("linha 1\nlinha 2 — «ç»")},
        KindCase{"vc", ftMemo, 0, Variant("sem tamanho")},
        KindCase{"i2", ftSmallint, 0, Variant(-32768)},
        KindCase{"i4", ftInteger, 0, Variant(2147483647)},
        KindCase{"i8", ftLargeint, 0, Variant(qint64(-9223372036854775807LL))},
        KindCase{"f", ftFloat, 0, Variant(1.0 / 3.0)},
        KindCase{"n", ftFloat, 2, Variant(-98765.43)}, KindCase{"b", ftBoolean, 0, Variant(true)},
        KindCase{"d", ftDate, 0, Variant(QDate(1500, 1, 1))},
        KindCase{"t", ftTime, 0, Variant(QTime(23, 59, 59, 999))},
        KindCase{"ts", ftDateTime, 0,
                 Variant(MakeDateTime(QDate(2024, 2, 29), QTime(12, 0, 1, 5)))},
        KindCase{"tz", ftDateTime, 0, Variant(MakeDateTime(QDate(2023, 7, 1), QTime(8, 30)))},
        KindCase{"bl", ftBlob, 0, Variant(QByteArray("\x00zip\xff\x10", 6))})),
    [](const ::testing::TestParamInfo<KindCase> &info) { return std::string(info.param.column); });

// "where false" returns no row, yet the result still describes its columns. Each field is
// therefore NULL but has a kind, and that kind chooses the default value compared here.
TEST_F(QueryTest, NullColumnsKeepTheirKindForTypedDefaults)
{
    TQuery q(&db);
    q.SQL().SetText(QStringLiteral(
        "select null::varchar(5) a, null::int b, null::numeric c, null::bool d, null::date e,"
        " null::time f, null::timestamp g, null::text h where false"));
    q.Open();
    EXPECT_TRUE(q.IsEmpty());
    // One entry per column of the select, in its order, so the two must be changed together.
    const char *expected[] = {"", "0", "0", "False", "01/01/1500", "00:00:00", "01/01/1500", ""};
    for (int i = 0; i < q.FieldCount(); ++i) {
        EXPECT_TRUE(q.Fields(i).IsNull());
        const Variant def = FieldNullDefault(q.Fields(i).DataType());
        // The default is put into a memory table field of the same kind, so that the field's own
        // formatting produces the text to compare.
        TMemTable t;
        t.AddField(QStringLiteral("v"), q.Fields(i).DataType());
        t.Open();
        t.Append();
        t.Fields(0).SetValue(def);
        // The printed text shows just the date, so the whole value, time of day included, is also
        // compared with DataNula().
        if (q.Fields(i).DataType() == ftDateTime) {
            EXPECT_EQ(def.AsDateTime(), DataNula());
        }
        EXPECT_EQ(t.Fields(0).AsString(), QString::fromLatin1(expected[i])) << i;
    }
    // A kind without a default gives an empty Variant instead of a made-up zero.
    EXPECT_TRUE(FieldNullDefault(ftBCD).IsEmpty());
}

// ------------------------------------------------------------------ persistent fields

TEST_F(QueryTest, PersistentFieldsAreMatchedByName)
{
    // Covers declared fields in four situations: some columns declared, every column declared, a
    // declaration that matches no column, and one of the wrong kind.
    TQuery q(&db);
    q.setObjectName(QStringLiteral("QPro"));
    q.SQL().SetText(
        QStringLiteral("select 1 as procod, 'Arroz'::varchar(40) as prodes, 2.5 as preco"));
    // Declared in capitals while the server returns prodes, so the match must ignore case.
    q.AddField(QStringLiteral("PRODES"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    q.Open();
    // Only some columns declared: the result's order holds.
    ASSERT_EQ(q.FieldCount(), 3);
    EXPECT_EQ(q.Fields(0).FieldName(), QStringLiteral("procod"));
    EXPECT_EQ(q.Fields(1).DisplayLabel(), QStringLiteral("Descrição"));
    EXPECT_TRUE(q.Fields(1).Persistent());
    EXPECT_FALSE(q.Fields(2).Persistent());
    // The address is kept to show that closing retains this very object. Code that holds a
    // reference to a declared field can go on using it, whereas fields made from the result end
    // with Close().
    TField *declared = &q.FieldByName(QStringLiteral("prodes"));
    q.Close();
    EXPECT_EQ(q.FieldCount(), 1); // the column fields went away, the declared one stays
    EXPECT_EQ(&q.Fields(0), declared);

    // Every column declared: the declared order holds; a float field takes an integer column.
    TQuery all(&db);
    all.SQL().SetText(QStringLiteral("select 1 as a, 2 as b"));
    // The declared order b, c, a differs from the select's a, b, and c is calculated and so needs
    // no column. The expected "bca" shows that the declaration wins once it covers each column of
    // the result.
    all.AddField(QStringLiteral("b"), ftFloat);
    all.AddCalcField(QStringLiteral("c"), ftInteger);
    all.AddField(QStringLiteral("a"), ftInteger);
    all.Open();
    EXPECT_EQ(all.Fields(0).FieldName() + all.Fields(1).FieldName() + all.Fields(2).FieldName(),
              QStringLiteral("bca"));
    // The server sends the integer 2, but the declared ftFloat decides how it is stored, so the
    // value is a Double.
    EXPECT_EQ(all.Fields(0).Value().Type(), VarType::Double);

    // Declaration errors.
    TQuery missing(&db);
    missing.setObjectName(QStringLiteral("QX"));
    missing.SQL().SetText(QStringLiteral("select 1 as a"));
    missing.AddField(QStringLiteral("zz"), ftInteger);
    try {
        missing.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("QX: Field 'zz' not found"));
    }
    // An Open that fails while matching fields must leave the query closed, not half open.
    EXPECT_FALSE(missing.Active());
    // An integer field does not take a text column, unlike the float field above that took an
    // integer one. The message names the field and both kinds.
    TQuery mismatch(&db);
    mismatch.SQL().SetText(QStringLiteral("select 'x'::text as a"));
    mismatch.AddField(QStringLiteral("a"), ftInteger);
    try {
        mismatch.Open();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Type mismatch for field 'a', expecting: Integer actual: Memo"));
    }

    // Repeated column names.
    EXPECT_EQ(Rows("select 1 as x, 2 as X, 3 as x_1"), QStringLiteral("1|2|3"));
    // A second x is renamed x_1 so that lookups by name stay unambiguous. The select just above is
    // the harder case: unquoted X folds to x, and x_1 is already the name of the third column.
    TQuery dup(&db);
    dup.SQL().SetText(QStringLiteral("select 1 as x, 2 as x"));
    dup.Open();
    EXPECT_EQ(dup.Fields(1).FieldName(), QStringLiteral("x_1"));
}

TEST_F(QueryTest, OpenAndExecTellStatementsApart)
{
    Exec("create temp table e (a int)");
    TQuery q(&db);
    q.SQL().SetText(QStringLiteral("insert into e values (1), (2)"));
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
    // The table holds 1 and 2, so this delete matches nothing. Open() must refuse it because it
    // returns no columns, not because of the rows it touched.
    q.SQL().SetText(QStringLiteral("delete from e where a = 3"));
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_FALSE(q.Active());
    q.SQL().Clear();
    EXPECT_THROW(q.ExecSQL(), EDatabaseError);
    // A query without a database has nowhere to run, and this too is reported as EDatabaseError.
    TQuery nodb;
    nodb.SQL().SetText(QStringLiteral("select 1"));
    EXPECT_THROW(nodb.Open(), EDatabaseError);
}

// ------------------------------------------------------------------ cached updates

class CachedUpdates : public QueryTest
{
protected:
    // db belongs to the base class, so it is built before this query and outlives it.
    TQuery q{&db};
    TUpdateSQL us;

    // The base SetUp must come first, since it opens the session that holds the temporary table.
    // The query is left open on its first row, Arroz, and some tests edit at once from there.
    void SetUp() override
    {
        QueryTest::SetUp();
        // The unique description lets a test cause a failure on the server that the cache itself
        // does not notice.
        Exec("create temp table pro (procod int primary key, prodes varchar(40) not null unique,"
             " preco numeric(12,2))");
        Exec("insert into pro values (1, 'Arroz', 10), (2, 'Feijão', 8.5), (3, 'Café', null)");
        us.InsertSQL().SetText(QStringLiteral("insert into pro (procod, prodes, preco)\n"
                                              "values (:procod, :prodes, :preco)"));
        // :OLD_procod is the key as it was read and :procod the key as edited. With both, a row
        // whose key changes from 1 to 10 can still be found under 1.
        us.ModifySQL().SetText(QStringLiteral("update pro set procod = :procod, prodes = :prodes,"
                                              " preco = :preco\nwhere procod = :OLD_procod"));
        us.DeleteSQL().SetText(QStringLiteral("delete from pro where procod = :OLD_procod"));
        q.setObjectName(QStringLiteral("QPro"));
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&us);
        q.SQL().SetText(QStringLiteral("select procod, prodes, preco from pro order by procod"));
        q.Open();
    }

    // Returns the field itself, whose value follows the cursor, so it reads or writes whichever
    // row is current.
    TField &F(const char *name) { return q.FieldByName(QString::fromLatin1(name)); }

    // Changes the key and name of Arroz, deletes Feijão, appends a new product.
    void MakeChanges()
    {
        // Starts from the first row whatever the cursor's position. The edited row keeps its place
        // in the cache although its key becomes 10, so Next() reaches Feijão. The cursor ends on
        // the appended product, and later checks depend on that.
        q.First();
        q.Edit();
        F("procod").SetAsInteger(10);
        F("prodes").SetAsString(QStringLiteral("Arroz tipo 1"));
        q.Post();
        q.Next();
        q.Delete();
        q.Append();
        F("procod").SetAsInteger(4);
        F("prodes").SetAsString(QStringLiteral("Açúcar"));
        F("preco").SetAsFloat(4.99);
        q.Post();
    }

    // Reads the table with a separate query, so it shows what the server holds and not the cache
    // of q. Numbers appear as AsString formats them: 8.5 becomes "8,5" and 10.00 becomes "10".
    QString Table() { return Rows("select procod, prodes, preco from pro order by procod"); }
};

TEST_F(CachedUpdates, ApplyWritesInsertModifyAndDeleteWithOldKeys)
{
    EXPECT_FALSE(q.UpdatesPending());
    MakeChanges();
    EXPECT_TRUE(q.UpdatesPending());
    // MakeChanges leaves the cursor on the appended row, hence usInserted without any move.
    EXPECT_EQ(q.UpdateStatus(), usInserted);
    q.First();
    EXPECT_EQ(q.UpdateStatus(), usModified);
    EXPECT_EQ(F("procod").OldValue().AsInteger(), 1);
    EXPECT_EQ(F("procod").AsInteger(), 10);
    EXPECT_EQ(Table(),
              QStringLiteral("1|Arroz|10;2|Feijão|8,5;3|Café|null")); // nothing written yet

    q.ApplyUpdates();
    // No transaction was open before the apply, and none may be left behind by it.
    EXPECT_FALSE(db.InTransaction());
    // Product 1 now has key 10, 2 is gone and 4 is new, so ordering by key puts the untouched 3
    // first.
    EXPECT_EQ(Table(), QStringLiteral("3|Café|null;4|Açúcar|4,99;10|Arroz tipo 1|10"));
    EXPECT_TRUE(q.UpdatesPending()); // until CommitUpdates
    q.CommitUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    EXPECT_EQ(q.UpdateStatus(), usUnmodified);
    // CommitUpdates makes the current values the new old ones. A further edit of this row would
    // look for key 10 on the server, where 1 no longer exists.
    EXPECT_EQ(F("procod").OldValue().AsInteger(), 10);
}

TEST_F(CachedUpdates, FailedApplyKeepsTheCacheAndWritesNothing)
{
    MakeChanges();
    q.Append();
    F("procod").SetAsInteger(5);
    F("prodes").SetAsString(QStringLiteral("Café")); // violates the unique description
    q.Post();
    try {
        q.ApplyUpdates();
        FAIL();
    } catch (const EDBEngineError &e) {
        // 23505 is PostgreSQL's code for a unique violation: product 3 is already called Café.
        EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        EXPECT_FALSE(e.ConnectionLost());
    }
    EXPECT_FALSE(db.InTransaction());
    // The modify, the delete and the first insert were valid by themselves, yet nothing of them
    // remains. The apply takes effect as a whole or not at all.
    EXPECT_EQ(Table(), QStringLiteral("1|Arroz|10;2|Feijão|8,5;3|Café|null"));
    EXPECT_TRUE(q.UpdatesPending());
    // Three rows read, less one deleted, plus two appended: the cache still holds the user's work.
    EXPECT_EQ(q.RecordCount(), 4);

    // The user corrects the row and saves again.
    q.Edit();
    // The cursor still stands on the appended product 5, so the correction reaches the refused row
    // without a search. The next apply sends the complete set of changes again.
    F("prodes").SetAsString(QStringLiteral("Cevada"));
    q.Post();
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(Table(),
              QStringLiteral("3|Café|null;4|Açúcar|4,99;5|Cevada|null;10|Arroz tipo 1|10"));
}

TEST_F(CachedUpdates, ApplyJoinsTheCallersTransaction)
{
    MakeChanges();
    db.StartTransaction();
    q.ApplyUpdates();
    // The apply found a transaction already open and left its end to the caller, in contrast to
    // the apply that runs alone.
    EXPECT_TRUE(db.InTransaction());
    db.Rollback();
    EXPECT_EQ(Table(), QStringLiteral("1|Arroz|10;2|Feijão|8,5;3|Café|null"));
    // The rollback undid the writes, but the cache was not told to forget them, so the same
    // changes can be applied a second time below.
    EXPECT_TRUE(q.UpdatesPending());

    db.StartTransaction();
    q.ApplyUpdates();
    db.Commit();
    // CommitUpdates comes after the database commit. In the opposite order a failed commit would
    // leave neither rows on the server nor pending changes in the cache.
    q.CommitUpdates();
    EXPECT_EQ(Table(), QStringLiteral("3|Café|null;4|Açúcar|4,99;10|Arroz tipo 1|10"));
}

TEST_F(CachedUpdates, RowsChangedBehindTheCacheOrMissingStatementsFail)
{
    q.Edit();
    F("prodes").SetAsString(QStringLiteral("Arroz integral"));
    q.Post();
    // Removes the row on the server while the cache still has an edit for it. The update then
    // matches no row, and the apply reports this instead of passing over it.
    Exec("delete from pro where procod = 1");
    try {
        q.ApplyUpdates();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_EQ(e.Message(), TUpdateSQL::RecordChangedMessage());
    }
    // Drops the edit that can no longer be written, which would otherwise fail the next apply
    // before the case meant to be tested.
    q.CancelUpdates();

    // Without a delete statement the deletion of Café cannot be written, and the message must name
    // the kind of statement that is lacking. The final table still contains Café.
    us.DeleteSQL().Clear();
    q.Last();
    q.Delete();
    try {
        q.ApplyUpdates();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("instrução de exclusão")));
    }
    EXPECT_EQ(Table(), QStringLiteral("2|Feijão|8,5;3|Café|null"));

    // Without cached updates a query is read-only.
    TQuery plain(&db);
    plain.SQL().SetText(QStringLiteral("select * from pro"));
    plain.Open();
    EXPECT_THROW(plain.Edit(), EDatabaseError);
    EXPECT_THROW(plain.ApplyUpdates(), EDatabaseError);
}

TEST_F(CachedUpdates, StatementsChangedBetweenAppliesAreTheOnesUsed)
{
    // Leaves preco unset, which is why each product added here shows null as its price.
    auto appendProduct = [&](int code, const char *name) {
        q.Append();
        F("procod").SetAsInteger(code);
        F("prodes").SetAsString(QString::fromUtf8(name));
        q.Post();
    };
    appendProduct(4, "Açúcar");
    q.ApplyUpdates();
    q.CommitUpdates();
    // One line of the insert replaced: the next apply parses the new text.
    us.InsertSQL().SetStrings(1, QStringLiteral("values (:procod, upper(:prodes), :preco)"));
    // Strings are numbered from 0, so index 1 was the values line of the insert. Two rows follow,
    // showing that the new text serves the whole apply: both names come out in capitals, while
    // Açúcar, written earlier, stays as it was.
    appendProduct(5, "sal");
    appendProduct(6, "milho");
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(Table(), QStringLiteral("1|Arroz|10;2|Feijão|8,5;3|Café|null;4|Açúcar|null;"
                                      "5|SAL|null;6|MILHO|null"));
    // A statement emptied after it was used is refused, not run as parsed before.
    us.InsertSQL().Clear();
    appendProduct(7, "farinha");
    try {
        q.ApplyUpdates();
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("instrução de inclusão")));
    }
    // Three initial rows plus products 4, 5 and 6; the refused product 7 was not written.
    EXPECT_EQ(Scalar("select count(*) from pro").AsInteger(), 6);
}

// The apply writes each stored value straight as the text the server reads: every kind lands
// as written, an empty text stays apart from NULL, a value read back serves as the old key.
TEST_F(CachedUpdates, EveryKindOfValueLandsAsStored)
{
    Exec("create temp table tipos (id int primary key, i bigint, t varchar(20), c char(3), m text,"
         " n numeric(14,4), f float8, b boolean, d date, h time, s timestamp, y bytea)");
    TUpdateSQL tu;
    // There is no column list, so the parameters must follow the column order of the table created
    // above.
    tu.InsertSQL().SetText(QStringLiteral("insert into tipos values (:id, :i, :t, :c, :m, :n, :f, "
                                          ":b, :d, :h, :s, :y)"));
    tu.ModifySQL().SetText(QStringLiteral("update tipos set t = :t, m = :m where id = :OLD_id"));
    TQuery c(&db);
    c.SetCachedUpdates(true);
    c.SetUpdateObject(&tu);
    c.SQL().SetText(QStringLiteral("select * from tipos order by id"));
    c.Open();
    auto campo = [&c](const char *nome) -> TField & {
        return c.FieldByName(QString::fromLatin1(nome));
    };
    c.Append();
    campo("id").SetAsInteger(1);
    // The absolute value is 2^53 + 1, so a conversion through double would alter the last digit.
    campo("i").SetAsLargeInt(-9007199254740993LL);
    // An empty but non-null QString, the counterpart of the null QString() used in row 2. Both
    // must arrive as '' and not as NULL.
    campo("t").SetAsString(QString(""));
    campo("c").SetAsString(QStringLiteral("ab"));
    campo("m").SetAsString(QStringLiteral("Açúcar ñ"));
    // numeric(14,4) keeps four decimals, so the server prints 1234567.1250 for this value.
    campo("n").SetAsFloat(1234567.125);
    campo("f").SetAsFloat(1.5e-07);
    campo("b").SetAsBoolean(true);
    campo("d").SetAsDate(QDate(987, 6, 5));
    campo("h").SetValue(Variant(QTime(13, 14, 15, 16)));
    campo("s").SetAsDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 59, 58, 500)));
    campo("y").SetAsBytes(QByteArray("\0\1\xff", 3));
    c.Post();
    c.Append();
    campo("id").SetAsInteger(2);
    campo("t").SetAsString(QString()); // a null text is written as an empty one
    campo("n").SetAsFloat(0.0001);
    campo("f").SetAsFloat(1e6);
    campo("b").SetAsBoolean(false);
    campo("d").SetAsDate(QDate(2024, 12, 31));
    c.Post();
    c.Append();
    // Only the key is set. The other columns must arrive as NULL, not as zero or empty text.
    campo("id").SetAsInteger(3);
    c.Post();
    c.ApplyUpdates();
    c.CommitUpdates();
    // quote_nullable gives NULL as a bare word and values in quotes, which separates NULL from ''.
    // It also matters to concat_ws, which leaves out NULL arguments and would shift the columns.
    // The aggregate joins the rows into one text, so Scalar can fetch the lot.
    const char *linhas =
        "select string_agg(concat_ws('|', id, quote_nullable(i), quote_nullable(t), "
        "quote_nullable(c), quote_nullable(m), quote_nullable(n), quote_nullable(f), "
        "quote_nullable(b), quote_nullable(d), quote_nullable(h), quote_nullable(s), "
        "quote_nullable(encode(y, 'hex'))), ';' order by id) from tipos";
    EXPECT_EQ(Scalar(linhas).AsString(),
              QStringLiteral("1|'-9007199254740993'|''|'ab'|'Açúcar ñ'|'1234567.1250'|'1.5e-07'|"
                             "'true'|'0987-06-05'|'13:14:15.016'|'2024-02-29 23:59:58.5'|'0001ff';"
                             "2|NULL|''|NULL|NULL|'0.0001'|'1000000'|'false'|'2024-12-31'|NULL|"
                             "NULL|NULL;3|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL|NULL"));
    // The values read back are the old ones the modify checks: '' and an accented text.
    c.First();
    c.Edit();
    campo("t").SetAsString(QStringLiteral("novo"));
    campo("m").SetAsString(QStringLiteral("Maçã"));
    c.Post();
    c.ApplyUpdates();
    EXPECT_EQ(Scalar("select t || '/' || m from tipos where id = 1").AsString(),
              QStringLiteral("novo/Maçã"));
}

TEST_F(CachedUpdates, CancelAndRevertUndoTheCache)
{
    MakeChanges();
    q.CancelUpdates();
    EXPECT_FALSE(q.UpdatesPending());
    // Collected from q itself, because it is the cache that must return to the rows first read.
    // The server's table was not touched.
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next())
        rows << F("procod").AsString() + QLatin1Char('|') + F("prodes").AsString();
    EXPECT_EQ(rows.join(QLatin1Char(';')), QStringLiteral("1|Arroz;2|Feijão;3|Café"));

    MakeChanges(); // current row: the appended one
    // Reverting an appended row takes it out of the cache, as there is no earlier state to return
    // to. Three rows less the deleted Feijão leave 2.
    q.RevertRecord();
    EXPECT_EQ(q.RecordCount(), 2);
    q.First();
    // On a modified row the same call restores the old values instead, the key included.
    q.RevertRecord();
    EXPECT_EQ(F("procod").AsInteger(), 1);
    EXPECT_EQ(F("prodes").AsString(), QStringLiteral("Arroz"));
    EXPECT_TRUE(q.UpdatesPending()); // the deletion of Feijão remains
    q.ApplyUpdates();
    q.CommitUpdates();
    EXPECT_EQ(Table(), QStringLiteral("1|Arroz|10;3|Café|null"));
}

// Columns calculated in the select serve here as places for marks and quantities that exist just
// in the client. They can be edited because cached updates are on, and no update object is needed
// as long as nothing is applied.
TEST_F(CachedUpdates, ComputedColumnsAreEditableScratchValues)
{
    TQuery list(&db);
    list.SetCachedUpdates(true);
    list.SQL().SetText(QStringLiteral("select procod, prodes, cast('' as char(1)) as check, 0 as "
                                      "qtproduz from pro order by procod"));
    list.Open();
    EXPECT_EQ(list.FieldByName(QStringLiteral("check")).DataType(), ftFixedChar);
    EXPECT_EQ(list.FieldByName(QStringLiteral("check")).AsString(), QString());
    // Table columns know where they come from; computed ones have no origin.
    EXPECT_FALSE(list.FieldByName(QStringLiteral("procod")).Origin().isEmpty());
    EXPECT_NE(list.FieldByName(QStringLiteral("procod")).Origin(),
              list.FieldByName(QStringLiteral("prodes")).Origin());
    EXPECT_TRUE(list.FieldByName(QStringLiteral("check")).Origin().isEmpty());
    EXPECT_TRUE(list.FieldByName(QStringLiteral("qtproduz")).Origin().isEmpty());
    list.Next();
    list.Edit();
    list.FieldByName(QStringLiteral("check")).SetAsString(QStringLiteral("X"));
    list.FieldByName(QStringLiteral("qtproduz")).SetAsInteger(5);
    list.Post();
    // The filter is evaluated on the cached rows, so it finds the X just posted although the
    // server knows nothing of it.
    list.SetFilter(QStringLiteral("check = 'X'"));
    list.SetFiltered(true);
    EXPECT_EQ(list.RecordCount(), 1);
    EXPECT_EQ(list.FieldByName(QStringLiteral("prodes")).AsString(), QStringLiteral("Feijão"));
    // The filter text stays across reopening.
    list.Close();
    // Opening reads the rows again and check is blank once more, so the filter, still active, lets
    // no row through.
    list.Open();
    EXPECT_TRUE(list.Filtered());
    EXPECT_EQ(list.RecordCount(), 0);
}

// ------------------------------------------------------------------ transactions and errors

TEST_F(QueryTest, TransactionsFollowTheServersState)
{
    // An ordinary table, because a temporary one would be invisible to the second connection used
    // as an observer.
    Exec("create table tr_a (a int)");
    TDatabase other;
    other.SetConnectionString(TestDatabase::ConnectionString());

    EXPECT_FALSE(db.InTransaction());
    db.StartTransaction();
    EXPECT_TRUE(db.InTransaction());
    // Transactions do not nest: a second start is an error, not a silent join.
    EXPECT_THROW(db.StartTransaction(), EDatabaseError);
    Exec("insert into tr_a values (1)");
    // The observer cannot see the uncommitted row, while the same count after the commit gives 1.
    EXPECT_EQ(Scalar(other, "select count(*) from tr_a").AsInteger(), 0);
    db.Commit();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Scalar(other, "select count(*) from tr_a").AsInteger(), 1);

    EXPECT_THROW(db.Commit(), EDatabaseError);
    db.Rollback(); // nothing open: nothing happens

    // A failed statement: the commit must not report success.
    db.StartTransaction();
    Exec("insert into tr_a values (2)");
    EXPECT_THROW(Exec("insert into tr_a values ('x')"), EDBEngineError);
    // After an error PostgreSQL keeps the transaction open in a failed state, and that still
    // counts as being in one.
    EXPECT_TRUE(db.InTransaction());
    try {
        db.Commit();
        FAIL();
    } catch (const EDatabaseError &e) {
        // 25P02 is the code for a transaction that has failed. PostgreSQL answers a COMMIT in that
        // state by rolling back without an error, so the exception is what tells the caller that
        // the row 2 was lost.
        EXPECT_EQ(e.SqlState(), QStringLiteral("25P02"));
    }
    // The Commit that throws has ended the transaction all the same, so the caller needs no
    // Rollback afterwards.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Scalar(other, "select count(*) from tr_a").AsInteger(), 1);

    // A transaction begun by plain SQL is seen too.
    Exec("begin");
    // The client did not start this one through StartTransaction, so the state must come from the
    // server's answer.
    EXPECT_TRUE(db.InTransaction());
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    Exec("drop table tr_a");
}

// StartTransaction sends nothing: BEGIN goes with the transaction's first statement, whatever
// runs it (a statement, a prepared query new or known, a batch, a savepoint), in its round trip.
// A first statement refused by the server still fails the transaction, and a transaction that
// ran nothing costs no round trip at all.
TEST_F(QueryTest, BeginTravelsWithTheFirstStatement)
{
    Exec("create table tr_b (a int primary key)");
    TDatabase other;
    other.SetConnectionString(TestDatabase::ConnectionString());
    // Builds a new query object at each call. That a statement is already known must therefore be
    // remembered by the connection, not by the query.
    const auto preparada = [this](const char *sql, const Variant &valor) {
        TQueryPreparada q(&db);
        q.SQL().SetText(QString::fromUtf8(sql));
        q.Params().SetValues(valor);
        q.ExecSQL();
    };
    // The "+ 1000" makes this text differ from the "+ 0" used for the new case, since statements
    // are told apart by their text. The row 1000 written here is deleted right after.
    preparada("insert into tr_b values (:0 + 1000)", Variant(0)); // known from now on
    Exec("delete from tr_b");
    struct Caso
    {
        const char *nome;
        // Called inside a transaction that has been started but has sent nothing yet.
        std::function<void()> primeiro;
        const char *sqlState; // the first statement's refusal, or nullptr
        quint64 idas;         // round trips of the first statement and the commit
    };
    // The order matters, because the rows add up: the first four cases leave 1, 2, 1003 and 4,
    // which the read case counts as 4. The last case needs the 1 to be there for its duplicate
    // key.
    const Caso casos[] = {
        {"execute", [&] { Exec("insert into tr_b values (1)"); }, nullptr, 2},
        {"prepared, new", [&] { preparada("insert into tr_b values (:0 + 0)", Variant(2)); },
         nullptr, 2},
        {"prepared, known", [&] { preparada("insert into tr_b values (:0 + 1000)", Variant(3)); },
         nullptr, 2},
        {"batch",
         [&] {
             TCommandBatch lote(db);
             lote.Add(QStringLiteral("insert into tr_b values (:0)"), Variant(4));
             lote.Execute();
         },
         nullptr, 2},
        {"read", [&] { EXPECT_EQ(Scalar("select count(*) from tr_b").AsInteger(), 4); }, nullptr,
         2},
        {"refused", [&] { Exec("insert into tr_b values ('x')"); }, "22P02", 2},
        {"refused prepare", [&] { preparada("insert into nao_existe values (:0)", Variant(1)); },
         "42P01", 2},
        {"refused in batch",
         [&] {
             TCommandBatch lote(db);
             lote.Add(QStringLiteral("insert into tr_b values (:0)"), Variant(1));
             lote.Execute();
         },
         "23505", 2},
    };
    for (const Caso &caso : casos) {
        const quint64 antes = db.RoundTrips();
        db.StartTransaction();
        EXPECT_TRUE(db.InTransaction()) << caso.nome;
        // The database already reports a transaction above, yet the number of round trips has not
        // moved: so far the start is known only to the client.
        EXPECT_EQ(db.RoundTrips(), antes) << caso.nome;
        if (!caso.sqlState) {
            caso.primeiro();
            db.Commit();
        } else {
            try {
                caso.primeiro();
                ADD_FAILURE() << caso.nome;
            } catch (const EDBEngineError &e) {
                EXPECT_EQ(e.SqlState(), QString::fromLatin1(caso.sqlState)) << caso.nome;
            }
            // The transaction had begun: it failed, and nothing of it can be committed.
            EXPECT_TRUE(db.InTransaction()) << caso.nome;
            try {
                db.Commit();
                ADD_FAILURE() << caso.nome;
            } catch (const EDatabaseError &e) {
                EXPECT_EQ(e.SqlState(), QStringLiteral("25P02")) << caso.nome;
            }
        }
        EXPECT_FALSE(db.InTransaction()) << caso.nome;
        // Two trips: BEGIN together with the first statement, then the commit. A separate BEGIN
        // would make it three. The refused cases cost the same, their commit being the one that
        // reports the failure.
        EXPECT_EQ(db.RoundTrips() - antes, caso.idas) << caso.nome;
    }
    EXPECT_EQ(Scalar(other, "select string_agg(a::text, ',' order by a) from tr_b").AsString(),
              QStringLiteral("1,2,4,1003"));

    // A savepoint first, rolled back to: the transaction goes on.
    db.StartTransaction();
    // The savepoint is the first statement and so carries the BEGIN. It needs an open transaction,
    // so the server would refuse it if BEGIN came later or not at all.
    Exec("savepoint s");
    Exec("insert into tr_b values (5)");
    Exec("rollback to savepoint s");
    Exec("insert into tr_b values (6)");
    db.Commit();
    EXPECT_EQ(Scalar(other,
                     "select string_agg(a::text, ',' order by a) from tr_b where a between 5 and 6")
                  .AsString(),
              QStringLiteral("6"));

    // Nothing run: no round trip to begin, commit or roll back, for the scope too.
    const quint64 antes = db.RoundTrips();
    db.StartTransaction();
    db.Commit();
    EXPECT_FALSE(db.InTransaction());
    db.StartTransaction();
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    {
        // No transaction is open, so the scope starts and owns one. A start inside it is refused
        // even though the server has not heard of the first.
        TTransactionScope escopo(db);
        EXPECT_TRUE(escopo.Owns());
        EXPECT_THROW(db.StartTransaction(), EDatabaseError);
    }
    EXPECT_FALSE(db.InTransaction());
    // Neither the two explicit transactions nor the scope ran a statement, so the counter stands
    // where it was.
    EXPECT_EQ(db.RoundTrips(), antes);

    // A scope that ran a statement and was not committed undoes it.
    {
        TTransactionScope escopo(db);
        // This time BEGIN has gone out with the insert, so leaving the scope has something real to
        // roll back.
        Exec("insert into tr_b values (7)");
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Scalar("select count(*) from tr_b where a = 7").AsInteger(), 0);
    Exec("drop table tr_b");
}

// Statements sent in the background run while the caller does something else; whatever uses
// the connection next reads and drops their answers first (a failure among them included), so
// the background query is never taken for an open transaction nor refuses the next statement.
TEST_F(QueryTest, StatementsSentInBackgroundAreReadBeforeTheNextUse)
{
    Exec("create table bg_a (a int)");
    TDatabase solta;
    EXPECT_FALSE(solta.SendInBackground("select 1")); // not connected

    // The sleep keeps the statements running long enough for the next checks to find them still
    // pending.
    ASSERT_TRUE(db.SendInBackground("select pg_sleep(0.1); insert into bg_a values (1)"));
    EXPECT_TRUE(db.BackgroundPending());
    EXPECT_FALSE(db.SendInBackground("select 1")); // one at a time
    // This question is itself a use of the connection: it waits for the background answers and
    // reads them, which is why nothing is pending on the next line. The insert sent after the
    // sleep is therefore finished when the count runs.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_FALSE(db.BackgroundPending());
    EXPECT_EQ(Scalar("select count(*) from bg_a").AsInteger(), 1);

    // A failure stays in the background; a transaction begun next is the caller's own.
    ASSERT_TRUE(db.SendInBackground("select 1/0"));
    // The division by zero was sent successfully and fails on the server. Its error must neither
    // reach this caller nor mark the new transaction as failed.
    db.StartTransaction();
    Exec("insert into bg_a values (2)");
    db.Rollback();
    EXPECT_EQ(Scalar("select count(*) from bg_a").AsInteger(), 1);

    // Nothing is sent inside a transaction; a batch right after a send runs as usual.
    db.StartTransaction();
    EXPECT_FALSE(db.SendInBackground("select 1"));
    db.Rollback();
    ASSERT_TRUE(db.SendInBackground("select 1"));
    TCommandBatch lote(db);
    // Add returns the position of the statement in the batch, and Value uses it after Read to pick
    // the matching result.
    const int contagem = lote.Add(QStringLiteral("select count(*) from bg_a"));
    lote.Read();
    EXPECT_EQ(lote.Value(contagem).AsInteger(), 1);
    Exec("drop table bg_a");
}

// A prepared query is prepared once per connection and text, then run by name with each call's
// values. A prepared statement that no longer fits its table's columns, or that the server no
// longer has, is prepared again: outside a transaction unseen by the caller, inside one the
// transaction fails and the next call works. A reconnect starts afresh.
TEST_F(QueryTest, PreparedQueriesArePlannedOnceAndFollowSchemaChanges)
{
    Exec("create table prep_q (a int)");
    Exec("insert into prep_q values (1), (2)");
    // The rows as "a|b;a|b" and the round trips the open took.
    const auto abre = [this](const Variant &desde, quint64 *idas = nullptr) {
        // The counter is read before the query is built and again after Open, so the difference
        // covers all that opening cost. Each call uses a new query object with the same text.
        const quint64 antes = db.RoundTrips();
        TQueryPreparada q(&db);
        q.SQL().SetText(QStringLiteral("select * from prep_q where a >= :0 order by a"));
        q.Params().SetValues(desde);
        q.Open();
        if (idas)
            *idas = db.RoundTrips() - antes;
        return RowsOf(q);
    };
    quint64 idas = 0;
    EXPECT_EQ(abre(Variant(1), &idas), QStringLiteral("1;2"));
    EXPECT_EQ(idas, 2u); // prepared, then run
    EXPECT_EQ(abre(Variant(2), &idas), QStringLiteral("2"));
    // One trip although the query object is new: the connection recognised the text and sent just
    // the name and the value.
    EXPECT_EQ(idas, 1u);

    // The columns changed: prepared again outside a transaction.
    Exec("alter table prep_q add column b text default 'x'");
    EXPECT_EQ(abre(Variant(1)), QStringLiteral("1|x;2|x"));
    EXPECT_EQ(abre(Variant(2), &idas), QStringLiteral("2|x"));
    // The repeated preparation replaced the old one, so later calls are back to a single trip.
    EXPECT_EQ(idas, 1u);

    // Inside a transaction the change fails it; after the rollback the query works again.
    Exec("alter table prep_q drop column b");
    db.StartTransaction();
    try {
        abre(Variant(1));
        FAIL();
    } catch (const EDBEngineError &e) {
        // PostgreSQL answers 0A000 when a prepared statement's result columns have changed.
        // Preparing it again at once is no help here, because the failed transaction refuses
        // further statements until it is rolled back.
        EXPECT_EQ(e.SqlState(), QStringLiteral("0A000")) << e.Message().toStdString();
    }
    db.Rollback();
    EXPECT_EQ(abre(Variant(1)), QStringLiteral("1;2"));

    // Statements the server dropped, and a new connection.
    TCommandBatch primeiro(db);
    primeiro.Add(QStringLiteral("insert into prep_q values (:0)"), Variant(3));
    primeiro.Execute();
    // Removes the prepared statements on the server while the client still believes in them. The
    // single query recovers unseen on the next line.
    Exec("deallocate all");
    EXPECT_EQ(abre(Variant(2)), QStringLiteral("2;3"));
    TCommandBatch perdido(db);
    perdido.Add(QStringLiteral("insert into prep_q values (:0)"), Variant(4));
    EXPECT_THROW(perdido.Execute(), EDBEngineError); // the batch's statement is forgotten
    // The failure above made the connection forget the name, so the same text is prepared anew and
    // succeeds. The row 4 it writes appears in the read after the reconnect.
    TCommandBatch refeito(db);
    refeito.Add(QStringLiteral("insert into prep_q values (:0)"), Variant(4));
    refeito.Execute();
    db.Close();
    db.Open();
    EXPECT_EQ(abre(Variant(3), &idas), QStringLiteral("3;4"));
    // Prepared statements end with their session, so the first use on the new connection again
    // takes one trip to prepare and one to run.
    EXPECT_EQ(idas, 2u);
    Exec("drop table prep_q");
}

// A statement that the server refuses, and the SQLSTATE it must refuse it with.
struct ErrorCase
{
    const char *sql;
    const char *sqlState;
};

void PrintTo(const ErrorCase &c, std::ostream *os)
{
    *os << TextoCaso(QString::fromUtf8(c.sql));
}

// Each refused statement runs in its own session, where the table u can be created anew.
class QueryErrors : public QueryTest, public ::testing::WithParamInterface<ErrorCase>
{
};

// The statements go through Open(), including the insert, whose "returning" makes it a statement
// with rows. An SQL error must leave the query closed but the connection usable, which is what
// separates it from a lost connection.
TEST_P(QueryErrors, ServerErrorsBecomeEngineErrors)
{
    Exec("create temp table u (a int primary key)");
    Exec("insert into u values (1)");
    TQuery q(&db);
    q.SQL().SetText(QString::fromUtf8(GetParam().sql));
    try {
        q.Open();
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_EQ(e.ClassName(), QStringLiteral("EDBEngineError"));
        EXPECT_EQ(e.SqlState(), QString::fromLatin1(GetParam().sqlState));
        EXPECT_FALSE(e.Message().isEmpty());
        EXPECT_FALSE(e.ConnectionLost());
    }
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(db.Connected());
}

INSTANTIATE_TEST_SUITE_P(Cases, QueryErrors,
                         (::testing::Values(ErrorCase{"selec 1", "42601"},
                                            ErrorCase{"insert into u values (1) returning a",
                                                      "23505"},
                                            ErrorCase{"select 1 / 0", "22012"},
                                            ErrorCase{"select * from nao_existe", "42P01"},
                                            ErrorCase{"select 'abc'::int", "22P02"})),
                         NomeCasoPor([](const ErrorCase &c) { return QString::fromUtf8(c.sql); }));

TEST_F(QueryTest, LostConnectionIsReportedAndReconnectRunsTheSessionHook)
{
    int connects = 0;
    TDatabase session;
    session.SetConnectionString(TestDatabase::ConnectionString());
    // Runs after each successful connect and receives the connection concerned. The false passed
    // to set_config makes the setting last for the session instead of the current transaction.
    session.AfterConnect = [&connects](TDatabase &d) {
        ++connects;
        d.Execute(QStringLiteral("select set_config('orvalek.empresa', :0, false)"), Variant("42"));
    };
    session.Open();
    EXPECT_EQ(connects, 1);
    EXPECT_EQ(Scalar(session, "select current_setting('orvalek.empresa')").AsString(),
              QStringLiteral("42"));
    const int pid = Scalar(session, "select pg_backend_pid()").AsInteger();
    // Started on purpose before the connection is cut, so that the test also covers the
    // transaction state being cleared by the loss.
    session.StartTransaction();

    // Sent from the fixture's connection, so the session under test learns of its end at its next
    // statement.
    Exec("select pg_terminate_backend(:0)", Variant(pid));
    try {
        Scalar(session, "select 1");
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.Message().toStdString();
    }
    EXPECT_FALSE(session.Connected());
    EXPECT_FALSE(session.InTransaction());
    session.Rollback(); // nothing to roll back on a dead connection
    try {
        // A dead connection is not reopened behind the caller's back. A statement that silently
        // ran in a new session would lack the lost transaction, so the error repeats until Close
        // and Open.
        Scalar(session, "select 1");
        FAIL();
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.ConnectionLost());
    }

    session.Close();
    session.Open();
    EXPECT_EQ(connects, 2);
    // The setting vanished with the old session, so reading 42 again shows that the hook ran for
    // the new one.
    EXPECT_EQ(Scalar(session, "select current_setting('orvalek.empresa')").AsString(),
              QStringLiteral("42"));

    // A server that cannot be reached.
    TDatabase nowhere;
    TDatabaseParams p;
    // PostgreSQL clients take a host that begins with a slash as the folder of a Unix socket, so
    // this fails without waiting for a network.
    p.Servername = QStringLiteral("/nonexistent-socket-dir");
    p.Database = QStringLiteral("x");
    nowhere.SetParams(p);
    try {
        nowhere.Open();
        FAIL();
    } catch (const EDBEngineError &e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.Message().toStdString();
    }
    EXPECT_FALSE(nowhere.Connected());
}

// A server of the test's own, in a temporary folder, reachable only through a socket in that
// folder (no TCP port): restarting it disturbs no other test.
class TServidorDescartavel
{
public:
    // Finds the server programs, creates a cluster and starts it. Each failure returns early and
    // leaves pronto_ false, so the test can be skipped on machines without a server. PG_LOCAL_BIN
    // goes before the installed versions, of which the last by name is taken: 16 if there are 14
    // and 16.
    TServidorDescartavel()
    {
        const QStringList bins = QDir(QStringLiteral("/usr/lib/postgresql"))
                                     .entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
        const QString env = qEnvironmentVariable("PG_LOCAL_BIN");
        bin_ = !env.isEmpty() ? env
               : bins.isEmpty()
                   ? QString()
                   : QStringLiteral("/usr/lib/postgresql/") + bins.last() + QStringLiteral("/bin");
        if (bin_.isEmpty() || !QFile::exists(bin_ + QStringLiteral("/initdb")) || !pasta_.isValid())
            return;
        // PostgreSQL's server programs refuse to run as root. Under root the folder is handed to
        // the postgres user, who will then write to it.
        if (geteuid() == 0 && QProcess::execute(QStringLiteral("chown"),
                                                {QStringLiteral("postgres:"), pasta_.path()}) != 0)
            return;
        // The start is attempted only if initdb succeeded, and pronto_ becomes true only if both
        // did.
        pronto_ = Roda(QStringLiteral("initdb"),
                       {QStringLiteral("-D"), Dados(), QStringLiteral("-A"),
                        QStringLiteral("trust"), QStringLiteral("-U"), QStringLiteral("postgres"),
                        QStringLiteral("-E"), QStringLiteral("UTF8")}) &&
                  Controla(QStringLiteral("start"));
    }
    // Stops the server while its folder still exists, since members are destroyed after this body.
    // The immediate mode skips an orderly shutdown, which is of no use for data about to be
    // deleted.
    ~TServidorDescartavel()
    {
        if (pronto_)
            Roda(QStringLiteral("pg_ctl"), {QStringLiteral("-D"), Dados(), QStringLiteral("-m"),
                                            QStringLiteral("immediate"), QStringLiteral("stop")});
    }
    bool Pronto() const { return pronto_; }
    // The host is the folder that holds the socket. The port still counts without TCP, because it
    // is part of the socket's file name, so it must equal the one given in Controla.
    QByteArray Conexao() const
    {
        return "host=" + pasta_.path().toUtf8() + " port=5432 user=postgres dbname=postgres";
    }
    bool Reinicia() { return Controla(QStringLiteral("restart")); }

private:
    QString Dados() const { return pasta_.path() + QStringLiteral("/dados"); }
    // Starts or restarts with identical options, so the address stays valid afterwards. -w waits
    // until the server is ready, for at most 120 seconds, and the fast mode disconnects open
    // sessions on a restart instead of waiting for them. An empty listen_addresses switches TCP
    // off.
    bool Controla(const QString &acao)
    {
        return Roda(QStringLiteral("pg_ctl"),
                    {QStringLiteral("-D"), Dados(), QStringLiteral("-w"), QStringLiteral("-t"),
                     QStringLiteral("120"), QStringLiteral("-m"), QStringLiteral("fast"),
                     QStringLiteral("-l"), pasta_.path() + QStringLiteral("/servidor.log"),
                     QStringLiteral("-o"),
                     QStringLiteral("-p 5432 -c listen_addresses= -k ") + pasta_.path() +
                         QStringLiteral(" -c fsync=off"),
                     acao});
    }
    // Runs a server program as the owner of the folder (postgres when the test runs as root).
    bool Roda(const QString &programa, QStringList argumentos) const
    {
        QString executavel = bin_ + u'/' + programa;
        if (geteuid() == 0) {
            // Each prepend goes to the front, so the last becomes the first. The result reads:
            // runuser -u postgres -- program arguments, where -- keeps runuser from taking the
            // program's options as its own.
            argumentos.prepend(executavel);
            argumentos.prepend(QStringLiteral("--"));
            argumentos.prepend(QStringLiteral("postgres"));
            argumentos.prepend(QStringLiteral("-u"));
            executavel = QStringLiteral("runuser");
        }
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(executavel, argumentos);
        // The limit of 180 seconds exceeds the 120 given to pg_ctl, so pg_ctl gives up and reports
        // first. A program that cannot be started also ends here as false.
        return p.waitForFinished(180000) && p.exitStatus() == QProcess::NormalExit &&
               p.exitCode() == 0;
    }

    // QTemporaryDir deletes the folder with its contents when it is destroyed and replaces the
    // XXXXXX with random letters, so parallel runs do not meet.
    QTemporaryDir pasta_{QDir::tempPath() + QStringLiteral("/orvalek-reinicio-XXXXXX")};
    QString bin_;
    bool pronto_ = false;
};

// A real restart of the server (not only the end of one connection): the next statement
// reports the lost connection, and Close/Open connects again with the session hook.
TEST(ReinicioServidor, ReconectaDepoisDeUmReinicioDeVerdade)
{
    // Declared before the session, so the session is destroyed first and the server is still there
    // when it closes.
    TServidorDescartavel servidor;
    if (!servidor.Pronto())
        GTEST_SKIP() << "no PostgreSQL server binaries to start a private server";
    int conexoes = 0;
    TDatabase sessao;
    sessao.SetConnectionString(servidor.Conexao());
    sessao.AfterConnect = [&conexoes](TDatabase &d) {
        ++conexoes;
        d.Execute(QStringLiteral("select set_config('orvalek.empresa', :0, false)"), Variant("7"));
    };
    sessao.Open();
    auto escalar = [&sessao](const char *sql) {
        TQuery q(&sessao);
        q.SQL().SetText(QString::fromUtf8(sql));
        q.Open();
        return q.Fields(0).AsString();
    };
    EXPECT_EQ(escalar("select current_setting('orvalek.empresa')"), QStringLiteral("7"));

    // Returns once the new server accepts connections, so the failure below comes from the old
    // connection and not from a server still starting.
    ASSERT_TRUE(servidor.Reinicia());
    try {
        escalar("select 1");
        FAIL() << "the connection survived the restart";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.ConnectionLost()) << e.Message().toStdString();
    }
    EXPECT_FALSE(sessao.Connected());

    sessao.Close();
    sessao.Open();
    // One connect at the start and one after the restart: the failed statement in between did not
    // reconnect by itself.
    EXPECT_EQ(conexoes, 2);
    EXPECT_EQ(escalar("select current_setting('orvalek.empresa')"), QStringLiteral("7"));
}

// A query's statement run on another connection, on another thread: the query opens on its
// rows as on its own, its failure surfaces at Open; a second thread stops a running statement.
TEST_F(QueryTest, BoundStatementRunsElsewhereAndCanBeCancelled)
{
    TQuery q(&db);
    q.SQL().SetText(QStringLiteral("select g as n, 'x' || g as t from generate_series(1, :0) g "
                                   "where g > :limite order by g"));
    // With 5 as the upper end and 2 as the limit, the rows are 3, 4 and 5.
    q.Params()[0].SetValue(Variant(5));
    q.ParamByName(QStringLiteral("limite")).SetValue(Variant(2));
    const TBoundStatement s = q.BoundStatement();
    q.Params()[0].SetValue(Variant(100)); // the statement keeps the values it was given

    TPgResult linhas;
    // The bound statement is captured by copy and the result by reference, which holds because the
    // thread is waited for before linhas is read. The connection is created inside the thread that
    // uses it.
    QThread *outra = QThread::create([&linhas, s] {
        TDatabase propria;
        propria.SetConnectionString(TestDatabase::ConnectionString());
        propria.Open();
        linhas = s.Run(propria);
    });
    outra->start();
    outra->wait();
    delete outra;
    // The shared pointer keeps the result alive until the query asks for it and lets the lambda be
    // copied. The result itself is moved out, so it serves one Open.
    const auto resultado = std::make_shared<TPgResult>(std::move(linhas));
    q.SetNextResult([resultado] { return std::move(*resultado); });
    q.Open();
    // Three rows, although the query's own parameter is 100 by now: they come from the statement
    // bound while it was 5.
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("t")).AsString(), QStringLiteral("x3"));
    q.Close();
    q.Open(); // the next open runs the statement again on its own connection
    // The result handed over is used up, so the query runs with its current values: 3 to 100 makes
    // 98 rows.
    EXPECT_EQ(q.RecordCount(), 98);

    q.Close();
    // Stands for a failure in the other thread. The function runs during Open(), so its exception
    // reaches the caller there and the query stays closed.
    q.SetNextResult(
        []() -> TPgResult { throw EDBEngineError(QStringLiteral("recusado"), "55P03"); });
    EXPECT_THROW(q.Open(), EDBEngineError);
    EXPECT_FALSE(q.Active());

    // The canceller stops a long statement from another thread (SQLSTATE 57014); the
    // connection stays usable.
    TDatabase lenta;
    lenta.SetSettings(db.Settings());
    lenta.Open();
    // Created while the connection is idle, before the other thread starts to use it.
    TStatementCanceller cancelador(lenta);
    QString estado;
    QThread *dorme = QThread::create([&lenta, &estado] {
        try {
            lenta.Execute(QStringLiteral("select pg_sleep(30)"));
        } catch (const EDBEngineError &e) {
            // Written by the worker and read only after the loop has seen the thread finish, so no
            // lock is needed.
            estado = e.SqlState();
        }
    });
    QElapsedTimer relogio;
    relogio.start();
    dorme->start();
    // Waits up to 50 milliseconds per round and cancels again while the thread runs. A single
    // cancel could arrive before the statement has started and have no effect.
    while (dorme->isRunning() && !dorme->wait(50))
        cancelador.Cancel();
    delete dorme;
    // Well under the 30 seconds of the sleep, so the statement was really cut short.
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_EQ(estado, QStringLiteral("57014"));
    EXPECT_EQ(Scalar(lenta, "select 1").AsInteger(), 1);
}

} // namespace
