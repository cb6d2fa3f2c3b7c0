#pragma once

#include "platform/db/SqlParams.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TParams.h"
#include "platform/db/TSQLStrings.h"
#include "platform/db/TUpdateSQL.h"

#include <QPointer>

#include <functional>
#include <memory>

// A SELECT (or any statement, through ExecSQL) run on a TDatabase; the rows are read whole
// into the client-side store when it opens.
//
// Parameters (":0", ":name", see ParseSqlParams) are sent as real libpq parameters, never
// pasted into the text. Changing the SQL closes the query and rebuilds Params(), keeping the
// values of the names that remain.
//
// Fields: persistent fields declared with AddField/AddCalcField are matched by name to the
// result's columns (a declared data field the result lacks raises "Field 'x' not found"; a
// declared kind the column cannot fill raises "Type mismatch for field …"); columns without
// a declaration get fields of their own. When the declarations cover every column, the
// fields follow the declared order; otherwise they follow the columns, with the calculated
// fields after them. A repeated column name gets "_1", "_2" … appended.
//
// Editing needs CachedUpdates on; any column can then be edited in the cache, computed ones
// too. ApplyUpdates writes the pending rows through UpdateObject(): deletions first, then
// changed and inserted rows in their order. It runs inside the caller's transaction; without
// one, it opens and ends its own, so a failure never leaves part of the rows written. On
// failure the cache stays as it was and the error propagates; CommitUpdates clears it after
// the transaction commits.
class TQuery;

// A query's statement with its parameters bound as Open would send them, run on another
// connection, possibly on another thread (a selection that must not hold the program's
// connection): Run returns its rows unread, and the query opens on them (SetNextResult).
class TBoundStatement
{
public:
    TBoundStatement();
    ~TBoundStatement();
    TBoundStatement(const TBoundStatement &);
    TBoundStatement &operator=(const TBoundStatement &);

    QByteArray Text() const { return text_; }
    // Runs the statement on `database`; raises as TQuery::Open does (a statement that returns
    // no rows included).
    TPgResult Run(TDatabase &database) const;

private:
    friend class TQuery;
    QByteArray text_;
    std::shared_ptr<const TPgParams> params_;
};

class TQuery : public TDataSet
{
    Q_OBJECT
public:
    explicit TQuery(QObject *parent = nullptr);
    explicit TQuery(TDatabase *database, QObject *parent = nullptr);
    ~TQuery() override;

    TDatabase *Database() const { return database_; }
    void SetDatabase(TDatabase *database);

    TSQLStrings &SQL() { return sql_; }
    const TSQLStrings &SQL() const { return sql_; }

    TParams &Params();
    TParam &ParamByName(const QString &name) { return Params().ParamByName(name); }
    int ParamCount() { return Params().Count(); }

    void ExecSQL();
    int RowsAffected() const { return rowsAffected_; }

    // The statement and its parameters' current values, to run elsewhere.
    TBoundStatement BoundStatement();
    // The next Open takes its rows from `result` instead of running the statement: what
    // BoundStatement() gave, run elsewhere. The function may raise instead (the failure of that
    // run), and Open then fails with it. Used by one Open only, failed or not.
    void SetNextResult(std::function<TPgResult()> result);

    TUpdateSQL *UpdateObject() const { return updateObject_; }
    void SetUpdateObject(TUpdateSQL *updateObject);

    bool CanModify() const override { return CachedUpdates(); }
    void ApplyUpdates() override;
    // Adds the pending rows to the caller's batch as ApplyUpdates sends them (a pending edit is
    // posted first), so that several datasets are written in one round trip; the caller runs
    // the batch inside its transaction and then calls CommitUpdates.
    void AddUpdatesTo(TCommandBatch &batch);

protected:
    void InternalOpen() override;

private:
    // The checks ApplyUpdates and AddUpdatesTo share (cached mode, an open edit posted, an update
    // object to write with), then add(kind, row) for every pending change, deletions first.
    void ForEachPendingUpdate(const std::function<void(TUpdateKind, const TRecordData &)> &add);
    void EnsureParsed();
    TDatabase &CheckDatabase() const;

    QPointer<TDatabase> database_;
    TSQLStrings sql_;
    TParams params_;
    TParsedSql parsed_;
    bool parsedValid_ = false;
    int rowsAffected_ = -1;
    QPointer<TUpdateSQL> updateObject_;
    std::function<TPgResult()> nextResult_;
};
