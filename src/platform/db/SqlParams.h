#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A statement whose parameters were found and replaced by libpq's own placeholders.
//
// Parameters are written ":name" (":0", ":1", ":docempparcod", ":OLD_procod"): a colon
// followed by letters, digits or '_'. Colons inside string literals ('hh24:mi:ss', E'..',
// $$..$$), quoted identifiers, comments and the cast operator "::" are left alone.
// Every distinct name becomes one placeholder $n, numbered by its first occurrence, so a name
// written twice takes the same value in both places. Names compare case-insensitively.
struct TParsedSql
{
    QByteArray Text;   // UTF-8 text for libpq, with $1 … $n
    QStringList Names; // the distinct names, in order of first occurrence ($1 is Names[0])
};

TParsedSql ParseSqlParams(const QString &sql);

// Index just past the string literal, quoted identifier, comment or dollar-quoted text that
// starts at position i of sql, or i when none starts there.
qsizetype SkipSqlLiteral(const QString &sql, qsizetype i);
