#pragma once

#include "platform/db/DBTypes.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TSQLStrings.h"

#include <QHash>
#include <QObject>

#include <memory>
#include <vector>

class TCommandBatch;
class TDataSet;
class TDatabase;
class TPgParams;
struct TRecordData;
struct TUpdateStatementShape;

// A statement ready to bind: its text with $n parameters and, for each parameter, the field
// (its index in the dataset's field list) and whether it is the value as read (":OLD_field").
struct TUpdateStatement
{
    struct Param
    {
        int index = -1;
        bool old = false;
    };
    TParsedSql parsed;
    std::vector<Param> params;
    // The field list the indexes were found in.
    const TDataSet *dataSet = nullptr;
    quint64 fieldList = 0;
};

// The statements that write a cached query's changes: InsertSQL, ModifySQL and DeleteSQL.
// In them ":col" is the row's current value of field col and ":OLD_col" the value the row had
// when it was read (Null for an inserted row); a deleted row gives its last values to both.
// The texts may be read and replaced at any time (a screen rebuilds them before each post);
// ApplyUpdates uses the texts in force when it runs, for every pending row.
//
// Another station's work is never overwritten unseen ("where changed"): a modify writes, of
// its "column = :field" assignments, only those whose field this row changed (assignments of
// other expressions stay), and it and a delete also require each column this row changed to
// still hold the value the row had when read (timestamps compared to the millisecond they are
// read with). A modify or delete that then touches no row raises RecordChangedMessage(): the
// row was changed or removed by someone else. An insert that touches no row raises "Update
// failed". CheckRowsAffected off lets statements touch no row.
class TUpdateSQL : public QObject
{
    Q_OBJECT
public:
    explicit TUpdateSQL(QObject *parent = nullptr);
    ~TUpdateSQL() override;

    TSQLStrings &InsertSQL() { return sql_[ukInsert]; }
    TSQLStrings &ModifySQL() { return sql_[ukModify]; }
    TSQLStrings &DeleteSQL() { return sql_[ukDelete]; }
    TSQLStrings &SQL(TUpdateKind kind) { return sql_[kind]; }
    bool CheckRowsAffected() const { return checkRowsAffected_; }
    void SetCheckRowsAffected(bool value) { checkRowsAffected_ = value; }
    // The query that uses this object (set by TQuery::SetUpdateObject).
    TDataSet *DataSet() const { return dataSet_; }

    // "Registro alterado por outro usuário. …": a modify or delete touched no row.
    static QString RecordChangedMessage();

    // Runs the statement of `kind` for one row of `dataSet` on `database`.
    void ApplyRecord(TUpdateKind kind, TDataSet &dataSet, const TRecordData &record,
                     TDatabase &database);
    // Adds it to a batch instead (ApplyUpdates sends every pending row in one batch).
    void AddRecord(TUpdateKind kind, TDataSet &dataSet, const TRecordData &record,
                   TCommandBatch &batch);

private:
    friend class TQuery;
    // The statement for the row, its parameters' fields found in `dataSet` (once for as long
    // as the dataset keeps its field list: an apply finds them once, not per row).
    std::shared_ptr<const TUpdateStatement> Statement(TUpdateKind kind, TDataSet &dataSet,
                                                      const TRecordData &record);
    static void Bind(const TUpdateStatement &statement, const TRecordData &record,
                     TPgParams &params);
    QString NoRowsMessage(TUpdateKind kind) const;

    TSQLStrings sql_[3];
    QString parsedText_[3];
    std::unique_ptr<TUpdateStatementShape> shape_[3];
    // per set of changed fields; shared so that a row bound later keeps its statement
    QHash<QString, std::shared_ptr<TUpdateStatement>> variants_[3];
    bool checkRowsAffected_ = true;
    TDataSet *dataSet_ = nullptr;
};
