/*
 * Runs SQL over one libpq connection and turns its failures into exceptions. Parameters are packed
 * by TPgParams, statements go out through Exec, ExecCached or RunCommand, and the answer passes
 * through Check or Answer, which hand errors to RaiseError. StartTransaction only sets
 * beginPending_; the first statement afterwards carries the BEGIN, so code that sends must test
 * that flag. The connection can also be busy with a query from SendInBackground, which
 * FinishBackground has to drain before other use. prepared_ maps statements to names the server
 * knows and lives only as long as the connection.
 */
#include "platform/db/TDatabase.h"
#include "platform/db/ParamOrder.h"
#include "platform/db/PgLink.h"
#include "platform/db/PreparadoInvalido.h"

#include "platform/db/SqlParams.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TParams.h"
#include "platform/rtl/Exceptions.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

// One trace for the whole process, shared by every TDatabase and built on first use.
TStatementTrace &statementTrace()
{
    static TStatementTrace trace;
    return trace;
}

// A command's (no parameters) trace.
void traceCommand(const TDatabase &database, const QByteArray &sql)
{
    if (statementTrace())
        TraceStatement(database, sql, TPgParams());
}

// Type OIDs of the built-in types we send or read.
constexpr Oid kOidBytea = 17;

// Gives the server's type OID for a declared field type. Zero, for ftUnknown, leaves the server to
// infer the type from the parameter's place in the statement.
Oid oidForHint(TFieldType type)
{
    switch (type) {
    case ftString:
        return 1043;
    case ftFixedChar:
        return 1042;
    case ftMemo:
        return 25;
    case ftSmallint:
        return 21;
    case ftInteger:
        return 23;
    case ftLargeint:
        return 20;
    case ftFloat:
        return 701;
    case ftCurrency:
    case ftBCD:
        return 1700;
    case ftBoolean:
        return 16;
    case ftDate:
        return 1082;
    case ftTime:
        return 1083;
    case ftDateTime:
        return 1114;
    case ftBlob:
        return kOidBytea;
    case ftUnknown:
        break;
    }
    return 0;
}

QByteArray timeText(const QTime &t)
{
    return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"))
        .toLatin1();
}

// A date as the server reads it, "yyyy-MM-dd" (what QDate::toString(Qt::ISODate) gives, written
// directly: it is made for every date parameter of every row applied). Years outside 1–9999
// and invalid dates are left to QDate.
QByteArray pgDateText(const QDate &date)
{
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (!date.isValid() || year < 1 || year > 9999)
        return date.toString(Qt::ISODate).toLatin1();
    // The ten bytes start uninitialized and each is set below. For 7 March 2024, 2024 / 100 % 10
    // gives 0 and 2024 / 10 % 10 gives 2, and the whole reads 2024-03-07.
    QByteArray text(10, Qt::Uninitialized);
    char *out = text.data();
    out[0] = char('0' + year / 1000);
    out[1] = char('0' + year / 100 % 10);
    out[2] = char('0' + year / 10 % 10);
    out[3] = char('0' + year % 10);
    out[4] = '-';
    out[5] = char('0' + month / 10);
    out[6] = char('0' + month % 10);
    out[7] = '-';
    out[8] = char('0' + day / 10);
    out[9] = char('0' + day % 10);
    return text;
}

void ignoreNotice(void *, const char *) {}

QString trimmed(const char *text)
{
    return QString::fromUtf8(text).trimmed();
}

// libpq reads statements and text parameters up to their first NUL: the rest would be lost
// without a word, so such a text is refused.
void RecusaNul(const QByteArray &text, const QString &mensagem)
{
    if (text.contains('\0'))
        throw EDatabaseError(mensagem, QStringLiteral("22021"));
}

