#pragma once

#include "platform/rtl/Variant.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TDatabase;
class TPgParams;
class TQuery;

// Bound statements sent to the server together (libpq pipeline mode) and answered in order:
// one round trip for up to kStatementsPerTrip statements, instead of one per statement.
//
//     TCommandBatch batch(database);
//     batch.Add(QStringLiteral("update est set estqtde = estqtde - :0 where estprocod = :1"),
//               VarArrayOf({Variant(2), Variant(10)}), QStringLiteral("Produto sem estoque."));
//     batch.Add(QStringLiteral("insert into pvi ... values (:0, :1)"), VarArrayOf({...}));
//     batch.Execute();
//
// Execute runs inside the caller's transaction, or in one of its own (committed at the end)
// when none is open. The first refusal stops the batch with its error: a server error
// (EDBEngineError, as TDatabase::Execute raises it) or a statement added with a no-rows
// message that touched no row (EDatabaseError with that message). Statements sent after the
// refused one never stand: in a transaction of its own everything is rolled back; in the
// caller's, the server has already failed the transaction on an error, and after a no-rows
// refusal followed by other statements the batch fails it too, so that the caller cannot
// commit them (a refusal of the last statement leaves the transaction as running the
// statements one by one would). FailedIndex tells which statement was refused.
class TCommandBatch
{
public:
    static constexpr int kStatementsPerTrip = 1000;

    explicit TCommandBatch(TDatabase &database);
    ~TCommandBatch();
    TCommandBatch(const TCommandBatch &) = delete;
    TCommandBatch &operator=(const TCommandBatch &) = delete;

    // Adds a statement with ":0"/":name" parameters filled as TParams::SetValues does (the
    // values are bound now). With noRowsError, touching no row is a refusal with that message.
    // Returns the statement's index.
    int Add(const QString &sql, const Variant &values = Variant(),
            const QString &noRowsError = QString());
    // The data layer's form: text already numbered ($1 …) and its bound values.
    int Add(const QByteArray &text, TPgParams params, const QString &noRowsError = QString());
    // A statement whose values are bound only when the batch sends it (ApplyUpdates binds each
    // row as the pipeline takes it): `bind` adds the values of `text` to the (empty) parameters
    // it is given, and runs again if the statement is sent again. A bind that raises stops the
    // batch as a refusal of that statement would, and its exception reaches the caller.
    using TBinder = std::function<void(TPgParams &params)>;
    int AddDeferred(const QByteArray &text, TBinder bind, const QString &noRowsError = QString());

    int Count() const { return int(items_.size()); }
    void Clear();

    // Sends every statement not yet run and reads the answers; raises the first refusal.
    void Execute();
    // The same for reads: the statements go in one round trip without a transaction of the
    // batch's own (in the caller's when one is open); answers are kept for Value.
    void Read();

    // After Execute: rows each statement affected (-1 for one not run), and the index of the
    // refused statement (-1 when none).
    int RowsAffected(int index) const;
    int FailedIndex() const { return failed_; }
    // After Execute or Read: a column of the first row a statement returned; Null when it returned
    // no row or did not run.
    Variant Value(int index, int column = 0) const;
    // After Read: `query` (closed) opens on every row statement `index` returned, which move to
    // it (its own statement is not sent), so that several queries open in one round trip.
    void OpenQuery(int index, TQuery &query);

private:
    struct Item;
    void Run(bool ownTransaction);
    void RunTrip(size_t begin, size_t end);

    TDatabase &database_;
    std::vector<std::unique_ptr<Item>> items_;
    int failed_ = -1;
};
