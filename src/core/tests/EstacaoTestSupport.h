#pragma once

// In a workstation child of a concurrency test (testsupport/EstacoesConcorrentes.h): the
// program's shared connection opened on the parent's database under the stations' application
// name, with the transaction control on it.

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "testsupport/EstacoesConcorrentes.h"

namespace estacoes_teste {

inline void ConectaEstacao(const QByteArray &banco)
{
    dbvux().SetConnectionString("dbname=" + banco + " application_name=orvalek_estacao");
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
}

} // namespace estacoes_teste
