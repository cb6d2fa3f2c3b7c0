#pragma once

// The price rules' tests on the sales fixture: each test inside a transaction rolled back at its
// end, the fixture's rows written at its start, the session in company 1.
#include "VendasTestSupport.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "testsupport/FixtureVendas.h"

#include <gtest/gtest.h>

class PrecoTabelaCanalTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoVendas(); }

    void SetUp() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        dbvux().StartTransaction();
        TFixtureVendas(dbvux()).Monta();
        Sessao.CodigoEmpresa = TFixtureVendas::Empresa;
    }

    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    static void Executa(const QString &sql) { ExecutaSQL(sql); }

    static bool TemColuna(const QString &tabela, const QString &coluna)
    {
        return ExisteRegistroSQL(QStringLiteral("select 1 from information_schema.columns where "
                                                "table_name = :0 and column_name = :1"),
                                 VarArrayOf({Variant(tabela), Variant(coluna)}));
    }
};

// The start of an insert of promotions (code, description, status, dates, kind, value kind,
// value, plan).
inline const QString InsercaoPromocao =
    QStringLiteral("insert into promocao (promcod, promdes, promsta, promdtini, promdtfim, "
                   "promtipo, promtipovalor, promvalor, promplpgcod) values ");
