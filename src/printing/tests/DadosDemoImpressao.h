#pragma once

// The database of the print tests: the program's connection on the test database, the demo
// company loaded once per process, then the suite's own rows in one transaction unless the
// marker statement already finds them (a program's suites share them).

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"

#include <QString>

#include <span>

inline constexpr int EmpresaDemo = 1; // the demo company

inline void PreparaDemoImpressao(const char *marcador, std::span<const char *const> dados)
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    TestDatabase::CarregaDemo();
    if (ExisteRegistroSQL(QString::fromLatin1(marcador)))
        return;
    TEscopoTransacao transacao;
    for (const char *sql : dados)
        ExecutaSQL(QString::fromLatin1(sql));
    transacao.Confirmar();
}
