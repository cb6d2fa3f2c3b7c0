#pragma once

// The program's shared connection on a benchmark's own database, as the login leaves it: dbvux
// opened, the transactions' database set and the session's company chosen.

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"

#include <QByteArray>

inline void AbreConexaoBench(const QByteArray &banco, int empresa = 1)
{
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(empresa);
}
