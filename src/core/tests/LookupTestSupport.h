/*
 * Prepares the database and the shared lookup state for tests of lookup fields. The suite step
 * connects, hands the database to the transaction control and fills the register once; the step
 * before each test resets only the global flags and the current code. A test that changes tstlk
 * therefore affects the later tests of its suite.
 */
#pragma once

// Lookup tests: dbvux() on this process's test database with a small register of our own,
// tstlk (code, name, trade name, blocked flag), and an empty one, tstlkvazio.
#include "FormsTestSupport.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/listings/EstadoLookup.h"
#include "core/listings/SQLListagem.h"
#include "platform/db/TDatabase.h"
#include "testsupport/TestDatabase.h"

inline void PrintTo(const QString &texto, std::ostream *saida)
{
    *saida << '"' << texto.toStdString() << '"';
}

class LookupTest : public FormsTest
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        ExecutaSQL(QStringLiteral(
            "create table if not exists tstlk (cod integer primary key, des varchar(40), "
            "fan varchar(40), bloq varchar(1))"));
        ExecutaSQL(QStringLiteral("create table if not exists tstlkvazio (cod integer primary "
                                  "key, des varchar(40))"));
        // The table may remain from an earlier run, and without this delete the keys 1, 7, 12 and
        // 120 would collide.
        ExecutaSQL(QStringLiteral("delete from tstlk"));
        ExecutaSQL(QStringLiteral(
            "insert into tstlk values (1, 'ALFA', 'Loja A', 'N'), (7, 'SETE', 'Loja 7', 'N'), "
            "(12, 'DOZE', 'Loja 12', 'S'), (120, 'CENTO E VINTE', 'Loja 120', 'N')"));
    }

    void SetUp() override
    {
        FormsTest::SetUp();
        LookupConcluido = true;
        ListagemAberta = false;
        CodigoLookupAtual.clear();
    }
    void TearDown() override
    {
        // Cleared here as well, so a listing flag left set by a test is gone before the base
        // fixture cleans up.
        ListagemAberta = false;
        FormsTest::TearDown();
    }
};
