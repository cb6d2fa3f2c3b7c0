#pragma once

// libpq for the data layer and its tests: TDatabase::Exec's parameters and results.
#include "platform/db/TDatabase.h"

#include <libpq-fe.h>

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
