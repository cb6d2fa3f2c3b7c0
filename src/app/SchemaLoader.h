#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <stdexcept>

typedef struct pg_conn PGconn;

// Creates a database's objects from the SQL files compiled into the program: db/schema (in file
// order), db/functions, db/views and db/seed; db/demo on request. One routine for the program's
// tool and the tests, so the two never drift.
namespace SchemaLoader {

struct Statement
{
    QString text;
    int line = 0; // line of the statement's first character in its file
};

class LoadError : public std::runtime_error
{
public:
    LoadError(const QString &file, int line, const QString &message);
    QString file;
    int line;
    QString message;
};

// Splits an SQL script into statements on ';' outside quotes, comments and dollar quoting.
QList<Statement> SplitStatements(const QString &script);

// Resource files of one folder ("schema", "functions", "views", "seed", "demo"), in name order.
QStringList Files(const QString &folder);

// Runs every statement of a script; throws LoadError naming file and line on the first failure.
void RunScript(PGconn *conn, const QString &fileName, const QString &script);

// Brazil's municipalities as the IBGE data file lists them (tab-separated: state code, state
// name, five-digit code, name), compiled in beside the SQL files.
inline const QString MunicipiosResource = QStringLiteral("seed-data/municipios.txt");

struct Municipio
{
    int codigo = 0; // seven digits: the state's two and the municipality's five
    int uf = 0;     // IBGE code of the state
    QString nome;
};

// The municipalities of the data file, each code once (the file repeats some lines); throws
// LoadError naming the line of a malformed one.
QList<Municipio> ReadMunicipios(const QString &text);

// Loads schema, functions, views and seed (with the municipalities after the seed's SQL) into an
// empty database, then records the hash; all in one transaction, so a failure leaves the
// database as it was.
void LoadAll(PGconn *conn);

// Loads the demo company group (db/demo), in one transaction. Given the program folder (its
// session setting orvalek.pasta_programa for the demo's files), the folders the demo names under
// it are created too.
void LoadDemo(PGconn *conn, const QString &programFolder = QString());

// Hash of every compiled SQL file; kept in the database by LoadAll.
QByteArray SchemaHash();

// The hash a database was loaded with, or empty when it has none.
QByteArray StoredHash(PGconn *conn);

// Lets a report role read the database conn is connected to (through a superuser): usage of
// every schema and select on every table and view in it, also on those its owner creates later
// (default privileges), and connect to it; nobody else connects unless given it by name. With
// ownCluster (a cluster of the installation's own, such as scripts/run's), the other databases
// of the cluster admit only roles given them by name, so the report role enters none. Throws
// LoadError on a refused statement.
void GrantReportReading(PGconn *conn, const QByteArray &role, bool ownCluster);

} // namespace SchemaLoader
