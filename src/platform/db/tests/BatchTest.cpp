/*
 * Checks transaction scopes, command batches, the statement trace and cached updates against a
 * live PostgreSQL server. The batch tests share a fixture with one connection and a small table
 * seeded with ids 1 and 2. A test judges the outcome by reading the ids back and, where traffic
 * matters, by the difference between two readings of the connection's round-trip counter. The
 * parameterized suites move a refused statement or row through first, middle and last place, as
 * what was already sent behind it decides what may stand. The last fixture uses two connections to
 * play two stations editing the same rows.
 */
#include "platform/db/PgLink.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TCommandBatch.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

namespace {

class Batch : public ::testing::Test
{
protected:
    TDatabase db;

    void SetUp() override
    {
        db.SetConnectionString(TestDatabase::ConnectionString());
        db.Open();
        // A temporary table belongs to this connection's session: other connections cannot see it
        // and it goes when the session ends, so each test starts again from ids 1 and 2 without
        // dropping anything.
        db.Execute(QStringLiteral("create temp table lote (id int primary key, des varchar(20))"));
        db.Execute(QStringLiteral("insert into lote values (1, 'um'), (2, 'dois')"));
    }

    // Reads on the connection it is given, so inside an open transaction the list includes rows
    // not yet committed. The order by inside string_agg fixes the sequence; without it the text
    // could come in another order and the comparisons would be unstable.
    QString Ids(TDatabase &database)
    {
        TQuery q(&database);
        q.SQL().SetText(QStringLiteral("select string_agg(id::text, ',' order by id) from lote"));
        q.Open();
        return q.Fields(0).AsString();
    }
    QString Ids() { return Ids(db); }
};

// ------------------------------------------------------------------ transaction scope

TEST_F(Batch, TransactionScopeEndsOnlyWhatItBegan)
{
    // An exception inside a scope that began: rolled back.
    try {
        TTransactionScope scope(db);
        EXPECT_TRUE(scope.Began());
        db.Execute(QStringLiteral("insert into lote values (3, 'tres')"));
        throw Exception(QStringLiteral("falha"));
    } catch (const Exception &) {
    }
    // The throw left the scope before any Commit, so its destructor rolled back: row 3 is gone and
    // no transaction remains open.
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Ids(), QStringLiteral("1,2"));

    // Inside the caller's transaction it joins: neither its rollback nor its commit end it.
    db.StartTransaction();
    db.Execute(QStringLiteral("insert into lote values (3, 'tres')"));
    try {
        TTransactionScope scope(db);
        EXPECT_FALSE(scope.Began());
        db.Execute(QStringLiteral("insert into lote values (4, 'quatro')"));
        // On a joined scope Commit leaves the transaction open, which the next line checks; the
        // insert of 4 is still in the caller's hands.
        scope.Commit();
        EXPECT_TRUE(db.InTransaction());
        throw Exception(QStringLiteral("falha"));
    } catch (const Exception &) {
    }
    EXPECT_TRUE(db.InTransaction());
    // Row 4 stands although an exception left the scope right after it was inserted: the scope did
    // not begin the transaction, so the caller's commit decides for both 3 and 4.
    db.Commit();
    EXPECT_EQ(Ids(), QStringLiteral("1,2,3,4"));

    // Committed: stays; a transaction the scope began but somebody else ended is not touched.
    {
        TTransactionScope scope(db);
        db.Execute(QStringLiteral("delete from lote where id = 4"));
        scope.Commit();
        EXPECT_FALSE(db.InTransaction());
    }
    {
        TTransactionScope scope(db);
        // Ends the scope's transaction behind its back. The one started next runs on the same
        // connection, so the scope has to tell the two apart; if its destructor rolled back
        // whatever is open, the delete of 3 would be undone and the list would end as 1,2,3.
        db.Rollback();
        db.StartTransaction(); // someone else's now
        db.Execute(QStringLiteral("delete from lote where id = 3"));
    }
    EXPECT_TRUE(db.InTransaction());
    db.Commit();
    EXPECT_EQ(Ids(), QStringLiteral("1,2"));

    // tmNew refuses to join.
    db.StartTransaction();
    // The constructor itself raises, so no scope object exists to end anything, and the caller's
    // transaction is still there for the Rollback below.
    EXPECT_THROW(TTransactionScope(db, TTransactionScope::tmNew), EDatabaseError);
    db.Rollback();
}

