#pragma once

// The rows of a grid screen's query as the grid shows them.
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QStringList>

#include <functional>

// Each row's fields' display texts joined by "|", in the query's order; rows `aceita` refuses
// left out. None when the query is closed.
inline QStringList LinhasDaConsulta(TQuery *q, const QStringList &campos,
                                    const std::function<bool(TQuery &)> &aceita = {})
{
    QStringList r;
    if (!q->Active())
        return r;
    for (q->First(); !q->Eof(); q->Next()) {
        if (aceita && !aceita(*q))
            continue;
        QStringList l;
        for (const QString &c : campos)
            l << q->FieldByName(c).DisplayText();
        r << l.join(QLatin1Char('|'));
    }
    return r;
}
