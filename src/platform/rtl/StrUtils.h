#pragma once

#include <QByteArray>
#include <QString>

// Replaces the accented letters of Portuguese by plain ones ("ÁÉÍÓÚÂÊÔÃÕÇÀáéíóúâêôãõçàÜü"
// -> "AEIOUAEOAOCAaeiouaeoaocaUu"); other characters are kept.
QString RemoveAcentos(const QString &s);

// Windows-1252 text, the encoding of every file and device stream exchanged with other
// systems. Characters with no code in the table become '?'.
QByteArray ToWindows1252(const QString &s);
QString FromWindows1252(const QByteArray &bytes);
// True when every character of s has a Windows-1252 code.
bool IsWindows1252(const QString &s);