TEST_F(Batch, TransactionScopeAfterALostConnectionLeavesTheNextTransactionAlone)
{
    // An ordinary table, as the second connection must see it too; that is why the test drops it
    // at the end.
    db.Execute(QStringLiteral("create table lote_perda (id int)"));
    TDatabase session;
    session.SetConnectionString(TestDatabase::ConnectionString());
    session.Open();
    TQuery pid(&session);
    pid.SQL().SetText(QStringLiteral("select pg_backend_pid()"));
    pid.Open();
    const int backend = pid.Fields(0).AsInteger();
    {
        // Held by pointer so that the scope can be destroyed at a chosen moment, after the
        // reconnection and while a newer transaction is open.
        auto scope = std::make_unique<TTransactionScope>(session);
        session.Execute(QStringLiteral("insert into lote_perda values (1)"));
        // Ends the other session's server process from this connection. The insert of 1 was not
        // committed, so the server discards it; the session learns of the loss as it sends its
        // next statement.
        db.Execute(QStringLiteral("select pg_terminate_backend(:0)"), Variant(backend));
        try {
            session.Execute(QStringLiteral("insert into lote_perda values (2)"));
            FAIL();
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.ConnectionLost());
        }
        EXPECT_FALSE(scope->Owns());
        // Reconnected, a new transaction begins: the old scope must not end it.
        session.Close();
        session.Open();
        session.StartTransaction();
        session.Execute(QStringLiteral("insert into lote_perda values (3)"));
        // Destroys the old scope while the new transaction is open. A rollback here would lose row
        // 3, and raising from the destructor would be as bad.
        EXPECT_NO_THROW(scope.reset());
        EXPECT_TRUE(session.InTransaction());
        session.Commit();
    }
    TQuery q(&db);
    q.SQL().SetText(QStringLiteral("select string_agg(id::text, ',') from lote_perda"));
    q.Open();
    // Row 1 went with the killed session, 2 was refused on the dead connection, and 3 was
    // committed after reconnecting.
    EXPECT_EQ(q.Fields(0).AsString(), QStringLiteral("3"));
    db.Execute(QStringLiteral("drop table lote_perda"));
}

// ------------------------------------------------------------------ batches

TEST_F(Batch, StatementsGoInOneRoundTripAndReportTheirRows)
{
    TTransactionScope scope(db);
    TCommandBatch batch(db);
    // The ids 10 to 59 take indexes 0 to 49 of the batch. The update then has index 50 and touches
    // ids 50 to 59, ten rows; the delete has index 51.
    for (int i = 10; i < 60; ++i)
        batch.Add(QStringLiteral("insert into lote values (:0, :1)"),
                  VarArrayOf({Variant(i), Variant(QStringLiteral("ação %1").arg(i))}));
    batch.Add(QStringLiteral("update lote set des = :0 where id >= :1"),
              VarArrayOf({Variant("x"), Variant(50)}));
    // Added without a message for the no-rows case, so touching nothing is accepted: its count is
    // 0 and FailedIndex stays -1.
    batch.Add(QStringLiteral("delete from lote where id = 999"));
    // SetUp already made round trips on this connection, so the test compares two readings of the
    // counter and not its absolute value.
    const quint64 before = db.RoundTrips();
    batch.Execute();
    EXPECT_EQ(db.RoundTrips() - before, 1u);
    EXPECT_EQ(batch.RowsAffected(0), 1);
    EXPECT_EQ(batch.RowsAffected(50), 10);
    EXPECT_EQ(batch.RowsAffected(51), 0);
    EXPECT_EQ(batch.FailedIndex(), -1);
    scope.Commit();
    TQuery q(&db);
    q.SQL().SetText(QStringLiteral("select count(*), min(des) from lote where id >= 10"));
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 50);
    // The update turned ids 50 to 59 into "x", so the smallest text left is that of id 10. Its
    // accents also show that text outside ASCII survives the way there and back.
    EXPECT_EQ(q.Fields(1).AsString(), QStringLiteral("ação 10"));

    // Without a transaction of the caller a batch is one of its own.
    TCommandBatch alone(db);
    alone.Add(QStringLiteral("delete from lote where id >= :0"), Variant(10));
    alone.Execute();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Ids(), QStringLiteral("1,2"));
}

