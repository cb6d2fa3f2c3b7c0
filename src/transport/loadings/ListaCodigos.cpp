/*
 * Splits a comma list into integers, skipping empty parts: "6,,9" gives 6 and 9.
 */
#include "transport/loadings/ListaCodigos.h"

#include <QStringList>

QList<int> CodigosDeLista(const QString &texto)
{
    QList<int> codigos;
    for (const QString &c : texto.split(QLatin1Char(','), Qt::SkipEmptyParts))
        codigos << c.toInt();
    return codigos;
}
