#pragma once

#include "platform/db/DBTypes.h"
#include "platform/rtl/Variant.h"

#include <libpq-fe.h>

// The field kind of a result column from its type OID and modifier; size receives the
// length of varchar(n)/char(n) and the scale of numeric(p,s).
TFieldType FieldTypeFromOid(Oid type, int typmod, int &size);

// A value in PostgreSQL's text output (ISO dates) read as the given kind. Time zones of
// timestamptz/timetz values are dropped: the wall-clock time the server printed is kept.
Variant ParsePgText(const char *text, int length, TFieldType type);

// Whether a column of kind `column` can fill a declared field of kind `field`.
bool FieldTypeAccepts(TFieldType field, TFieldType column);
