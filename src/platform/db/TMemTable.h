#pragma once

#include "platform/db/TDataSet.h"

// A dataset with fields declared in code (AddField) and no SQL: Open gives an empty table
// that code fills with Append/Insert and edits freely. Nothing is cached for a database.
class TMemTable : public TDataSet
{
    Q_OBJECT
public:
    explicit TMemTable(QObject *parent = nullptr);

protected:
    void InternalOpen() override;
    bool TracksUpdates() const override { return false; }
};
