#pragma once

// A selection built with bound values (TSQLParametrizado) read bare (`InstrucaoNua` gives its
// bare form), every cell read (for programs linking the products' bench library, which reads
// the cells).

#include "../common/ComandoNuaBench.h"
#include "../common/InstrucaoNua.h"
#include "../common/PipelineNua.h"
#include "GeradorProdutos.h"

// Runs the statement bare: its rows in `linhas`, the characters of every cell read.
inline size_t LeNua(PGconn *conn, const TInstrucaoNua &instrucao, int &linhas)
{
    PGresult *r = ExecutaComandoNua(conn, instrucao.first, instrucao.second);
    linhas = PQntuples(r);
    const size_t lidas = LeTodasCelulas(r);
    PQclear(r);
    return lidas;
}
