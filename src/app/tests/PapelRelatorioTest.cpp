/*
 * Creates a throwaway login role in the test database, lets SchemaLoader::GrantReportReading give
 * it its rights, then tries statements through a second connection opened as that role. Estado
 * reduces a statement to its SQLSTATE, so the reads are expected to give an empty string and the
 * writes 42501. A table made after the grant shows that later tables are covered too, and a third
 * connection has to be turned away from another database.
 */
#include "app/SchemaLoader.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <unistd.h>

namespace {

// The SQLSTATE of a statement ("" when it ran).
QByteArray Estado(PGconn *c, const QByteArray &sql)
{
    PGresult *r = PQexec(c, sql.constData());
    const ExecStatusType st = PQresultStatus(r);
    const QByteArray estado = (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK)
                                  ? QByteArray()
                                  : QByteArray(PQresultErrorField(r, PG_DIAG_SQLSTATE));
    // The SQLSTATE has already been copied into estado, because PQclear frees the result that owns
    // the field.
    PQclear(r);
    return estado;
}

// The report role of an installation reads every table of its database (in every schema, also
// the ones created afterwards), writes none and enters no other database of the cluster.
TEST(PapelRelatorio, LeAsTabelasDoSeuBancoNaoGravaENaoEntraEmOutro)
{
    const QByteArray papel = "orvalek_relatorio_t" + QByteArray::number(qint64(getpid()));
    PGconn *admin = PQconnectdb(TestDatabase::ConnectionString().constData());
    ASSERT_EQ(PQstatus(admin), CONNECTION_OK) << PQerrorMessage(admin);
    // Results are ignored here because normally the role does not exist yet. DROP OWNED comes
    // first, as PostgreSQL refuses to drop a role that still holds privileges.
    Estado(admin, "DROP OWNED BY " + papel);
    Estado(admin, "DROP ROLE IF EXISTS " + papel);
    ASSERT_EQ(Estado(admin, "CREATE ROLE " + papel + " LOGIN"), "");
    SchemaLoader::GrantReportReading(admin, papel, true);
    ASSERT_EQ(Estado(admin, "CREATE TABLE relatorio_depois (a int); "
                            "INSERT INTO relatorio_depois VALUES (1)"),
              "");

    PGconn *leitor = PQconnectdb((TestDatabase::ConnectionString() + " user=" + papel).constData());
    ASSERT_EQ(PQstatus(leitor), CONNECTION_OK) << PQerrorMessage(leitor);
    for (const char *leitura : {"SELECT count(*) FROM cli", "SELECT count(*) FROM mun",
                                "SELECT count(*) FROM sd.vw_pv", "SELECT count(*) FROM pdv.pdv",
                                "SELECT count(*) FROM ordix.ped", "SELECT a FROM relatorio_depois"})
        EXPECT_EQ(Estado(leitor, leitura), "") << leitura;
    for (const char *escrita :
         {"INSERT INTO relatorio_depois VALUES (2)", "UPDATE cli SET clibloq = clibloq",
          "DELETE FROM usu", "CREATE TABLE minha (a int)", "CREATE TEMP TABLE minha (a int)",
          "CREATE TABLE sd.minha (a int)"})
        EXPECT_EQ(Estado(leitor, escrita), "42501") << escrita;
    PQfinish(leitor);

    PGconn *outro = PQconnectdb(("dbname=postgres user=" + papel).constData());
    EXPECT_NE(PQstatus(outro), CONNECTION_OK);
    // Looking for CONNECT in the message tells the missing privilege from a server that cannot be
    // reached.
    EXPECT_TRUE(QByteArray(PQerrorMessage(outro)).contains("CONNECT")) << PQerrorMessage(outro);
    PQfinish(outro);

    Estado(admin, "DROP TABLE relatorio_depois");
    EXPECT_EQ(Estado(admin, "DROP OWNED BY " + papel), "");
    EXPECT_EQ(Estado(admin, "DROP ROLE " + papel), "");
    PQfinish(admin);
}

} // namespace
