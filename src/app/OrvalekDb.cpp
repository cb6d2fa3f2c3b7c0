// orvalek-db: creates and checks Orvalek databases from the SQL compiled into the program.
//
//   orvalek-db init <conninfo>        load schema, functions, views and seed into an empty database
//   orvalek-db demo <conninfo>        load the demo company group (its folders under the program
//                                     folder, $ORVALEK_HOME)
//   orvalek-db check <conninfo>       exit 0 when the database matches this build's schema, else 1
//   orvalek-db grant-report <conninfo> <role> [--own-cluster]
//                                     let the report role read the database (as a superuser);
//                                     --own-cluster: it enters no other database of the cluster
//   orvalek-db hash                   print this build's schema hash
//   orvalek-db create-template [name] (re)create the test template database (default
//                                     $ORVALEK_TEST_TEMPLATE or "orvalek_template") on the
//                                     server of PGHOST/PGPORT/PGUSER

#include "app/SchemaLoader.h"
#include "platform/system/Paths.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <libpq-fe.h>

namespace {

int usage()
{
    std::fprintf(stderr,
                 "uso: orvalek-db init|demo|check <conninfo> | grant-report <conninfo> <papel> "
                 "[--own-cluster] | hash | create-template [nome]\n");
    return 2;
}

PGconn *connect(const QByteArray &conninfo)
{
    PGconn *c = PQconnectdb(conninfo.constData());
    if (PQstatus(c) != CONNECTION_OK) {
        std::fprintf(stderr, "orvalek-db: não foi possível conectar ao banco: %s\n",
                     PQerrorMessage(c));
        PQfinish(c);
        return nullptr;
    }
    return c;
}

bool exec(PGconn *c, const QByteArray &sql)
{
    PGresult *r = PQexec(c, sql.constData());
    const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
    if (!ok)
        std::fprintf(stderr, "orvalek-db: %s: %s\n", sql.constData(), PQresultErrorMessage(r));
    PQclear(r);
    return ok;
}

QByteArray quoteIdent(QByteArray name)
{
    name.replace('"', "\"\"");
    return '"' + name + '"';
}

int createTemplate(QByteArray name)
{
    if (name.isEmpty()) {
        const char *env = std::getenv("ORVALEK_TEST_TEMPLATE");
        name = (env && *env) ? QByteArray(env) : QByteArray("orvalek_template");
    }
    PGconn *admin = connect("dbname=postgres");
    if (!admin)
        return 1;
    const QByteArray q = quoteIdent(name);
    const char *const params[] = {name.constData()};
    PGresult *r = PQexecParams(admin, "SELECT 1 FROM pg_database WHERE datname = $1", 1, nullptr,
                               params, nullptr, nullptr, 0);
    const bool exists = PQntuples(r) > 0;
    PQclear(r);
    bool ok = true;
    if (exists)
        ok = exec(admin, "ALTER DATABASE " + q + " IS_TEMPLATE false") &&
             exec(admin, "DROP DATABASE " + q + " WITH (FORCE)");
    ok = ok && exec(admin, "CREATE DATABASE " + q + " TEMPLATE template0 ENCODING 'UTF8'");
    if (!ok) {
        PQfinish(admin);
        return 1;
    }
    PGconn *db = connect("dbname=" + name);
    if (!db) {
        PQfinish(admin);
        return 1;
    }
    int status = 0;
    try {
        SchemaLoader::LoadAll(db);
    } catch (const SchemaLoader::LoadError &e) {
        std::fprintf(stderr, "orvalek-db: %s\n", e.what());
        status = 1;
    }
    PQfinish(db);
    if (status == 0 && !exec(admin, "ALTER DATABASE " + q + " IS_TEMPLATE true"))
        status = 1;
    PQfinish(admin);
    return status;
}

// Runs a command on a connection to conninfo: its status, or 1 when it cannot connect or a
// statement is refused (the refusal printed).
template <typename F> int onConnection(const char *conninfo, F command)
{
    PGconn *c = connect(conninfo);
    if (!c)
        return 1;
    int status = 1;
    try {
        status = command(c);
    } catch (const SchemaLoader::LoadError &e) {
        std::fprintf(stderr, "orvalek-db: %s\n", e.what());
    }
    PQfinish(c);
    return status;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return usage();
    const QByteArray cmd = argv[1];
    if (cmd == "hash") {
        std::printf("%s\n", SchemaLoader::SchemaHash().constData());
        return 0;
    }
    if (cmd == "create-template")
        return createTemplate(argc > 2 ? QByteArray(argv[2]) : QByteArray());
    if (cmd == "grant-report") {
        const bool ownCluster = argc == 5 && QByteArray(argv[4]) == "--own-cluster";
        if (argc < 4 || argc > 5 || (argc == 5 && !ownCluster))
            return usage();
        const QByteArray role = argv[3];
        return onConnection(argv[2], [&](PGconn *c) {
            SchemaLoader::GrantReportReading(c, role, ownCluster);
            return 0;
        });
    }
    if (argc < 3 || (cmd != "init" && cmd != "demo" && cmd != "check"))
        return usage();
    return onConnection(argv[2], [&](PGconn *c) {
        if (cmd == "init")
            SchemaLoader::LoadAll(c);
        else if (cmd == "demo")
            SchemaLoader::LoadDemo(c, ProgramFolder());
        else
            return SchemaLoader::StoredHash(c) == SchemaLoader::SchemaHash() ? 0 : 1;
        return 0;
    });
}