// Reads go together too, outside any transaction, and keep their first row.
TEST_F(Batch, ReadsGoInOneRoundTripAndKeepTheirFirstRow)
{
    TCommandBatch batch(db);
    // Add returns the statement's index in the batch, which is the handle Value takes afterwards
    // to fetch that statement's answer.
    const int contagem = batch.Add(QStringLiteral("select count(*) from lote"));
    const int linha = batch.Add(QStringLiteral("select des, id * 1.5, current_date from lote "
                                               "where id = :0"),
                                Variant(2));
    const int nenhuma = batch.Add(QStringLiteral("select des from lote where id = 999"));
    const quint64 before = db.RoundTrips();
    batch.Read();
    EXPECT_EQ(db.RoundTrips() - before, 1u);
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(batch.Value(contagem).AsInteger(), 2);
    EXPECT_EQ(batch.Value(linha).AsString(), QStringLiteral("dois"));
    // The second argument counts columns from 0: column 1 is id * 1.5, here 2 * 1.5 = 3.0.
    EXPECT_DOUBLE_EQ(batch.Value(linha, 1).AsFloat(), 3.0);
    EXPECT_EQ(batch.Value(linha, 2).AsDateTime().date(), QDate::currentDate());
    // Null stands for two different things here: a read that found no row, and a column beyond the
    // last one, such as 7 of a three-column row. Neither raises, so a caller cannot tell them from
    // a real Null by the value alone.
    EXPECT_TRUE(batch.Value(nenhuma).IsNull());
    EXPECT_TRUE(batch.Value(linha, 7).IsNull());

    // A failing read raises; the answers before it stay, those after it never came.
    TCommandBatch falha(db);
    const int antes = falha.Add(QStringLiteral("select 'antes'"));
    falha.Add(QStringLiteral("select 1 / 0"));
    const int depois = falha.Add(QStringLiteral("select 'depois'"));
    EXPECT_THROW(falha.Read(), EDBEngineError);
    // Indexes count from 0, so 1 is the division by zero. The exception does not clear the batch:
    // the answer at index 0 can still be read after it.
    EXPECT_EQ(falha.FailedIndex(), 1);
    EXPECT_EQ(falha.Value(antes).AsString(), QStringLiteral("antes"));
    EXPECT_TRUE(falha.Value(depois).IsNull());
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Ids(), QStringLiteral("1,2"));
}

// Queries open on every row of a batch's reads: one round trip for all of them, none more as
// they open. A statement that did not run opens no query.
TEST_F(Batch, QueriesOpenOnTheRowsOfOneRoundTrip)
{
    TCommandBatch batch(db);
    const int linhas =
        batch.Add(QStringLiteral("select id, des, id * 1.5 as metade from lote where id >= :0 "
                                 "order by id"),
                  Variant(1));
    const int nenhuma = batch.Add(QStringLiteral("select des from lote where id = 999"));
    const quint64 before = db.RoundTrips();
    batch.Read();
    TQuery todas(&db);
    TQuery vazia(&db);
    // The counter was read before Read and is checked after both queries open, so a query that ran
    // its own statement would show as a second trip.
    batch.OpenQuery(linhas, todas);
    batch.OpenQuery(nenhuma, vazia);
    EXPECT_EQ(db.RoundTrips() - before, 1u);
    // An assertion that stops the test, because the checks below move through the two rows and
    // read their values.
    ASSERT_EQ(todas.RecordCount(), 2);
    EXPECT_EQ(todas.FieldByName(QStringLiteral("des")).AsString(), QStringLiteral("um"));
    todas.Next();
    EXPECT_EQ(todas.FieldByName(QStringLiteral("id")).AsInteger(), 2);
    EXPECT_DOUBLE_EQ(todas.FieldByName(QStringLiteral("metade")).AsFloat(), 3.0);
    EXPECT_TRUE(vazia.Active());
    EXPECT_TRUE(vazia.IsEmpty());
    // A result without rows still brings its columns, so the empty query is active and knows its
    // field names.
    EXPECT_EQ(vazia.Fields(0).FieldName(), QStringLiteral("des"));

    TCommandBatch falha(db);
    falha.Add(QStringLiteral("select 1 / 0"));
    const int depois = falha.Add(QStringLiteral("select 'depois'"));
    EXPECT_THROW(falha.Read(), EDBEngineError);
    // This read stood behind the failing one and has no result to open on. Opening must raise and
    // leave the query closed; an empty open query would look like a read that found nothing.
    TQuery nunca(&db);
    EXPECT_THROW(falha.OpenQuery(depois, nunca), EDatabaseError);
    EXPECT_FALSE(nunca.Active());
}

