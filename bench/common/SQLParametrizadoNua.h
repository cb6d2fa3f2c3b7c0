#pragma once

// A selection built with bound values (TSQLParametrizado) as bare libpq takes it: $n
// placeholders, the values as text in the order the names first appear (dates in ISO form).

#include "../common/PipelineNua.h"
#include "core/data/FiltrosConsulta.h"
#include "platform/db/SqlParams.h"

inline TInstrucaoNua NuaParametrizada(const TSQLParametrizado &sql)
{
    const TParsedSql parsed = ParseSqlParams(sql.Texto());
    TInstrucaoNua nua{parsed.Text, {}};
    for (const QString &nome : parsed.Names)
        for (const auto &[n, valor] : sql.Parametros)
            if (n.compare(nome, Qt::CaseInsensitive) == 0)
                nua.second << (valor.IsDateKind()
                                   ? valor.AsDateTime().toString(Qt::ISODate).toUtf8()
                                   : valor.AsString().toUtf8());
    return nua;
}
