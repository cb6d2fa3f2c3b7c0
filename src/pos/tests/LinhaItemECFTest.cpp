// The item line's shared rules (the order screens' table of cases) on the coupon sale screen.
#include "../../sales_queries/tests/LinhaItemPedidoCasos.h"

#include "pos/FormECF.h"

namespace linhaitem {

template <> struct LinhaItem<TFormECF> : LinhaPadrao<TFormECF>
{
    static TLinha Linha(TFormECF &t)
    {
        return {t.EditCodPro, t.EditEmb, t.EditValor, t.EditVunvend, t.EditDesconto, t.EditQtde};
    }
    // The lines' statement is set when the screen is shown.
    static void Prepara(TFormECF &t) { t.FormShow(&t); }
    static void Confere(TFormECF &t) { t.ValidaItem(); }
    static constexpr bool Levanta = false;
    static constexpr const char *ForaDaFaixa =
        "O valor de: Desconto (%) não pode ser maior que 100,00.";
    static std::vector<const char *> Dinheiro() { return {"pvivv", "pvivvate", "ValorTotal"}; }
};

INSTANTIATE_TYPED_TEST_SUITE_P(LinhaItemCupom, LinhaItemPedidoTest, ::testing::Types<TFormECF>);

} // namespace linhaitem
