#pragma once

#include "platform/db/DBTypes.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TSQLStrings.h"

#include <QObject>

class TDataSet;
class TDatabase;
struct TRecordData;

// The statements that write a cached query's changes: InsertSQL, ModifySQL and DeleteSQL.
// In them ":col" is the row's current value of field col and ":OLD_col" the value the row had
// when it was read (Null for an inserted row); a deleted row gives its last values to both.
// The texts may be read and replaced at any time (a screen rebuilds them before each post);
// ApplyUpdates uses the texts in force when it runs, for every pending row.
//
// A statement that touches no row raises "Update failed" (the row was changed or removed by
// someone else), unless CheckRowsAffected is switched off.
class TUpdateSQL : public QObject
{
    Q_OBJECT
public:
    explicit TUpdateSQL(QObject *parent = nullptr);

    TSQLStrings &InsertSQL() { return sql_[ukInsert]; }
    TSQLStrings &ModifySQL() { return sql_[ukModify]; }
    TSQLStrings &DeleteSQL() { return sql_[ukDelete]; }
    TSQLStrings &SQL(TUpdateKind kind) { return sql_[kind]; }
    bool CheckRowsAffected() const { return checkRowsAffected_; }
    void SetCheckRowsAffected(bool value) { checkRowsAffected_ = value; }
    // The query that uses this object (set by TQuery::SetUpdateObject).
    TDataSet *DataSet() const { return dataSet_; }

    // Runs the statement of `kind` for one row of `dataSet` on `database`.
    void ApplyRecord(TUpdateKind kind, TDataSet &dataSet, const TRecordData &record,
                     TDatabase &database);

private:
    friend class TQuery;
    TSQLStrings sql_[3];
    TParsedSql parsed_[3];
    QString parsedText_[3];
    bool checkRowsAffected_ = true;
    TDataSet *dataSet_ = nullptr;
};