// The refused statement's command in lower case ("insert", "update", "delete" …).
QString Comando(const QByteArray &sql)
{
    // Takes the leading run of letters, so "  UPDATE t SET" gives "update"; a statement opening
    // with a parenthesis or a comment gives an empty string.
    const QByteArray t = sql.trimmed();
    qsizetype fim = 0;
    while (fim < t.size() && QChar::isLetter(uchar(t[fim])))
        ++fim;
    return QString::fromLatin1(t.left(fim)).toLower();
}

} // namespace

void TPgResultDeleter::operator()(pg_result *r) const
{
    PQclear(r);
}

// Turns a value into the bytes, type and format libpq wants. The type comes from the hint, not
// from the value, so a null still reaches the server typed; a bytes value is the exception and
// forces bytea. Everything but bytea travels as text (format 0).
void TPgParams::Add(const QString &name, const Variant &value, TFieldType typeHint)
{
    Oid type = oidForHint(typeHint);
    int format = 0;
    QByteArray text;
    bool null = false;
    switch (value.Type()) {
    case VarType::Empty:
        throw EDatabaseError(QStringLiteral("No value for parameter '%1'").arg(name));
    case VarType::Array:
        throw EDatabaseError(
            QStringLiteral("O parâmetro '%1' recebeu uma lista de valores; informe um valor só.")
                .arg(name));
    case VarType::Null:
        null = true;
        break;
    case VarType::Boolean:
        text = value.AsBoolean() ? "true" : "false";
        break;
    case VarType::Integer:
        text = QByteArray::number(value.AsLargeInt());
        break;
    case VarType::Double:
        // The same text as QString::number gives, without the detour through UTF-16.
        text = QByteArray::number(value.AsFloat(), 'g', QLocale::FloatingPointShortest);
        break;
    case VarType::String:
        text = value.AsString().toUtf8();
        break;
    case VarType::Date:
        text = pgDateText(value.AsDate());
        break;
    case VarType::Time:
        text = timeText(value.AsTime());
        break;
    case VarType::DateTime: {
        const QDateTime dt = value.AsDateTime();
        text = pgDateText(dt.date()) + ' ' + timeText(dt.time());
        break;
    }
    case VarType::Bytes:
        text = value.AsBytes();
        format = 1;
        type = kOidBytea;
        break;
    }
    // A blob hint with a value of another type, such as a string, is converted again to raw bytes
    // in binary format. That also exempts it from the NUL check below, as binary values are read
    // by length.
    if (type == kOidBytea && !null && format == 0) {
        text = value.AsBytes();
        format = 1;
    }
    if (format == 0)
        RecusaNul(text, QStringLiteral("O texto informado contém um caractere nulo (código 0), "
                                       "que não pode ser gravado. Remova-o e tente novamente."));
    Push(text.constData(), text.size(), type, format, null);
}

void TPgParams::AddText(const char *text, qsizetype length)
{
    if (length > 0 && std::memchr(text, 0, size_t(length)))
        RecusaNul(QByteArray(text, length),
                  QStringLiteral("O texto informado contém um caractere nulo (código 0), "
                                 "que não pode ser gravado. Remova-o e tente novamente."));
    Push(text, length, 0, 0, false);
}

void TPgParams::AddNull()
{
    Push(nullptr, 0, 0, 0, true);
}

void TPgParams::Clear()
{
    bytes_.clear();
    offsets_.clear();
    lengths_.clear();
    formats_.clear();
    types_.clear();
}

// Appends one parameter to the parallel arrays. Offsets are kept instead of pointers because
// bytes_ may move as it grows, and -1 marks a null. Adding "ab", null and "c" gives offsets 0, -1,
// 3 and lengths 2, 0, 1. The NUL after each value is needed because libpq ignores lengths for text
// parameters.
void TPgParams::Push(const char *data, qsizetype length, Oid type, int format, bool null)
{
    if (null) {
        offsets_.append(-1);
        lengths_.append(0);
    } else {
        offsets_.append(bytes_.size());
        bytes_.append(data, length);
        bytes_.append('\0');
        lengths_.append(int(length));
    }
    formats_.append(format);
    types_.append(type);
}

