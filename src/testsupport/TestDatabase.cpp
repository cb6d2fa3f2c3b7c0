/*
 * Gives a test process its own PostgreSQL database, cloned from a template and named after the
 * process id. Asking for the name or the connection string creates it once, and the connection
 * helpers build on that string, so whichever is called first triggers the clone. Creation also
 * registers the drop that runs at exit.
 */
#include "testsupport/TestDatabase.h"

#include "platform/db/TDatabase.h"

#include <QCoreApplication>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>
#include <mutex>
#include <stdexcept>
#include <unistd.h>

namespace {

QByteArray g_dbName;
std::once_flag g_once;

QByteArray templateName()
{
    const char *t = std::getenv("ORVALEK_TEST_TEMPLATE");
    return (t && *t) ? QByteArray(t) : QByteArray("orvalek_template");
}

// Inner quotes are doubled, so a"b becomes "a""b" and stays one identifier.
QByteArray quoteIdent(const QByteArray &name)
{
    QByteArray q = name;
    q.replace('"', "\"\"");
    return '"' + q + '"';
}

// Uses a short connection to the postgres database, because PostgreSQL cannot drop the database a
// session is connected to.
void execMaintenance(const QByteArray &sql)
{
    PGconn *c = PQconnectdb("dbname=postgres");
    if (PQstatus(c) != CONNECTION_OK) {
        // The text is copied before PQfinish frees the connection that holds it.
        QByteArray msg = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("cannot reach the test cluster (run the tests through "
                                 "scripts/test or scripts/pg-local): " +
                                 msg.toStdString());
    }
    PGresult *r = PQexec(c, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    QByteArray msg = PQresultErrorMessage(r);
    PQclear(r);
    PQfinish(c);
    if (!ok)
        throw std::runtime_error(sql.toStdString() + ": " + msg.toStdString());
}

void dropDatabase()
{
    if (g_dbName.isEmpty())
        return;
    // This runs as an exit handler, where an escaping exception would terminate the process.
    try {
        execMaintenance("DROP DATABASE IF EXISTS " + quoteIdent(g_dbName) + " WITH (FORCE)");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "test database not dropped: %s\n", e.what());
    }
}

void createDatabase()
{
    if (!std::getenv("PGHOST"))
        throw std::runtime_error("PGHOST is not set: run database tests through scripts/test or "
                                 "'scripts/pg-local run ctest …'");
    g_dbName = "orvalek_t_" + QByteArray::number(qint64(getpid()));
    // Process ids come round again, so a database left by an earlier process may hold this name.
    execMaintenance("DROP DATABASE IF EXISTS " + quoteIdent(g_dbName) + " WITH (FORCE)");
    execMaintenance("CREATE DATABASE " + quoteIdent(g_dbName) + " TEMPLATE " +
                    quoteIdent(templateName()) + " STRATEGY FILE_COPY");
    // Reached only after a successful clone; if creation throws, call_once lets the next caller
    // try again.
    std::atexit(dropDatabase);
}

} // namespace

namespace TestDatabase {

QByteArray DatabaseName()
{
    std::call_once(g_once, createDatabase);
    return g_dbName;
}

QByteArray ConnectionString()
{
    return "dbname=" + DatabaseName() + " application_name=orvalek_test";
}

} // namespace TestDatabase

void TestDatabase::Conecta(TDatabase &db)
{
    if (db.Connected())
        return;
    db.Close();
    db.SetConnectionString(ConnectionString());
    db.Open();
}

TDatabase &TestDatabase::OutraEstacao()
{
    // Never destroyed: the drop at exit forces its connection closed.
    static TDatabase *banco = [] {
        auto *b = new TDatabase;
        b->SetConnectionString(ConnectionString());
        b->Open();
        return b;
    }();
    return *banco;
}
