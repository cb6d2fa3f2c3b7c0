#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include <libpq-fe.h>

class TParams;

// Connection data of an alias (the data-source settings: Database, Servername, UID,
// Password, Port). Empty entries are left to libpq's defaults (PGHOST, PGUSER …).
struct TDatabaseParams
{
    QString Database;
    QString Servername;
    QString UID;
    QString Password;
    int Port = 5432;
};

struct TPgResultDeleter
{
    void operator()(PGresult *r) const { PQclear(r); }
};
using TPgResult = std::unique_ptr<PGresult, TPgResultDeleter>;

// Parameter values converted for libpq: text (binary for bytes), NULL as a null pointer.
class TPgParams
{
public:
    // Raises EDatabaseError "No value for parameter 'x'" for an unassigned value and for an
    // array value.
    void Add(const QString &name, const Variant &value, TFieldType typeHint = ftUnknown);
    void AddAll(const TParams &params);
    int Count() const { return int(values_.size()); }
    const Oid *Types() const { return types_.data(); }
    const char *const *Values() const { return values_.data(); }
    const int *Lengths() const { return lengths_.data(); }
    const int *Formats() const { return formats_.data(); }

private:
    std::vector<QByteArray> storage_;
    std::vector<const char *> values_;
    std::vector<int> lengths_;
    std::vector<int> formats_;
    std::vector<Oid> types_;
};

// One PostgreSQL connection (libpq), the stand-in for the original's database component.
// Sessions talk UTF-8 and ISO dates. Every failure raises EDBEngineError with the server's
// message (and its detail on a second line), the SQLSTATE, and ConnectionLost() when the
// connection is gone; a lost connection is never re-opened behind the caller's back (the
// transaction it held is gone): Close() and Open() again, and AfterConnect runs again.
class TDatabase : public QObject
{
    Q_OBJECT
public:
    explicit TDatabase(QObject *parent = nullptr);
    ~TDatabase() override;

    // Either a libpq connection string or the alias's parameters; the last one set is used.
    void SetConnectionString(const QByteArray &conninfo);
    QByteArray ConnectionString() const { return conninfo_; }
    void SetParams(const TDatabaseParams &params);
    TDatabaseParams Params() const { return params_; }

    // True while the connection is open and usable (false after it was lost).
    bool Connected() const;
    void SetConnected(bool value);
    void Open();  // connects (nothing when connected), then runs AfterConnect
    void Close(); // disconnects; an open transaction is rolled back by the server

    // Transactions. StartTransaction raises when one is already open (the server would only
    // warn); Commit raises when none is open and when the open one already failed (the server
    // would roll it back and answer as if it had committed). Rollback does nothing when
    // no transaction is open or the connection is gone. InTransaction asks libpq.
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement with bound parameters (":0", ":name"), filled as
    // TParams::SetValues does. Returns the number of rows it affected.
    int Execute(const QString &sql, const Variant &values = Variant());

    // Runs after every successful connect, e.g. for session settings (SET orvalek.empresa).
    // An exception from it closes the connection again and propagates.
    TEvent<void(TDatabase &database)> AfterConnect;

    // For the data layer. Exec raises on failure and returns a result holding rows or
    // PGRES_COMMAND_OK. ExecCached keeps the statement prepared on the connection for the
    // next call with the same text (update statements applied row by row).
    PGconn *Handle() const { return conn_; }
    TPgResult Exec(const QByteArray &sql, const TPgParams &params);
    TPgResult ExecCached(const QByteArray &sql, const TPgParams &params);

private:
    void EnsureConnected();
    TPgResult Check(PGresult *result);
    [[noreturn]] void RaiseError(const PGresult *result);
    void RunCommand(const char *sql);

    QByteArray conninfo_;
    TDatabaseParams params_;
    bool useConninfo_ = false;
    PGconn *conn_ = nullptr;
    QHash<QByteArray, QByteArray> prepared_; // statement text -> prepared statement name
    int preparedSerial_ = 0;
};
