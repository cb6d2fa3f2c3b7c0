#pragma once

// Shared set-up of the sales database tests: dbvux() connected to this process's database,
// companies 1 and 2, the column pairs registered as at start-up, and row builders for products,
// packagings, stock rows, orders and lines.
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"
#include "products/RegistroProdutos.h"
#include "sales/RegistroVendas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"

#include <gtest/gtest.h>

// dbvux() on this process's database, the transactions bound to it and the column pairs of the
// product and sales tables registered as at start-up.
inline void ConectaBancoVendas()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
}

// The first value of a statement's first row, as text and as a number.
using teste::Numero;
using teste::Texto;

class VendasTest : public ::testing::Test
{
protected:
    static constexpr int Empresa = 1;
    static constexpr int Empresa2 = 2;

    static void SetUpTestSuite()
    {
        ConectaBancoVendas();
        Sessao.CodigoEmpresa = Empresa;
        ExecutaSQL(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
        if (!ExisteRegistroSQL(QStringLiteral("select 1 from emp where empparcod = 1"))) {
            ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (1, 'EMPRESA UM'), "
                                      "(2, 'EMPRESA DOIS')"));
            ExecutaSQL(QStringLiteral("insert into emp (empparcod) values (1), (2)"));
        }
    }

    void SetUp() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
        for (const char *sql : {"delete from nfi", "delete from pvi", "delete from pv",
                                "delete from est", "delete from uve_base", "delete from pro"})
            ExecutaSQL(QString::fromLatin1(sql));
    }

    void TearDown() override
    {
        if (dbvux().InTransaction())
            dbvux().Rollback();
    }

    // A product with one packaging per multiplier (the first main); returns the packaging codes.
    static std::vector<int> Produto(int procod, std::initializer_list<double> multiplicadores)
    {
        ExecutaSQL(
            QStringLiteral("insert into pro (procod, prodes) values (:0, :1)"),
            VarArrayOf({Variant(procod), Variant(QStringLiteral("PRODUTO %1").arg(procod))}));
        std::vector<int> embalagens;
        bool principal = true;
        for (double mult : multiplicadores) {
            embalagens.push_back(
                RetornaValorSQL(QStringLiteral("insert into uve_base (uveprocod, uvetipo, uvedes, "
                                               "uvemult) values (:0, :1, 'EMB', :2) "
                                               "returning uvecod"),
                                VarArrayOf({Variant(procod),
                                            Variant(QString::fromLatin1(principal ? "P" : "A")),
                                            Variant(mult)}))
                    .AsInteger());
            principal = false;
        }
        return embalagens;
    }
};