// Builds the pointer array from the offsets on each call. The pointers lead into bytes_, so they
// hold only until the next Add, AddText or Clear.
const char *const *TPgParams::Values() const
{
    values_.resize(offsets_.size());
    for (qsizetype i = 0; i < offsets_.size(); ++i)
        values_[i] = offsets_[i] < 0 ? nullptr : bytes_.constData() + offsets_[i];
    return values_.constData();
}

void TPgParams::AddAll(const TParams &params)
{
    for (int i = 0; i < params.Count(); ++i)
        Add(params[i].Name(), params[i].Value(), params[i].DataType());
}

TDatabase::TDatabase(QObject *parent) : QObject(parent) {}

TDatabase::~TDatabase()
{
    Close();
}

void SetStatementTrace(TStatementTrace trace)
{
    statementTrace() = std::move(trace);
}

void TraceStatement(const TDatabase &database, const QByteArray &sql, const TPgParams &params)
{
    if (const TStatementTrace &trace = statementTrace())
        trace(database, sql, params);
}

void TDatabase::SetConnectionString(const QByteArray &conninfo)
{
    conninfo_ = conninfo;
    useConninfo_ = true;
}

void TDatabase::SetParams(const TDatabaseParams &params)
{
    params_ = params;
    useConninfo_ = false;
}

TDatabase::TSettings TDatabase::Settings() const
{
    TSettings s;
    s.ConnectionString = conninfo_;
    s.Params = params_;
    s.UseConnectionString = useConninfo_;
    s.LockTimeout = lockTimeout_;
    return s;
}

// Replaces the settings without touching an open connection; Open reads them the next time it
// connects.
void TDatabase::SetSettings(const TSettings &settings)
{
    conninfo_ = settings.ConnectionString;
    params_ = settings.Params;
    useConninfo_ = settings.UseConnectionString;
    lockTimeout_ = settings.LockTimeout;
}

TStatementCanceller::TStatementCanceller(const TDatabase &database)
{
    // PQgetCancel copies what a cancel request needs, so Cancel can be called from another thread
    // while the connection is busy with a statement.
    if (database.Connected())
        cancel_ = PQgetCancel(database.Handle());
}

TStatementCanceller::~TStatementCanceller()
{
    if (cancel_)
        PQfreeCancel(cancel_);
}

bool TStatementCanceller::Cancel() const
{
    if (!cancel_)
        return false;
    char erro[256];
    // True means the request was sent, not that the statement stopped: it may finish before the
    // server acts on it.
    return PQcancel(cancel_, erro, int(sizeof erro)) == 1;
}

bool TDatabase::Connected() const
{
    return conn_ && PQstatus(conn_) == CONNECTION_OK;
}

void TDatabase::SetConnected(bool value)
{
    if (value)
        Open();
    else
        Close();
}

