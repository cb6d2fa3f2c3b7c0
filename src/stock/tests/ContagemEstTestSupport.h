#pragma once

// The stock count screens' fixture: two products of a main supplier (10 and 11, ten units each),
// product 11 kept by lot with one lot of ten units, and helpers that type into the screens'
// lists as a user does (the row posted, a refusal leaves it unchanged).
#include "TelasEstoqueTestSupport.h"

#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"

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

    // Types `valor` (Null: empties it) into a field of the list's row of the product; true when
    // the row was stored.
    static bool DigitaContagem(TQuery *q, const char *chave, int codigo, const char *campo,
                               const Variant &valor)
    {
        EXPECT_TRUE(q->Locate(QString::fromLatin1(chave), Variant(codigo)));
        q->Edit();
        q->FieldByName(QString::fromLatin1(campo)).SetValue(valor);
        try {
            q->Post();
        } catch (const EAbort &) {
            q->Cancel();
            return false;
        }
        return true;
    }
};

} // namespace estoque_teste
