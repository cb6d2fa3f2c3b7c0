#pragma once

// The sales fixture the order benchmarks start from, on the test database of this process.

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "platform/db/TDatabase.h"
#include "products/RegistroProdutos.h"
#include "sales/RegistroVendas.h"
#include "testsupport/FixtureVendas.h"
#include "testsupport/TestDatabase.h"

#include <QString>

// dbvux() connected and the shared connection's transactions on it, the column pairs of
// products and sales registered, the sales fixture (TFixtureVendas) built through `fixture`.
inline void MontaFixtureVendasBench(TFixtureVendas &fixture)
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
    RegistrarParesColunasProdutos();
    RegistrarParesColunasVendas();
    fixture.Monta();
}

// `quantos` products from the code `primeiro`, described `prefixo` and their code, price 10, an
// unbounded stock and one unit package of their own code.
inline void ProdutosUnitariosBench(TFixtureVendas &fixture, int primeiro, int quantos,
                                   const QString &prefixo)
{
    for (int k = 0; k < quantos; ++k) {
        TProdutoFixture p;
        p.Codigo = primeiro + k;
        p.Descricao = prefixo + QString::number(p.Codigo);
        p.Preco = 10;
        p.Estoque = 1e7;
        p.Embalagens = {{p.Codigo, QStringLiteral("UN"), 1, 0, QString(), true}};
        fixture.Produto(p);
    }
}
