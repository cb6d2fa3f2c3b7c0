#pragma once

// Shared set-up of the core data tests: dbvux() connected to this process's test database and
// bound to TControleTransacao, a second connection to see what others see, and small tables.
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/PgLink.h"
#include "platform/db/TDatabase.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

class DadosTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        for (const char *sql :
             {"create table if not exists tstmestre (mestrecod integer primary key, "
              "mestredes varchar(40))",
              "create table if not exists tstdetalhe (detcod integer primary key, "
              "detmestrecod integer, detdes varchar(40))",
              "create table if not exists tstunico (valor integer unique deferrable initially "
              "deferred)"})
            outro().Execute(QString::fromLatin1(sql));
    }

    void SetUp() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        TControleTransacao::DefinirBanco(&dbvux());
        for (const char *tabela : {"tstmestre", "tstdetalhe", "tstunico"})
            outro().Execute(QStringLiteral("delete from ") + QLatin1String(tabela));
    }

    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

public:
    // A second connection: what other workstations see.
    static TDatabase &outro() { return TestDatabase::OutraEstacao(); }

    static int Conta(const QString &tabela)
    {
        TPgParams nenhum;
        TPgResult r = outro().Exec(("select count(*) from " + tabela).toUtf8(), nenhum);
        return QByteArray(PQgetvalue(r.get(), 0, 0)).toInt();
    }
};
