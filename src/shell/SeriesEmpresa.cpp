/*
 * Runs the database function f_criar_series_empresa for its effect and drops the value it returns.
 */
#include "shell/SeriesEmpresa.h"

#include "core/data/ConsultaSQL.h"
#include "platform/rtl/Variant.h"

void CriaSeriesEmpresa(qint64 empresa)
{
    RetornaValorSQL(QStringLiteral("select f_criar_series_empresa(:0)"), Variant(empresa));
}
