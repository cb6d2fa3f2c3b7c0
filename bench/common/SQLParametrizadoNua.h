#pragma once

// A selection built with bound values (TSQLParametrizado) as bare libpq takes it: $n
// placeholders, the values as text in the order the names first appear (dates in ISO form);
// and such a statement read bare, every cell read (for programs linking the products' bench
// library, which reads the cells).

#include "../common/ComandoNuaBench.h"
#include "../common/PipelineNua.h"
#include "GeradorProdutos.h"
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

// Runs the statement bare: its rows in `linhas`, the characters of every cell read.
inline size_t LeNua(PGconn *conn, const TInstrucaoNua &instrucao, int &linhas)
{
    PGresult *r = ExecutaComandoNua(conn, instrucao.first, instrucao.second);
    linhas = PQntuples(r);
    const size_t lidas = LeTodasCelulas(r);
    PQclear(r);
    return lidas;
}
