#pragma once

// The invoice numbers a launch dialog lists, in its order (the cursor back on the first).
#include "invoicing/returns/FormLNF.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QList>

namespace faturamento_teste {

inline QList<int> NumerosListados(TFormLNF &d)
{
    QList<int> r;
    for (d.QueryNF->First(); !d.QueryNF->Eof(); d.QueryNF->Next())
        r << d.QueryNF->FieldByName(QStringLiteral("nfnum")).AsInteger();
    d.QueryNF->First();
    return r;
}

} // namespace faturamento_teste
