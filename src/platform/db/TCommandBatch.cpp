#include "platform/db/TCommandBatch.h"
#include "platform/db/ParamOrder.h"

#include "platform/db/PreparadoInvalido.h"

#include "platform/db/PgLink.h"

#include "platform/db/PgValues.h"
#include "platform/db/SqlParams.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TParams.h"
#include "platform/db/TQuery.h"
#include "platform/db/TTransactionScope.h"
#include "platform/rtl/Exceptions.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <exception>
#include <optional>

struct TCommandBatch::Item
{
    QByteArray text;
    TPgParams params;
    TBinder bind; // a deferred statement: its values are bound when sent
    QString noRowsError;
    int rows = -1;
    bool done = false;
    TPgResult answer; // the rows a read returned
};

TCommandBatch::TCommandBatch(TDatabase &database) : database_(database) {}

TCommandBatch::~TCommandBatch() = default;

namespace {

// A batch of many rows repeats a few texts: each is parsed and checked once per thread (the
// result depends on the text only); the cache starts over past a few hundred texts.
const TParsedSql &TextoAnalisado(const QString &sql)
{
    thread_local QHash<QString, TParsedSql> analisados;
    const auto achado = analisados.constFind(sql);
    if (achado != analisados.cend())
        return *achado;
    TParsedSql parsed = ParseSqlParams(sql);
    CheckParamOrder(parsed, sql);
    if (parsed.Text.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("No SQL statement available"));
    if (analisados.size() >= 512)
        analisados.clear();
    return *analisados.insert(sql, std::move(parsed));
}

} // namespace

int TCommandBatch::Add(const QString &sql, const Variant &values, const QString &noRowsError)
{
    const TParsedSql &parsed = TextoAnalisado(sql);
    TParams params;
    params.Rebuild(parsed.Names);
    params.SetValues(values);
    TPgParams bound;
    bound.AddAll(params);
    return Add(parsed.Text, std::move(bound), noRowsError);
}

int TCommandBatch::Add(const QByteArray &text, TPgParams params, const QString &noRowsError)
{
    auto item = std::make_unique<Item>();
    item->text = text;
    item->params = std::move(params);
    item->noRowsError = noRowsError;
    items_.push_back(std::move(item));
    return int(items_.size()) - 1;
}

int TCommandBatch::AddDeferred(const QByteArray &text, TBinder bind, const QString &noRowsError)
{
    const int index = Add(text, TPgParams(), noRowsError);
    items_.back()->bind = std::move(bind);
    return index;
}

void TCommandBatch::Clear()
{
    items_.clear();
    failed_ = -1;
}

int TCommandBatch::RowsAffected(int index) const
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return items_[size_t(index)]->rows;
}

Variant TCommandBatch::Value(int index, int column) const
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    const Item &item = *items_[size_t(index)];
    PGresult *r = item.answer.get();
    if (!item.done || !r || PQntuples(r) == 0 || column < 0 || column >= PQnfields(r) ||
        PQgetisnull(r, 0, column))
        return Variant::Null();
    int size = 0;
    const TFieldType type = FieldTypeFromOid(PQftype(r, column), PQfmod(r, column), size);
    return ParsePgText(PQgetvalue(r, 0, column), PQgetlength(r, 0, column), type);
}

void TCommandBatch::OpenQuery(int index, TQuery &query)
{
    if (index < 0 || index >= Count())
        throw EDatabaseError(QStringLiteral("List index out of bounds (%1)").arg(index));
    Item &item = *items_[size_t(index)];
    if (!item.done)
        throw EDatabaseError(
            QStringLiteral("A instrução %1 do lote não foi executada.").arg(index));
    auto answer = std::make_shared<TPgResult>(std::move(item.answer));
    query.Close();
    query.SetNextResult([answer] { return std::move(*answer); });
    query.Open();
}

namespace {

// What went wrong first in a round trip, raised once the answers were all read.
struct Refusal
{
    TPgResult serverError;
    QString message; // a no-rows refusal
    bool lost = false;
    bool Any() const { return serverError || !message.isEmpty() || lost; }
};

} // namespace

void TCommandBatch::Execute()
{
    Run(true);
}

void TCommandBatch::Read()
{
    Run(false);
}

