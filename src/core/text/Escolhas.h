#pragma once

#include <QDate>
#include <QDateTime>

// One of two values by a condition, in one line: seVerdade when condicao holds, else seFalso.
int EscolheInteiro(bool condicao, int seVerdade, int seFalso);
bool EscolheBooleano(bool condicao, bool seVerdade, bool seFalso);
double EscolheReal(bool condicao, double seVerdade, double seFalso);
// The real choice also serves dates.
QDate EscolheReal(bool condicao, const QDate &seVerdade, const QDate &seFalso);
QDateTime EscolheReal(bool condicao, const QDateTime &seVerdade, const QDateTime &seFalso);