// The statement trace (benchmarks send the same statements again bare) sees every statement in
// the order it goes to the server, with its values and its connection: a single one, a query's,
// a transaction's BEGIN sent with its first statement, a batch's, the COMMIT and the ROLLBACK.
TEST_F(Batch, TraceSeesEveryStatementInOrderWithItsValues)
{
    // A second connection shows that one trace hears several databases. The callback tells them
    // apart by address and marks the lines that do not come from the fixture's connection.
    TDatabase outra;
    outra.SetConnectionString(TestDatabase::ConnectionString());
    outra.Open();
    QStringList vistos;
    // The callback holds references to local variables, so it has to be removed before they go out
    // of scope; otherwise a later statement would call into dead locals.
    SetStatementTrace([&](const TDatabase &banco, const QByteArray &sql, const TPgParams &p) {
        // (a query's text ends with its last line's break)
        QString linha = (&banco == &db ? QString() : QStringLiteral("outra: ")) +
                        QString::fromUtf8(sql).trimmed();
        // A null pointer is how a parameter carries SQL Null. It is tested before the conversion
        // because fromUtf8 would turn it into an empty string, which would look the same as an
        // empty text.
        for (int i = 0; i < p.Count(); ++i)
            linha += QStringLiteral(" | ") +
                     (p.Values()[i] ? QString::fromUtf8(p.Values()[i]) : QStringLiteral("NULL"));
        vistos << linha;
    });
    db.Execute(QStringLiteral("update lote set des = :0 where id = :1"),
               VarArrayOf({Variant("x"), Variant(1)}));
    outra.Execute(QStringLiteral("select 1"));
    {
        TTransactionScope scope(db);
        TCommandBatch batch(db);
        batch.Add(QStringLiteral("insert into lote values (:0, :1)"),
                  VarArrayOf({Variant(3), Variant::Null()}));
        batch.Add(QStringLiteral("delete from lote where id = :0"), Variant(2));
        batch.Execute();
        scope.Commit();
    }
    {
        // Left without Commit, so the trace must show a ROLLBACK and row 3 must survive the
        // delete.
        TTransactionScope scope(db);
        db.Execute(QStringLiteral("delete from lote where id = :0"), Variant(3));
    }
    // This read is itself traced and closes the expected list. Its answer is 1,3: the committed
    // batch added 3 and removed 2, and the later delete of 3 was undone.
    const QString ids = Ids();
    SetStatementTrace({});
    // Sent after the trace was removed; it must not appear in the list compared below.
    db.Execute(QStringLiteral("select 2"));
    EXPECT_EQ(ids, QStringLiteral("1,3"));
    EXPECT_EQ(
        vistos,
        QStringList({QStringLiteral("update lote set des = $1 where id = $2 | x | 1"),
                     QStringLiteral("outra: select 1"), QStringLiteral("BEGIN"),
                     QStringLiteral("insert into lote values ($1, $2) | 3 | NULL"),
                     QStringLiteral("delete from lote where id = $1 | 2"), QStringLiteral("COMMIT"),
                     QStringLiteral("BEGIN"), QStringLiteral("delete from lote where id = $1 | 3"),
                     QStringLiteral("ROLLBACK"),
                     QStringLiteral("select string_agg(id::text, ',' order by id) from "
                                    "lote")}));
}

// One case of a three-statement batch: which statement is refused, by what kind of refusal, and
// who owns the transaction.
struct Refusal
{
    const char *name;
    int refused;      // index of the refused statement
    bool serverError; // a duplicate key; otherwise a no-rows refusal
    bool callers;     // inside the caller's transaction
};

class BatchRefusal : public Batch, public ::testing::WithParamInterface<Refusal>
{
};

