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

// The date ("yyyy-mm-dd", " BC" at the end of the text counts) as a Julian day and the time
// ("hh:mm[:ss[.fff…]]", beyond the millisecond dropped; "24:00:00" the day's last millisecond)
// as milliseconds of the day, read from PostgreSQL's text output at p, which moves past them;
// false when invalid.
bool ParsePgDate(const char *&p, const char *end, qint64 &julianDay);
bool ParsePgTime(const char *&p, const char *end, qint64 &ms);

// Whether a column of kind `column` can fill a declared field of kind `field`.
bool FieldTypeAccepts(TFieldType field, TFieldType column);

// Writes a floating-point value into `buffer` (room for 32 characters) as the shortest text that
// reads back as the same value, exactly as QByteArray::number(value, 'g',
// QLocale::FloatingPointShortest) writes it ("0" for either zero, "nan", "inf", a large integer
// as its shortest digits followed by zeros), without allocating; returns its length.
int WritePgDouble(double value, char *buffer);