void TDatabase::Open()
{
    if (conn_) {
        if (PQstatus(conn_) == CONNECTION_OK)
            return;
        Close();
    }
    std::vector<QByteArray> keys;
    std::vector<QByteArray> values;
    auto add = [&](const char *key, const QByteArray &value) {
        if (!value.isEmpty()) {
            keys.emplace_back(key);
            values.push_back(value);
        }
    };
    int expand = 0;
    if (useConninfo_) {
        // With expand set to 1, libpq parses dbname as a full connection string. The entries added
        // after it win over the same keywords inside it, so client_encoding remains UTF8, which
        // the toUtf8 and fromUtf8 conversions here count on.
        add("dbname", conninfo_);
        expand = 1;
    } else {
        add("host", params_.Servername.toUtf8());
        add("port", QByteArray::number(params_.Port > 0 ? params_.Port : 5432));
        add("dbname", params_.Database.toUtf8());
        add("user", params_.UID.toUtf8());
        add("password", params_.Password.toUtf8());
    }
    add("client_encoding", "UTF8");
    add("fallback_application_name", "orvalek");
    std::vector<const char *> k;
    std::vector<const char *> v;
    for (size_t i = 0; i < keys.size(); ++i) {
        k.push_back(keys[i].constData());
        v.push_back(values[i].constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    PGconn *conn = PQconnectdbParams(k.data(), v.data(), expand);
    // libpq hands back a handle even when connecting fails; it owns the error text, which is
    // copied before PQfinish frees both.
    if (PQstatus(conn) != CONNECTION_OK) {
        const QString message = trimmed(PQerrorMessage(conn));
        PQfinish(conn);
        // Without an answer of the server (no "FATAL:") the server could not be reached.
        throw EDBEngineError(message, QString(), !message.contains(QLatin1String("FATAL:")));
    }
    PQsetNoticeProcessor(conn, ignoreNotice, nullptr);
    // conn_ must be set before the session commands: RunCommand goes through EnsureConnected,
    // which would call Open again on a null conn_. From here on a failure, including one in
    // AfterConnect, closes the connection and is thrown on.
    conn_ = conn;
    ++transactionSerial_;
    prepared_.clear();
    try {
        // No JIT compilation: the screens' statements are short, and a cost estimate above the
        // server's threshold (a lateral sum per row of a small set) would spend seconds
        // compiling a statement that runs in milliseconds.
        RunCommand("SET DateStyle TO 'ISO, YMD'; SET IntervalStyle TO 'postgres'; SET jit = off");
        // A statement that meets another station's row lock gives up after a few seconds
        // (SQLSTATE 55P03) instead of freezing the window.
        if (lockTimeout_ > 0)
            RunCommand(
                QByteArray("SET lock_timeout = " + QByteArray::number(lockTimeout_)).constData());
        if (AfterConnect)
            AfterConnect(*this);
    } catch (...) {
        Close();
        throw;
    }
}

// Ends the connection and forgets all that belonged to it: the background query, an unsent BEGIN
// and the prepared names. The server rolls back a transaction left open. With no connection it
// only resets the flags and the cache.
void TDatabase::Close()
{
    background_ = false;
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
        ++transactionSerial_;
    }
    beginPending_ = false;
    prepared_.clear();
}

bool TDatabase::InTransaction() const
{
    if (!conn_)
        return false;
    if (beginPending_)
        return PQstatus(conn_) == CONNECTION_OK;
    // An unread background query would show as PQTRANS_ACTIVE and be taken for a transaction.
    FinishBackground();
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void TDatabase::StartTransaction()
{
    EnsureConnected();
    if (InTransaction())
        throw EDatabaseError(QStringLiteral("Já existe uma transação ativa nesta conexão."));
    // BEGIN goes with the first statement (Exec, ExecCached, TCommandBatch, RunCommand).
    beginPending_ = true;
    ++transactionSerial_;
}

void TDatabase::Commit()
{
    EnsureConnected();
    if (beginPending_) {
        // Nothing was sent since StartTransaction: there is nothing to commit.
        beginPending_ = false;
        return;
    }
    const PGTransactionStatusType s = PQtransactionStatus(conn_);
    if (s == PQTRANS_IDLE)
        throw EDatabaseError(QStringLiteral("Não há transação ativa para confirmar."));
    const QString failed =
        QStringLiteral("A transação foi desfeita por causa de um erro anterior; nada foi gravado.");
    if (s == PQTRANS_INERROR) {
        RunCommand("ROLLBACK");
        throw EDatabaseError(failed, QStringLiteral("25P02"));
    }
    traceCommand(*this, "COMMIT");
    TPgResult r = Check(PQexec(conn_, "COMMIT"));
    // A COMMIT the server turns into a rollback still comes back as a successful command, which
    // Check accepts; only the command tag tells them apart.
    if (qstrcmp(PQcmdStatus(r.get()), "ROLLBACK") == 0)
        throw EDatabaseError(failed, QStringLiteral("25P02"));
}

// Returns quietly when there is no transaction or the connection is gone, so an error handler can
// call it without asking first.
void TDatabase::Rollback()
{
    if (beginPending_) {
        beginPending_ = false;
        return;
    }
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK)
        return;
    FinishBackground();
    if (PQtransactionStatus(conn_) == PQTRANS_IDLE)
        return;
    RunCommand("ROLLBACK");
}

// Parses the named parameters, fills them from values and runs the statement unprepared. Returns
// the affected row count; commands without one, such as CREATE TABLE, have an empty PQcmdTuples
// and give 0.
int TDatabase::Execute(const QString &sql, const Variant &values)
{
    const TParsedSql parsed = ParseSqlParams(sql);
    CheckParamOrder(parsed, sql);
    TParams params;
    params.Rebuild(parsed.Names);
    params.SetValues(values);
    TPgParams bound;
    bound.AddAll(params);
    TPgResult r = Exec(parsed.Text, bound);
    return QByteArray(PQcmdTuples(r.get())).toInt();
}

// Starts a query without waiting for it, and returns false with nothing started if the connection
// is absent, busy or in a transaction. After true, FinishBackground must read the results before
// the connection takes another statement; it throws them away, errors included.
bool TDatabase::SendInBackground(const QByteArray &sql)
{
    if (background_ || beginPending_ || !conn_ || PQstatus(conn_) != CONNECTION_OK ||
        PQtransactionStatus(conn_) != PQTRANS_IDLE || sql.contains('\0'))
        return false;
    if (!PQsendQuery(conn_, sql.constData()))
        return false;
    background_ = true;
    return true;
}

void TDatabase::FinishBackground() const
{
    if (!background_)
        return;
    background_ = false;
    // Every result up to the end of the query; a lost connection shows on the next use.
    while (PGresult *result = PQgetResult(conn_))
        PQclear(result);
    ++roundTrips_;
}

// Drains the background query and opens the connection on first need. A connection that broke is
// not reopened but reported, since a silent reconnect would hide that any transaction on it was
// lost.
void TDatabase::EnsureConnected()
{
    FinishBackground();
    if (!conn_) {
        Open();
        return;
    }
    if (PQstatus(conn_) != CONNECTION_OK) {
        throw EDBEngineError(QStringLiteral("no connection to the server"), QStringLiteral("08003"),
                             true);
    }
}

// Runs one statement unprepared; the final 0 asks for results in text format. With a BEGIN
// pending, the pair goes through ExecAfterBegin, which counts the round trip itself, so Answer is
// used in place of Check.
TPgResult TDatabase::Exec(const QByteArray &sql, const TPgParams &params)
{
    RecusaNul(sql, QStringLiteral("O comando contém um caractere nulo (código 0)."));
    EnsureConnected();
    if (beginPending_)
        return Answer(ExecAfterBegin(sql, params).release(), sql);
    TraceStatement(*this, sql, params);
    return Check(PQexecParams(conn_, sql.constData(), params.Count(), params.Types(),
                              params.Values(), params.Lengths(), params.Formats(), 0),
                 sql);
}

TPgResult TDatabase::ExecCached(const QByteArray &sql, const TPgParams &params)
{
    RecusaNul(sql, QStringLiteral("O comando contém um caractere nulo (código 0)."));
    EnsureConnected();
    // The parameter types are part of the key because a prepared statement is fixed to them: the
    // same SQL with an integer and then a text parameter gets two names. The NUL can separate the
    // parts because sql was just checked to contain none.
    QByteArray key = sql;
    key.append('\0');
    key.append(reinterpret_cast<const char *>(params.Types()),
               qsizetype(params.Count() * sizeof(Oid)));
    for (int attempt = 0;; ++attempt) {
        QByteArray name = prepared_.value(key);
        QByteArray prepareKey;
        if (name.isEmpty()) {
            if (prepared_.size() >= 200) {
                // Statements are dropped only between transactions; inside one, run unprepared.
                if (beginPending_ || PQtransactionStatus(conn_) != PQTRANS_IDLE)
                    return Exec(sql, params);
                RunCommand("DEALLOCATE ALL");
                prepared_.clear();
            }
            name = "orv_stmt_" + QByteArray::number(++preparedSerial_);
            if (beginPending_) {
                prepareKey = key; // prepared in the BEGIN's round trip
            } else {
                Check(PQprepare(conn_, name.constData(), sql.constData(), params.Count(),
                                params.Types()),
                      sql);
                prepared_.insert(key, name);
            }
        }
        // Remembered because ExecAfterBegin clears beginPending_, and the choice at the end
        // between Answer and Check depends on it.
        const bool withBegin = beginPending_;
        if (!withBegin)
            TraceStatement(*this, sql, params);
        TPgResult r =
            withBegin
                ? ExecAfterBegin(sql, params, name, prepareKey)
                : TPgResult(PQexecPrepared(conn_, name.constData(), params.Count(), params.Values(),
                                           params.Lengths(), params.Formats(), 0));
        if (attempt == 0 && PreparadoInvalido(r.get())) {
            // The statement no longer fits the schema it was prepared on (a table or view changed
            // the columns it returns) or the server no longer has it: forget it. Outside a
            // transaction nothing was lost, so it runs again, prepared afresh; inside one the
            // transaction has failed and the error goes to the caller.
            prepared_.remove(key);
            if (PQtransactionStatus(conn_) == PQTRANS_IDLE) {
                // This failed attempt never reaches Check, so its round trip is counted here. The
                // retry runs as attempt 1 and cannot come back to this point.
                ++roundTrips_;
                continue;
            }
        }
        return withBegin ? Answer(r.release(), sql) : Check(r.release(), sql);
    }
}

// Sends BEGIN, an optional prepare and the statement in one round trip, using libpq's pipeline
// mode. A refused BEGIN or prepare is raised here, while the statement's own result, error or not,
// is returned for the caller to check. An empty name runs the statement unprepared.
TPgResult TDatabase::ExecAfterBegin(const QByteArray &sql, const TPgParams &params,
                                    const QByteArray &name, const QByteArray &prepareKey)
{
    beginPending_ = false;
    if (!PQenterPipelineMode(conn_))
        RaiseError(nullptr, sql);
    const bool prepare = !prepareKey.isEmpty();
    traceCommand(*this, "BEGIN");
    TraceStatement(*this, sql, params);
    bool sent = PQsendQueryParams(conn_, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
    if (sent && prepare)
        sent =
            PQsendPrepare(conn_, name.constData(), sql.constData(), params.Count(), params.Types());
    if (sent)
        sent = name.isEmpty()
                   ? PQsendQueryParams(conn_, sql.constData(), params.Count(), params.Types(),
                                       params.Values(), params.Lengths(), params.Formats(), 0)
                   : PQsendQueryPrepared(conn_, name.constData(), params.Count(), params.Values(),
                                         params.Lengths(), params.Formats(), 0);
    if (!sent || !PQpipelineSync(conn_)) {
        // The connection broke while sending: the transaction never began.
        const QString message = trimmed(PQerrorMessage(conn_));
        PQexitPipelineMode(conn_);
        throw EDBEngineError(message, QStringLiteral("08006"), true);
    }
    ++roundTrips_;
    // The answers in order: BEGIN, the prepare, the statement; each followed by a null result,
    // then the sync's. After a refusal the rest come back "aborted".
    const int answers = prepare ? 3 : 2;
    TPgResult refused;
    TPgResult answer;
    bool lost = false;
    for (int i = 0; i < answers; ++i) {
        TPgResult r(PQgetResult(conn_));
        if (!r) {
            lost = true;
            break;
        }
        // The null that closes one command's results has to be read before libpq moves on to the
        // next command.
        while (PGresult *extra = PQgetResult(conn_))
            PQclear(extra);
        if (i + 1 == answers) {
            answer = std::move(r);
        } else if (PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            if (!refused)
                refused = std::move(r);
        } else if (i == 1) {
            // Index 1 gets here only with a prepare in the batch, since otherwise it is the last
            // answer. The name is kept even if the statement then fails, because a rollback does
            // not undo a protocol-level prepare.
            prepared_.insert(prepareKey, name);
        }
    }
    if (!lost) {
        TPgResult sync(PQgetResult(conn_));
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC)
            lost = PQstatus(conn_) != CONNECTION_OK;
    }
    // Leaving pipeline mode comes before raising, so that a following ROLLBACK can go through
    // PQexec, which pipeline mode forbids.
    PQexitPipelineMode(conn_);
    if (refused)
        RaiseError(refused.get(), sql);
    if (lost || !answer)
        RaiseError(nullptr, sql);
    return answer;
}

// Uses the simple query protocol, which takes several statements in one string; this is what lets
// Open send its list of SETs and a pending BEGIN ride in front. PQexec stops at the first error
// and returns it, otherwise the last result.
void TDatabase::RunCommand(const char *sql)
{
    EnsureConnected();
    if (beginPending_) {
        beginPending_ = false;
        traceCommand(*this, "BEGIN");
        traceCommand(*this, sql);
        Check(PQexec(conn_, QByteArray("BEGIN; ").append(sql).constData()));
        return;
    }
    traceCommand(*this, sql);
    Check(PQexec(conn_, sql));
}

TPgResult TDatabase::Check(PGresult *result, const QByteArray &sql)
{
    ++roundTrips_;
    return Answer(result, sql);
}

TPgResult TDatabase::Answer(PGresult *result, const QByteArray &sql)
{
    // Owned from here on, so it is freed when an error is thrown as well. A null result, which
    // libpq gives when it could not send or ran out of memory, is treated as fatal.
    TPgResult r(result);
    const ExecStatusType status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK)
        return r;
    if (status == PGRES_EMPTY_QUERY)
        throw EDatabaseError(QStringLiteral("No SQL statement available"));
    RaiseError(r.get(), sql);
}