void TCommandBatch::Run(bool ownTransaction)
{
    failed_ = -1;
    size_t first = 0;
    while (first < items_.size() && items_[first]->done)
        ++first;
    if (first == items_.size())
        return;
    database_.EnsureConnected();
    std::optional<TTransactionScope> transaction;
    if (ownTransaction)
        transaction.emplace(database_);
    for (size_t begin = first; begin < items_.size(); begin += kStatementsPerTrip)
        RunTrip(begin, std::min(items_.size(), begin + size_t(kStatementsPerTrip)));
    if (transaction)
        transaction->Commit();
}

void TCommandBatch::RunTrip(size_t begin, size_t end)
{
    PGconn *conn = database_.conn_;
    if (!PQenterPipelineMode(conn))
        database_.RaiseError(nullptr);

    // What was sent, in order: a statement being prepared (its name) or a statement run.
    struct Sent
    {
        size_t item;
        QByteArray prepareName; // non-empty: the answer to a prepare
        QByteArray key;         // the statement's key when prepared (or being prepared)
        bool begin = false;     // the transaction's BEGIN, sent ahead of the first statement
    };
    std::vector<Sent> sent;
    sent.reserve((end - begin) * 2 + 1);
    QHash<QByteArray, QByteArray> preparing; // prepared in this trip, not yet confirmed
    bool sendFailed = false;
    if (database_.beginPending_) {
        // The transaction was begun and nothing sent yet: its BEGIN goes in this round trip.
        database_.beginPending_ = false;
        TraceStatement(database_, "BEGIN", TPgParams());
        sendFailed = !PQsendQueryParams(conn, "BEGIN", 0, nullptr, nullptr, nullptr, nullptr, 0);
        sent.push_back({begin, QByteArray(), QByteArray(), true});
    }
    // The statement before, when prepared: the rows of one update object share one text, so
    // its name is found once, not looked up again (with its key made anew) for every row.
    const Item *previous = nullptr;
    QVarLengthArray<Oid, 8> previousTypes;
    QByteArray previousKey;
    QByteArray previousName;
    // The same text as the statement before (the same shared bytes, or equal ones) and types.
    auto sameAsPrevious = [&](const Item &item, const TPgParams &p) {
        if (p.Count() != previousTypes.size() ||
            !std::equal(p.Types(), p.Types() + p.Count(), previousTypes.constData()))
            return false;
        return (item.text.constData() == previous->text.constData() &&
                item.text.size() == previous->text.size()) ||
               item.text == previous->text;
    };
    TPgParams bound;              // a deferred statement's values, bound as it is sent
    std::exception_ptr bindError; // a deferred statement's bind raised: nothing more is sent
    size_t bindFailedAt = 0;
    // The server starts on the statements while the rest are being bound.
    constexpr size_t kFlushEvery = 64;
    for (size_t i = begin; i < end && !sendFailed; ++i) {
        Item &item = *items_[i];
        if (item.bind) {
            bound.Clear();
            try {
                item.bind(bound);
            } catch (...) {
                bindError = std::current_exception();
                bindFailedAt = i;
                break;
            }
        }
        const TPgParams &p = item.bind ? bound : item.params;
        QByteArray key;
        QByteArray name;
        if (previous && !previousName.isEmpty() && sameAsPrevious(item, p)) {
            key = previousKey;
            name = previousName;
        } else {
            key = item.text;
            key.append('\0');
            key.append(reinterpret_cast<const char *>(p.Types()),
                       qsizetype(p.Count() * sizeof(Oid)));
            name = database_.prepared_.value(key);
            if (name.isEmpty())
                name = preparing.value(key);
        }
        if (name.isEmpty() && database_.prepared_.size() + preparing.size() < 200) {
            name = "orv_stmt_" + QByteArray::number(++database_.preparedSerial_);
            if (!PQsendPrepare(conn, name.constData(), item.text.constData(), p.Count(),
                               p.Types())) {
                sendFailed = true;
                break;
            }
            preparing.insert(key, name);
            sent.push_back({i, name, key});
        }
        TraceStatement(database_, item.text, p);
        const int ok = name.isEmpty()
                           ? PQsendQueryParams(conn, item.text.constData(), p.Count(), p.Types(),
                                               p.Values(), p.Lengths(), p.Formats(), 0)
                           : PQsendQueryPrepared(conn, name.constData(), p.Count(), p.Values(),
                                                 p.Lengths(), p.Formats(), 0);
        if (!ok) {
            sendFailed = true;
            break;
        }
        sent.push_back({i, QByteArray(), name.isEmpty() ? QByteArray() : key});
        previous = &item;
        previousTypes.clear();
        previousTypes.append(p.Types(), p.Count());
        previousKey = key;
        previousName = name;
        if ((i - begin) % kFlushEvery == kFlushEvery - 1 && PQflush(conn) != 0) {
            sendFailed = true;
            break;
        }
    }
    if (sendFailed || !PQpipelineSync(conn)) {
        // The connection broke while sending: nothing of the batch stands.
        const QString message = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
        PQexitPipelineMode(conn);
        failed_ = int(begin);
        throw EDBEngineError(message, QStringLiteral("08006"), true);
    }
    ++database_.roundTrips_;

    Refusal refusal;
    int refusedAt = -1;
    for (const Sent &s : sent) {
        TPgResult r(PQgetResult(conn));
        if (!r) {
            refusal.lost = true;
            break;
        }
        const ExecStatusType status = PQresultStatus(r.get());
        // Each answer ends with a null result before the next one.
        while (PGresult *extra = PQgetResult(conn))
            PQclear(extra);
        if (status == PGRES_PIPELINE_ABORTED)
            continue;
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (s.begin) {
            if (!ok) {
                refusal.serverError = std::move(r);
                refusedAt = int(s.item);
            }
            continue;
        }
        if (!s.prepareName.isEmpty()) {
            if (ok)
                database_.prepared_.insert(s.key, s.prepareName);
            else if (!refusal.Any()) {
                refusal.serverError = std::move(r);
                refusedAt = int(s.item);
            }
            continue;
        }
        Item &item = *items_[s.item];
        if (!ok) {
            // A prepared statement that must be prepared again is forgotten; the batch fails.
            if (!s.key.isEmpty() && PreparadoInvalido(r.get()))
                database_.prepared_.remove(s.key);
            if (!refusal.Any()) {
                refusal.serverError = std::move(r);
                refusedAt = int(s.item);
            }
            continue;
        }
        item.rows = QByteArray(PQcmdTuples(r.get())).toInt();
        if (status == PGRES_TUPLES_OK)
            item.answer = std::move(r);
        if (refusal.Any())
            continue;
        item.done = true;
        if (!item.noRowsError.isEmpty() && item.rows == 0) {
            refusal.message = item.noRowsError;
            refusedAt = int(s.item);
            item.done = false;
        }
    }
    if (!refusal.lost) {
        // The answer to the sync closes the trip.
        TPgResult sync(PQgetResult(conn));
        if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC)
            refusal.lost = refusal.lost || PQstatus(conn) != CONNECTION_OK;
    }
    PQexitPipelineMode(conn);
    if (bindError && !refusal.Any()) {
        // The statements sent before the one that could not be bound ran: fail the
        // transaction so that they cannot be committed (our own is rolled back by Execute).
        failed_ = int(bindFailedAt);
        for (size_t i = bindFailedAt; i < items_.size(); ++i)
            items_[i]->done = false;
        const bool ran = std::any_of(sent.begin(), sent.end(), [](const Sent &s) {
            return !s.begin && s.prepareName.isEmpty();
        });
        if (ran && database_.InTransaction()) {
            TPgResult poison(
                PQexec(conn, "do $$ begin raise exception 'lote de comandos recusado'; end $$"));
            ++database_.roundTrips_;
        }
        std::rethrow_exception(bindError);
    }
    if (!refusal.Any())
        return;

    failed_ = refusedAt >= 0 ? refusedAt : int(begin);
    for (size_t i = size_t(failed_); i < items_.size(); ++i)
        items_[i]->done = false;
    if (refusal.serverError)
        database_.RaiseError(refusal.serverError.get());
    if (refusal.lost || PQstatus(conn) != CONNECTION_OK)
        database_.RaiseError(nullptr);
    // A statement touched no row. Statements sent after it did run: fail the caller's
    // transaction so that they cannot be committed (our own is rolled back by Execute).
    if (size_t(failed_) + 1 < end && database_.InTransaction()) {
        TPgResult poison(PQexec(conn, "do $$ begin raise exception 'lote de comandos recusado'; "
                                      "end $$"));
        ++database_.roundTrips_;
    }
    throw EDatabaseError(refusal.message);
}
