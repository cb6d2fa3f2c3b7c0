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

// libpq's connection, result and cancel request (their functions: PgLink.h).
struct pg_conn;
struct pg_result;
struct pg_cancel;
class TDatabase;
class TPgParams;

struct TPgResultDeleter
{
    void operator()(pg_result *r) const;
};
using TPgResult = std::unique_ptr<pg_result, TPgResultDeleter>;

// Stops the statement a connection is running, from another thread. Made on the thread that uses
// the connection, once it is open; Cancel may then be called from any thread, as often as
// needed, also after the connection was closed (the request then reaches nothing). The
// statement fails with SQLSTATE 57014 ("canceling statement due to user request"); a connection
// that is idle when the request arrives is left as it was.
class TStatementCanceller
{
public:
    explicit TStatementCanceller(const TDatabase &database);
    ~TStatementCanceller();
    TStatementCanceller(const TStatementCanceller &) = delete;
    TStatementCanceller &operator=(const TStatementCanceller &) = delete;

    // True when the server received the request.
    bool Cancel() const;

private:
    pg_cancel *cancel_ = nullptr;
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

    // What a connection of its own to the same database needs: the connection data in use and
    // the lock time-out. Taken on the thread that owns this connection; applied to another,
    // which may then be opened on any thread (AfterConnect is not copied).
    struct TSettings
    {
        QByteArray ConnectionString;
        TDatabaseParams Params;
        bool UseConnectionString = false;
        int LockTimeout = 5000;
    };
    TSettings Settings() const;
    void SetSettings(const TSettings &settings);

    // True while the connection is open and usable (false after it was lost).
    bool Connected() const;
    void SetConnected(bool value);
    void Open();  // connects (nothing when connected), then runs AfterConnect
    void Close(); // disconnects; an open transaction is rolled back by the server

    // Transactions. StartTransaction raises when one is already open (the server would only
    // warn); Commit raises when none is open and when the open one already failed (the server
    // would roll it back and answer as if it had committed). Rollback does nothing when
    // no transaction is open or the connection is gone. InTransaction asks libpq, and is true
    // from StartTransaction on.
    //
    // StartTransaction sends nothing: BEGIN goes to the server with the transaction's first
    // statement, in the same round trip (a transaction that runs no statement costs none,
    // and its Commit or Rollback sends nothing either).
    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    // Runs one statement with bound parameters (":0", ":name"), filled as
    // TParams::SetValues does. Returns the number of rows it affected.
    int Execute(const QString &sql, const Variant &values = Variant());

    // Milliseconds a statement waits for another connection's lock before it fails with
    // SQLSTATE 55P03 (set on every connect; 0 waits for ever). Five seconds by default.
    int LockTimeout() const { return lockTimeout_; }
    void SetLockTimeout(int milliseconds) { lockTimeout_ = milliseconds; }

    // Runs after every successful connect, e.g. for session settings (SET orvalek.empresa).
    // An exception from it closes the connection again and propagates.
    TEvent<void(TDatabase &database)> AfterConnect;

    // For the data layer (PgLink.h has TPgParams and libpq's functions). Exec raises on failure and
    // returns a result holding rows or PGRES_COMMAND_OK. ExecCached keeps the statement prepared on
    // the connection for the next call with the same text (update statements applied row by row).
    pg_conn *Handle() const
    {
        FinishBackground();
        return conn_;
    }
    TPgResult Exec(const QByteArray &sql, const TPgParams &params);
    TPgResult ExecCached(const QByteArray &sql, const TPgParams &params);

    // Sends statements (one simple query; several separated by ";" allowed) without waiting for
    // their answer, so the server works on them while the program waits for something else (a
    // user typing). Their results are read and discarded before the connection's next use (any
    // statement, transaction, InTransaction, Handle); a failure among them is ignored. Nothing
    // is sent when not connected, inside a transaction, or while an earlier send is pending.
    // True when sent.
    bool SendInBackground(const QByteArray &sql);
    // True while such statements are still unread.
    bool BackgroundPending() const { return background_; }

    // Requests answered by the server since this object was made: every statement run alone,
    // and one per round trip of a pipelined batch (TCommandBatch). For tests and benchmarks.
    quint64 RoundTrips() const { return roundTrips_; }

private:
    friend class TCommandBatch;
    friend class TTransactionScope;

    void EnsureConnected();
    // Reads and drops what SendInBackground left unread.
    void FinishBackground() const;
    TPgResult Check(pg_result *result, const QByteArray &sql = QByteArray());
    TPgResult Answer(pg_result *result, const QByteArray &sql);
    // Sends the pending BEGIN and the statement in one round trip: unnamed with its text when
    // name is empty, else the prepared statement `name`, prepared first (and remembered under
    // prepareKey once the server took it) when prepareKey is given. Returns the statement's
    // answer unchecked; a refused BEGIN or prepare raises.
    TPgResult ExecAfterBegin(const QByteArray &sql, const TPgParams &params,
                             const QByteArray &name = QByteArray(),
                             const QByteArray &prepareKey = QByteArray());
    [[noreturn]] void RaiseError(const pg_result *result, const QByteArray &sql = QByteArray());
    void RunCommand(const char *sql);

    QByteArray conninfo_;
    TDatabaseParams params_;
    bool useConninfo_ = false;
    pg_conn *conn_ = nullptr;
    QHash<QByteArray, QByteArray> prepared_; // statement text -> prepared statement name
    int preparedSerial_ = 0;
    mutable quint64 roundTrips_ = 0;
    // Changes whenever a transaction is begun here and whenever the connection is made or
    // dropped: a transaction scope ends only the transaction it began.
    quint64 transactionSerial_ = 0;
    // StartTransaction was called and BEGIN not yet sent (it goes with the next statement).
    bool beginPending_ = false;
    int lockTimeout_ = 5000;
    mutable bool background_ = false;
};