TEST_P(BatchRefusal, NothingAfterTheRefusalStands)
{
    // Statements that are not refused insert id 10 + i. With the middle one refused these are ids
    // 10 and 12, so a surviving 12 would betray a statement that took effect after the refusal.
    const Refusal c = GetParam();
    TCommandBatch batch(db);
    for (int i = 0; i < 3; ++i) {
        // Two ways to be refused. Id 1 already exists, so the insert breaks the primary key on the
        // server. The update of id 99 is valid SQL that touches no row, and becomes an error
        // because a message was given to Add.
        if (i == c.refused && c.serverError)
            batch.Add(QStringLiteral("insert into lote values (1, 'repetido')"));
        else if (i == c.refused)
            batch.Add(QStringLiteral("update lote set des = 'x' where id = 99"), Variant(),
                      QStringLiteral("Nada alterado."));
        else
            batch.Add(QStringLiteral("insert into lote values (:0, 'novo')"), Variant(10 + i));
    }
    // The transaction opens after the statements were added, so what counts is whether one is open
    // when Execute runs.
    if (c.callers)
        db.StartTransaction();
    try {
        batch.Execute();
        FAIL();
    } catch (const EDatabaseError &e) {
        // 23505 is PostgreSQL's SQLSTATE for a unique violation. The no-rows refusal has no server
        // error behind it, so it is recognised by the message given to Add.
        if (c.serverError)
            EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        else
            EXPECT_EQ(e.Message(), QStringLiteral("Nada alterado."));
    }
    EXPECT_EQ(batch.FailedIndex(), c.refused);
    if (c.callers) {
        // As one by one: the rows before a refused last statement may still be committed;
        // otherwise the transaction cannot commit what was sent after the refusal.
        const bool commits = !c.serverError && c.refused == 2;
        // With the last statement refused for touching no row, nothing was sent behind it: ids 10
        // and 11 went in and the server transaction is sound. With the middle one refused that
        // way, the insert of 12 had already gone out in the same trip, so committing would keep a
        // row the caller believes was never tried.
        if (commits) {
            db.Commit();
            EXPECT_EQ(Ids(), QStringLiteral("1,2,10,11"));
            return;
        }
        // The refused Commit also ends the transaction, as the next check confirms, so the caller
        // is not left inside one that can go nowhere.
        EXPECT_THROW(db.Commit(), EDatabaseError);
    }
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(Ids(), QStringLiteral("1,2"));
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchRefusal,
                         ::testing::Values(Refusal{"first_norows", 0, false, false},
                                           Refusal{"middle_norows", 1, false, false},
                                           Refusal{"last_norows", 2, false, false},
                                           Refusal{"first_error", 0, true, false},
                                           Refusal{"middle_error", 1, true, false},
                                           Refusal{"last_error", 2, true, false},
                                           Refusal{"middle_norows_callers", 1, false, true},
                                           Refusal{"last_norows_callers", 2, false, true},
                                           Refusal{"middle_error_callers", 1, true, true}),
                         [](const ::testing::TestParamInfo<Refusal> &info) {
                             // The case name becomes the end of the test's name. GoogleTest wants
                             // such names unique and made of letters, digits and underscores.
                             return std::string(info.param.name);
                         });

// ------------------------------------------------------------------ cached updates

// Three changed rows; the apply is refused at one of them. What is left is what the apply row
// by row left: the same error, every row still pending with what was typed, nothing written.
struct ApplyRefusal
{
    const char *name;
    // Position of the row in the query, which is ordered by id: position 0 is id 1, so the row's
    // id is this number plus 1.
    int refused; // 0, 1 or 2
    bool serverError;
};

class PipelinedApply : public Batch, public ::testing::WithParamInterface<ApplyRefusal>
{
};

