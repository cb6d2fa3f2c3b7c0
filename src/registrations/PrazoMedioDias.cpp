/*
 * Averages a semicolon-separated list of day counts, summing in 64 bits and dropping the fraction:
 * "30;45" gives 37.
 */
#include "registrations/PrazoMedioDias.h"

#include "platform/rtl/SysUtils.h"

#include <QStringList>

int CalculaPrazoMedioDias(const QString &prazos)
{
    if (prazos.isEmpty())
        return 0;
    const QStringList termos = prazos.split(QLatin1Char(';'));
    qint64 soma = 0;
    for (const QString &termo : termos)
        soma += StrToInt(termo);
    return static_cast<int>(soma / termos.size());
}
