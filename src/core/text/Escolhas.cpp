/*
 * Picks one of two ready values. Both arguments are evaluated before the call, so the condition
 * cannot protect an expression that fails, such as a division by zero.
 */
#include "core/text/Escolhas.h"

int EscolheInteiro(bool condicao, int seVerdade, int seFalso)
{
    return condicao ? seVerdade : seFalso;
}

bool EscolheBooleano(bool condicao, bool seVerdade, bool seFalso)
{
    return condicao ? seVerdade : seFalso;
}

double EscolheReal(bool condicao, double seVerdade, double seFalso)
{
    return condicao ? seVerdade : seFalso;
}

QDate EscolheReal(bool condicao, const QDate &seVerdade, const QDate &seFalso)
{
    return condicao ? seVerdade : seFalso;
}

QDateTime EscolheReal(bool condicao, const QDateTime &seVerdade, const QDateTime &seFalso)
{
    return condicao ? seVerdade : seFalso;
}