TEST_P(PipelinedApply, ARefusedRowLeavesTheCacheAndTheTableAsTheyWere)
{
    const ApplyRefusal c = GetParam();
    // Makes a duplicate text a server error. Row 4 keeps "quatro" and is not edited, so typing
    // that text in one of the first three rows must collide with it.
    db.Execute(QStringLiteral("alter table lote add unique (des)"));
    db.Execute(QStringLiteral("insert into lote values (3, 'tres'), (4, 'quatro')"));
    TUpdateSQL us;
    us.ModifySQL().SetText(QStringLiteral("update lote set des = :des where id = :OLD_id"));
    us.InsertSQL().SetText(QStringLiteral("insert into lote (id, des) values (:id, :des)"));
    us.DeleteSQL().SetText(QStringLiteral("delete from lote where id = :OLD_id"));
    TQuery q(&db);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    q.SQL().SetText(QStringLiteral("select id, des from lote order by id"));
    q.Open();
    // Changes ids 1 to 3 in the cache; the table still holds the old texts until ApplyUpdates.
    for (int i = 0; i < 3; ++i) {
        q.Edit();
        q.FieldByName(QStringLiteral("des"))
            .SetAsString(c.serverError && i == c.refused ? QStringLiteral("quatro")
                                                         : QStringLiteral("novo %1").arg(i));
        q.Post();
        q.Next();
    }
    // Plays the other user after the query has read its rows. For refused = 1 it rewrites id 2, so
    // the modify, which also requires des to be still "dois", finds no row.
    if (!c.serverError)
        db.Execute(QStringLiteral("update lote set des = 'outro' where id = :0"),
                   Variant(c.refused + 1));
    // Taken after the other user's change, so that change counts as the state to keep. For refused
    // = 0 it reads 1outro,2dois,3tres,4quatro.
    const QString before = [&] {
        TQuery t(&db);
        t.SQL().SetText(QStringLiteral("select string_agg(id || des, ',' order by id) from lote"));
        t.Open();
        return t.Fields(0).AsString();
    }();
    const quint64 trips = db.RoundTrips();
    try {
        q.ApplyUpdates();
        FAIL();
    } catch (const EDatabaseError &e) {
        if (c.serverError)
            EXPECT_EQ(e.SqlState(), QStringLiteral("23505"));
        else
            EXPECT_EQ(e.Message(), TUpdateSQL::RecordChangedMessage());
    }
    // An upper limit, not an exact count; it would be passed if the cost grew with each row sent
    // and awaited on its own.
    EXPECT_LE(db.RoundTrips() - trips, 4u); // begin, the batch, rollback
    EXPECT_FALSE(db.InTransaction());
    TQuery t(&db);
    t.SQL().SetText(QStringLiteral("select string_agg(id || des, ',' order by id) from lote"));
    t.Open();
    // Rows sent before the refused one had been accepted by the server, so the equal text shows
    // that the rollback took them back too.
    EXPECT_EQ(t.Fields(0).AsString(), before);
    EXPECT_TRUE(q.UpdatesPending());
    int row = 0;
    // Stops after three rows, as the fourth was not edited and would not have the modified status.
    for (q.First(); row < 3; q.Next(), ++row) {
        EXPECT_EQ(q.UpdateStatus(), usModified);
        EXPECT_EQ(q.FieldByName(QStringLiteral("des")).AsString(),
                  c.serverError && row == c.refused ? QStringLiteral("quatro")
                                                    : QStringLiteral("novo %1").arg(row));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, PipelinedApply,
                         ::testing::Values(ApplyRefusal{"first_changed", 0, false},
                                           ApplyRefusal{"middle_changed", 1, false},
                                           ApplyRefusal{"last_changed", 2, false},
                                           ApplyRefusal{"first_duplicate", 0, true},
                                           ApplyRefusal{"middle_duplicate", 1, true},
                                           ApplyRefusal{"last_duplicate", 2, true}),
                         [](const ::testing::TestParamInfo<ApplyRefusal> &info) {
                             return std::string(info.param.name);
                         });

// A row whose values cannot be sent (a text holding a NUL) is found only as the apply binds
// it, after the rows before it were sent: the apply stops with its message, nothing of it
// stands (in the caller's transaction, that transaction can no longer commit) and the cache
// keeps every change.
TEST_F(Batch, AValueThatCannotBeSentStopsTheApply)
{
    TUpdateSQL us;
    us.ModifySQL().SetText(QStringLiteral("update lote set des = :des where id = :OLD_id"));
    us.InsertSQL().SetText(QStringLiteral("insert into lote (id, des) values (:id, :des)"));
    TQuery q(&db);
    q.SetCachedUpdates(true);
    q.SetUpdateObject(&us);
    q.SQL().SetText(QStringLiteral("select id, des from lote order by id"));
    q.Open();
    // The modified row 1 can be sent and is the change that must not stand once a later row fails
    // to bind.
    q.Edit();
    q.FieldByName(QStringLiteral("des")).SetAsString(QStringLiteral("novo"));
    q.Post();
    for (int id : {3, 4}) {
        q.Append();
        q.FieldByName(QStringLiteral("id")).SetAsInteger(id);
        // PostgreSQL text cannot hold a zero character, so this value has to be refused on the
        // client's side. Id 4 is a good row placed behind the bad one.
        q.FieldByName(QStringLiteral("des"))
            .SetAsString(id == 3 ? QStringLiteral("a") + QChar(0) + QStringLiteral("b")
                                 : QStringLiteral("quatro"));
        q.Post();
    }
    // Both passes apply the same pending rows. The second works only because the failed first
    // apply left the cache whole, so the order also tests that.
    for (const bool doChamador : {false, true}) {
        const QString before = Ids();
        if (doChamador)
            db.StartTransaction();
        try {
            q.ApplyUpdates();
            // Records the failure without leaving the test, unlike FAIL, so the remaining checks
            // and the second pass still run.
            ADD_FAILURE() << doChamador;
        } catch (const EDatabaseError &e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("caractere nulo"))) << e.what();
        }
        if (doChamador) {
            EXPECT_TRUE(db.InTransaction());
            // The apply does not end a transaction it did not begin, but bars it from committing.
            // The refused Commit then closes it, which the next check relies on.
            EXPECT_THROW(db.Commit(), EDatabaseError);
        }
        EXPECT_FALSE(db.InTransaction()) << doChamador;
        EXPECT_EQ(Ids(), before) << doChamador;
        // The list of ids would not reveal a modify that stood, so the text of row 1 is read
        // separately.
        TQuery t(&db);
        t.SQL().SetText(QStringLiteral("select des from lote where id = 1"));
        t.Open();
        EXPECT_NE(t.Fields(0).AsString(), QStringLiteral("novo")) << doChamador;
        EXPECT_TRUE(q.UpdatesPending()) << doChamador;
    }
}

