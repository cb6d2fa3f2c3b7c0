/*
 * Provokes refusals on a real PostgreSQL connection and checks what reaches the caller as
 * EDatabaseError. Before each test the fixture opens two connections and rebuilds a parent and a
 * child table with known rows, so a test may change them freely. One helper runs a statement that
 * has to fail and hands back its error; the other reads a single value to show what the tables or
 * the session hold. The second connection holds a row lock against the first.
 */
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

class RecusasTest : public ::testing::Test
{
protected:
    TDatabase db;
    TDatabase outra;

    void SetUp() override
    {
        db.SetConnectionString(TestDatabase::ConnectionString());
        db.Open();
        outra.SetConnectionString(TestDatabase::ConnectionString());
        outra.Open();
        // The child goes first, because PostgreSQL refuses to drop a table that another table's
        // foreign key still references.
        db.Execute(QStringLiteral("drop table if exists tst_filho"));
        db.Execute(QStringLiteral("drop table if exists tst_pai"));
        db.Execute(QStringLiteral("create table tst_pai (id integer primary key, nome text)"));
        db.Execute(
            QStringLiteral("create table tst_filho (id integer primary key, pai integer not null "
                           "constraint tst_filho_pai_fkey references tst_pai (id), nota text)"));
        db.Execute(QStringLiteral("insert into tst_pai values (1, 'um'), (2, 'dois')"));
        // Row 10 points at parent 1, so deleting or renumbering that parent is refused, while
        // parent 2 has no children and stays free to update.
        db.Execute(QStringLiteral("insert into tst_filho values (10, 1, null)"));
    }

    // Returns a copy of the error, so it outlives the handler. An accepted statement marks the
    // test as failed through ADD_FAILURE, since FAIL cannot be used in a function that returns a
    // value.
    EDatabaseError Recusa(const char *sql)
    {
        try {
            db.Execute(QString::fromUtf8(sql));
        } catch (const EDatabaseError &e) {
            return e;
        }
        ADD_FAILURE() << "accepted: " << sql;
        return EDatabaseError(QString());
    }

    QString Texto(const char *sql)
    {
        TQuery q(&db);
        q.SQL().SetText(QString::fromUtf8(sql));
        q.Open();
        return q.Fields(0).AsString();
    }
};

// The error keeps the server's table, constraint and column, its detail and the refused
// statement's command, which the user's texts are made of.
TEST_F(RecusasTest, RefusalsCarryTheServersNames)
{
    // Deleting or renumbering parent 1 reports tst_filho, the table that owns the constraint, and
    // not the table in the statement. Only the null in a required column (23502) names a column.
    const struct
    {
        const char *sql;
        const char *estado, *tabela, *restricao, *coluna, *comando;
    } casos[] = {
        {"delete from tst_pai where id = 1", "23503", "tst_filho", "tst_filho_pai_fkey", "",
         "delete"},
        {" update tst_pai set id = 5 where id = 1", "23503", "tst_filho", "tst_filho_pai_fkey", "",
         "update"},
        {"insert into tst_filho values (11, 9, null)", "23503", "tst_filho", "tst_filho_pai_fkey",
         "", "insert"},
        {"insert into tst_pai values (2, 'outro')", "23505", "tst_pai", "tst_pai_pkey", "",
         "insert"},
        {"insert into tst_filho (id) values (12)", "23502", "tst_filho", "", "pai", "insert"},
    };
    for (const auto &caso : casos) {
        const EDatabaseError e = Recusa(caso.sql);
        EXPECT_EQ(e.SqlState(), QString::fromLatin1(caso.estado)) << caso.sql;
        EXPECT_EQ(e.TableName(), QString::fromLatin1(caso.tabela)) << caso.sql;
        EXPECT_EQ(e.ConstraintName(), QString::fromLatin1(caso.restricao)) << caso.sql;
        EXPECT_EQ(e.ColumnName(), QString::fromLatin1(caso.coluna)) << caso.sql;
        EXPECT_EQ(e.Command(), QString::fromLatin1(caso.comando)) << caso.sql;
        EXPECT_FALSE(e.ConnectionLost());
    }
    EXPECT_TRUE(Recusa("delete from tst_pai where id = 1").Detail().contains("tst_filho"));
}

// libpq would cut a text at its NUL and save the rest silently: such a value is refused with a
// clear message and nothing is written.
TEST_F(RecusasTest, TextWithNulIsRefused)
{
    const QString comNul = QStringLiteral("abc") + QChar(0) + QStringLiteral("def");
    try {
        db.Execute(QStringLiteral("update tst_filho set nota = :0 where id = 10"), Variant(comNul));
        FAIL() << "saved";
    } catch (const EDatabaseError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("caractere nulo"))) << e.what();
    }
    // The note started as null, so reading 'vazia' proves that not even the leading 'abc' was
    // written.
    EXPECT_EQ(Texto("select coalesce(nota, 'vazia') from tst_filho where id = 10"),
              QStringLiteral("vazia"));
    // Here the NUL sits in the statement itself: cut there, it would run as a plain "select 1" and
    // succeed.
    EXPECT_THROW(db.Execute(QStringLiteral("select 1") + QChar(0) +
                            QStringLiteral("; drop table "
                                           "tst_filho")),
                 EDatabaseError);
    EXPECT_EQ(Texto("select count(*) from tst_filho"), QStringLiteral("1"));
}

// A save that meets another connection's row lock gives up after the connection's lock
// timeout with SQLSTATE 55P03; by default every connection waits five seconds at most.
TEST_F(RecusasTest, LockWaitEndsAfterTheLockTimeout)
{
    EXPECT_EQ(Texto("show lock_timeout"), QStringLiteral("5s"));
    // The transaction keeps the row lock; without one it would be released as soon as the select
    // ended.
    outra.StartTransaction();
    outra.Execute(QStringLiteral("select * from tst_pai where id = 2 for update"));
    db.SetLockTimeout(300);
    db.Close();
    db.Open();
    QElapsedTimer relogio;
    relogio.start();
    const EDatabaseError e = Recusa("update tst_pai set nome = 'x' where id = 2");
    EXPECT_EQ(e.SqlState(), QStringLiteral("55P03"));
    // The bound lies well above 300 ms but below the default five seconds, so a session still on
    // the default would fail here.
    EXPECT_LT(relogio.elapsed(), 3000);
    // Ending the transaction frees the row, and the same update then succeeds on the connection
    // that had been refused.
    outra.Rollback();
    db.Execute(QStringLiteral("update tst_pai set nome = 'x' where id = 2"));
}

} // namespace
