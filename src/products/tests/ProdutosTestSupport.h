/*
 * Connects and seeds once per suite, then brings the tables back to a known state before each
 * test, so tests may commit freely. Leftovers of one test are removed by the next one's set-up,
 * not by its own tear-down.
 */
#pragma once

// Shared set-up of the products database tests: dbvux() connected to this process's database,
// the session and the database session in company 1 (party 1 with its emp and conf rows), the
// column pairs registered as at start-up, and small row builders.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "products/RegistroProdutos.h"
#include "testsupport/TestDatabase.h"

#include <gtest/gtest.h>

class ProdutosTest : public ::testing::Test
{
protected:
    static constexpr int Empresa = 1;

    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        RegistrarParesColunasProdutos();
        Sessao.CodigoEmpresa = Empresa;
        // The false makes the setting last for the whole connection; with true it would end with
        // the transaction.
        ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
        // Several suites can share one process and database, so the seed rows go in only when
        // company 1 is absent; otherwise the second suite would hit duplicate keys.
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = 1"))) {
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (1, 'EMPRESA UM'), "
                                      "(50, 'FORNECEDOR'), (51, 'OUTRO FORNECEDOR')"));
            ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (1)"));
            ExecutaSQL(QStringLiteral("insert into conf (confempparcod) values (1)"));
        }
    }

    void SetUp() override
    {
        // A transaction left open must go first, or the deletes below would run inside it and be
        // lost with its rollback.
        if (dbvux().InTransaction())
            dbvux().Rollback();
        // Dependent rows go before the ones they refer to, such as nfi before nf and products
        // last. Books below 100 are kept, and the cost flags return to 'N'.
        for (const char *sql :
             {"delete from preco", "delete from lp where lpcod >= 100", "delete from nfi",
              "delete from nf", "delete from fpe", "delete from est", "delete from lote",
              "delete from uve_base", "delete from pro",
              "update conf set confusafretecustoentr = 'N', confusaipicustoentr = 'N', "
              "confusastcustoentr = 'N', confusaoutrasdespcustoentr = 'N', "
              "confusaoutrasdespforncustoentr = 'N' where confempparcod = 1"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    static QString Texto(const QString &sql, const Variant &params = Variant())
    {
        return RetornaValorSQL(sql, params).AsString();
    }
};