// ------------------------------------------------------------------ where changed

class WhereChanged : public ::testing::Test
{
protected:
    // The order of declaration matters: members are destroyed in reverse, so the queries go before
    // the update objects and databases they point to.
    TDatabase a;
    TDatabase b;
    TUpdateSQL usA;
    TUpdateSQL usB;
    TQuery qa{&a};
    TQuery qb{&b};

    void SetUp() override
    {
        // Neither database is opened by hand in this fixture; the first statement or query on each
        // is left to connect.
        a.SetConnectionString(TestDatabase::ConnectionString());
        b.SetConnectionString(TestDatabase::ConnectionString());
        // The table is an ordinary one, since both connections must see it, and may be left over
        // from a run that was cut short.
        a.Execute(QStringLiteral("drop table if exists conc_est"));
        // The column types are chosen for the comparison with the value read: clock_timestamp()
        // gives alt microseconds, finer than the millisecond it is read with, and 18.0001 uses all
        // four decimals of aliq.
        a.Execute(QStringLiteral(
            "create table conc_est (sigla char(2) primary key, des varchar(40), ibge int,"
            " alt timestamp default clock_timestamp(), aliq numeric(12,4))"));
        a.Execute(QStringLiteral("insert into conc_est (sigla, des, ibge, aliq) values"
                                 " ('SP', 'São Paulo', 35, 18.0001), ('RJ', 'Rio', 33, 20)"));
        // Both queries open before anything changes, so the two stations start with the same
        // values as read.
        Prepare(qa, usA);
        Prepare(qb, usB);
    }
    // GoogleTest calls this even after a fatal failure in the test body, so the table is dropped
    // then as well.
    void TearDown() override
    {
        qa.Close();
        qb.Close();
        a.Execute(QStringLiteral("drop table if exists conc_est"));
    }

    static void Prepare(TQuery &q, TUpdateSQL &us)
    {
        // Assigns every column, including the key, as a screen would. What is really written
        // depends on the fields a row changed.
        us.ModifySQL().SetText(QStringLiteral(
            "update conc_est set sigla = :sigla, des = :des, ibge = :ibge, alt = :alt,"
            " aliq = :aliq where sigla = :OLD_sigla"));
        us.DeleteSQL().SetText(QStringLiteral("delete from conc_est where sigla = :OLD_sigla"));
        q.SetCachedUpdates(true);
        q.SetUpdateObject(&us);
        // The descending order puts SP first and RJ second. The tests count on it: a newly opened
        // query stands on SP, and Next or Last reaches RJ.
        q.SQL().SetText(QStringLiteral("select * from conc_est order by sigla desc"));
        q.Open();
    }

    // Changes one field and posts it to the cache; nothing reaches the table before ApplyUpdates.
    // Calls on the same row add up to one pending change.
    static void Set(TQuery &q, const char *field, const Variant &value)
    {
        q.Edit();
        q.FieldByName(QString::fromLatin1(field)).SetValue(value);
        q.Post();
    }

    // Reads the table afresh through the first connection, so a change made by the second shows
    // once it is committed. The numeric appears with its four decimals, 20 as 20.0000.
    QString Row(const char *sigla)
    {
        TQuery t(&a);
        t.SQL().SetText(QStringLiteral(
            "select des || '|' || ibge || '|' || aliq from conc_est where sigla = :0"));
        t.Params()[0].SetAsString(QString::fromLatin1(sigla));
        t.Open();
        return t.IsEmpty() ? QStringLiteral("(nenhuma)") : t.Fields(0).AsString();
    }
};

