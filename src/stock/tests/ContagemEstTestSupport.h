#pragma once

// The stock count screens' fixture: two products of a main supplier (10 and 11, ten units each),
// product 11 kept by lot with one lot of ten units, and helpers that type into the screens'
// lists through DigitaLinha.
#include "TelasEstoqueTestSupport.h"

#include "platform/db/TQuery.h"

namespace estoque_teste {

class ContagemEstTest : public TelasEstoqueTest
{
protected:
    static constexpr int FornecedorContagem = 7390;
    static constexpr int OutroContador = 7391;

    void SetUp() override
    {
        TelasEstoqueTest::SetUp();
        ProdutoMarca(10);
        ProdutoMarca(11);
        ExecutaSQL(QStringLiteral("insert into par (parcod, pardes) values (7390, 'FORNECEDOR'), "
                                  "(7391, 'OUTRO') on conflict do nothing"));
        ExecutaSQL(QStringLiteral("insert into fpe (fpeempparcod, fpeprocod, fpeforparcod, "
                                  "fpetipo) values (:0, 10, 7390, 'P'), (:0, 11, 7390, 'P')"),
                   Empresa);
        Lote(1, 11, QStringLiteral("L1"), QStringLiteral("2030-01-01"), 10);
        ExecutaSQL(QStringLiteral("update est set estusacontrolelote = 'S' where estprocod = 11"));
    }
};

} // namespace estoque_teste
