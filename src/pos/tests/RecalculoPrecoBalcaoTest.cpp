#include "pos/RecalculoPrecoBalcao.h"

#include <gtest/gtest.h>

namespace {

struct CasoRecalculo
{
    const char *nome;
    TPrecoItemBalcao antes;
    double tabela, indiceST, indiceIPI;
    double vlven, total, st, ipi;
};

// The discount fraction is kept through the new table price; ST and IPI are cut to cents with
// halves going to the even cent (0.125 -> 0.12, 0.375 -> 0.38), never always up.
TEST(RecalculoPrecoBalcao, ItemGuardaDescontoEArredondaImpostosAoPar)
{
    const CasoRecalculo casos[] = {
        {"dez por cento abaixo da tabela", {2, 2, 10, 9, 18, 0, 0}, 20, 0, 0, 18, 36, 0, 0},
        {"sem desconto", {3, 3, 5, 5, 15, 0, 0}, 7.5, 0, 0, 7.5, 22.5, 0, 0},
        {"meio centavo vai ao par", {1, 1, 1, 0.5, 0.5, 0, 0}, 1, 0.25, 0.75, 0.5, 0.5, 0.12, 0.38},
        {"preço com quatro casas", {3, 3, 3, 2, 6, 0, 0}, 4, 0, 0.1, 2.6667, 8, 0, 0.8},
    };
    for (const CasoRecalculo &c : casos) {
        SCOPED_TRACE(c.nome);
        const auto depois = RecalculaItemBalcao(c.antes, c.tabela, c.indiceST, c.indiceIPI);
        ASSERT_TRUE(depois.has_value());
        EXPECT_DOUBLE_EQ(depois->VlTab, c.tabela);
        EXPECT_DOUBLE_EQ(depois->VlVen, c.vlven);
        EXPECT_DOUBLE_EQ(depois->VlTotal, c.total);
        EXPECT_DOUBLE_EQ(depois->VlST, c.st);
        EXPECT_DOUBLE_EQ(depois->VlIPI, c.ipi);
        EXPECT_DOUBLE_EQ(depois->Qtde, c.antes.Qtde);
    }
}

// An item without a previous table price has no fraction to keep: it is left as it was.
TEST(RecalculoPrecoBalcao, TabelaZeroMantemOItem)
{
    EXPECT_FALSE(RecalculaItemBalcao({2, 2, 0, 3, 6, 0, 0}, 10, 0.1, 0.1).has_value());
}

// The order's values: discount = table value − items, total = items + freight, the attended
// totals = freight + attended quantity × sale price.
TEST(RecalculoPrecoBalcao, TotaisDoPedido)
{
    const TTotaisPedidoBalcao t =
        TotaisPedidoBalcao({{2, 1, 20, 18, 36, 0, 0}, {1, 1, 10, 10, 10, 0, 0}}, 5);
    EXPECT_DOUBLE_EQ(t.VlDesc, 4);
    EXPECT_DOUBLE_EQ(t.VlTotal, 51);
    EXPECT_DOUBLE_EQ(t.VlTotalAte, 33);
    EXPECT_DOUBLE_EQ(t.VlTotalAteCar, 33);
}

} // namespace