TEST_F(WhereChanged, TwoStationsNeitherLosesTheOthersChange)
{
    // A changes the name, B (opened before) the code: both stand.
    Set(qa, "des", Variant("SAO PAULO"));
    qa.ApplyUpdates();
    qa.CommitUpdates();
    Set(qb, "ibge", Variant(350));
    // B still holds the old name, but its statement writes just ibge and requires it to be still
    // 35, which holds. Writing all the columns would have put "São Paulo" back over A's change.
    qb.ApplyUpdates();
    qb.CommitUpdates();
    EXPECT_EQ(Row("SP"), QStringLiteral("SAO PAULO|350|18.0001"));

    // B changes the name A changed: refused, B's row keeps what was typed, A's change stays.
    Set(qb, "des", Variant("Sampa"));
    try {
        qb.ApplyUpdates();
        FAIL();
    } catch (const EDatabaseError &e) {
        // The text is written out in full, not taken from RecordChangedMessage(), so a change in
        // what the user reads is noticed here.
        EXPECT_EQ(e.Message(), QStringLiteral("Registro alterado por outro usuário. Feche e "
                                              "abra novamente o registro antes de gravar."));
    }
    EXPECT_TRUE(qb.UpdatesPending());
    EXPECT_EQ(qb.FieldByName(QStringLiteral("des")).AsString(), QStringLiteral("Sampa"));
    EXPECT_EQ(Row("SP"), QStringLiteral("SAO PAULO|350|18.0001"));

    // Reopened, B saves; a timestamp read to the millisecond and a numeric compare as read.
    qb.CancelUpdates();
    // Cancelling drops the refused edit, but the values as read would still be the old ones.
    // Reading again makes "SAO PAULO" the value the next modify expects to find.
    qb.Close();
    qb.Open();
    Set(qb, "des", Variant("Sampa"));
    // A second edit of the same row before the apply: des, alt and aliq go out in one modify,
    // whose conditions compare all three with their values as read.
    qb.Edit();
    qb.FieldByName(QStringLiteral("alt")).SetAsDateTime(QDateTime(QDate(2024, 5, 1), QTime(8, 0)));
    qb.FieldByName(QStringLiteral("aliq")).SetAsFloat(17.5);
    qb.Post();
    qb.ApplyUpdates();
    qb.CommitUpdates();
    EXPECT_EQ(Row("SP"), QStringLiteral("Sampa|350|17.5000"));
    // This apply follows a CommitUpdates without reading again. It succeeds only if the values
    // just written, 2024-05-01 08:00 and 17.5, have become the ones the conditions compare with.
    Set(qb, "alt", Variant(QDateTime(QDate(2024, 5, 2), QTime(9, 0))));
    Set(qb, "aliq", Variant(17.25));
    qb.ApplyUpdates();
    qb.CommitUpdates();
    EXPECT_EQ(Row("SP"), QStringLiteral("Sampa|350|17.2500"));
}

TEST_F(WhereChanged, DeletesCheckWhatTheRowChangedAndAGoneRowRefuses)
{
    // A row A changed may still be deleted by B when B changed nothing in it.
    qa.Next();
    Set(qa, "des", Variant("Rio de Janeiro"));
    qa.ApplyUpdates();
    qa.CommitUpdates();
    qb.Next();
    // Stops the test if the row is not RJ, since everything below would change or delete the wrong
    // one.
    ASSERT_EQ(qb.FieldByName(QStringLiteral("sigla")).AsString(), QStringLiteral("RJ"));
    Set(qb, "des", Variant("Guanabara"));
    // The row was edited before being deleted, so the delete also requires des to be still "Rio",
    // while the table has "Rio de Janeiro".
    qb.Delete();
    EXPECT_THROW(qb.ApplyUpdates(), EDatabaseError); // B changed the name A changed
    EXPECT_EQ(Row("RJ"), QStringLiteral("Rio de Janeiro|33|20.0000"));
    qb.CancelUpdates();
    // After the cancel the row is back and unchanged. Deleting it now adds no condition on des, so
    // it succeeds although B never saw A's new name.
    qb.Last();
    qb.Delete();
    qb.ApplyUpdates();
    qb.CommitUpdates();
    EXPECT_EQ(Row("RJ"), QStringLiteral("(nenhuma)"));

    // A modifies the row B deleted: refused.
    qa.Locate(QStringLiteral("sigla"), Variant("RJ"));
    // A's query still holds its own copy of RJ, so the edit is accepted in the cache; the refusal
    // comes at the apply, where no row has that key any more.
    Set(qa, "ibge", Variant(330));
    EXPECT_THROW(qa.ApplyUpdates(), EDatabaseError);
}

} // namespace
