#pragma once

// libpq for the data layer and its tests: TDatabase::Exec's parameters and results.
#include "platform/db/TDatabase.h"

#include <QVarLengthArray>

#include <libpq-fe.h>

// Parameter values converted for libpq: text (binary for bytes), NULL as a null pointer.
// The values' bytes live in the object itself (a few hundred bytes inline, more on the heap):
// binding a row of a batch allocates nothing for the usual handful of short values.
class TPgParams
{
public:
    // Raises EDatabaseError "No value for parameter 'x'" for an unassigned value and for an
    // array value.
    void Add(const QString &name, const Variant &value, TFieldType typeHint = ftUnknown);
    void AddAll(const TParams &params);
    // A value already written as the text the server reads, its type left to the server;
    // a text holding a NUL is refused as Add refuses it.
    void AddText(const char *text, qsizetype length);
    void AddNull();
    // Forgets every value (the buffers are kept for the next statement's).
    void Clear();
    int Count() const { return int(types_.size()); }
    const Oid *Types() const { return types_.constData(); }
    // Pointers into this object, valid until it is changed or moved.
    const char *const *Values() const;
    const int *Lengths() const { return lengths_.constData(); }
    const int *Formats() const { return formats_.constData(); }

private:
    void Push(const char *data, qsizetype length, Oid type, int format, bool null);

    // Each value's bytes followed by a NUL (libpq reads a text value up to it), one after
    // another; offsets_ says where each starts (-1 for NULL).
    QVarLengthArray<char, 96> bytes_;
    QVarLengthArray<qsizetype, 8> offsets_;
    QVarLengthArray<int, 8> lengths_;
    QVarLengthArray<int, 8> formats_;
    QVarLengthArray<Oid, 8> types_;
    mutable QVarLengthArray<const char *, 8> values_;
};