void TDatabase::RaiseError(const PGresult *result, const QByteArray &sql)
{
    QString sqlState;
    QString message;
    QString detail;
    if (result) {
        sqlState = QString::fromLatin1(PQresultErrorField(result, PG_DIAG_SQLSTATE));
        message = trimmed(PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY));
        detail = trimmed(PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL));
        if (!detail.isEmpty())
            message += QLatin1Char('\n') + detail;
    }
    if (message.isEmpty())
        message = conn_ ? trimmed(PQerrorMessage(conn_)) : QStringLiteral("no connection");
    // Tells a dead connection from a statement that merely failed. Besides the handle's status it
    // goes by SQLSTATE class 08 and the server shutdown and startup codes 57P01 to 57P03, since
    // the handle may still look connected when such an error arrives.
    const bool lost = !conn_ || PQstatus(conn_) != CONNECTION_OK ||
                      sqlState.startsWith(QLatin1String("08")) ||
                      sqlState == QLatin1String("57P01") || sqlState == QLatin1String("57P02") ||
                      sqlState == QLatin1String("57P03");
    EDBEngineError e(message, sqlState, lost);
    if (result)
        e.SetDiagnostics(trimmed(PQresultErrorField(result, PG_DIAG_TABLE_NAME)),
                         trimmed(PQresultErrorField(result, PG_DIAG_CONSTRAINT_NAME)),
                         trimmed(PQresultErrorField(result, PG_DIAG_COLUMN_NAME)), detail,
                         Comando(sql));
    throw e;
}
