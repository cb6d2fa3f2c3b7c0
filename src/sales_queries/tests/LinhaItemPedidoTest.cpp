// The item line's shared rules (LinhaItemPedidoCasos.h) on five order screens: desk, counter,
// counter/wholesale, telesales approval and basket.
#include "sales/FormPV.h"
#include "sales/FormPVAprov.h"
#include "sales/FormPVBalcao.h"
#include "sales/FormPVvarejo.h"
#include "sales_queries/basket/FormPVCB.h"
#include "sales_queries/tests/LinhaItemPedidoCasos.h"

namespace linhaitem {

// The suite reads each trait as LinhaItem<Tela>::name, so a member declared here hides the one
// inherited from LinhaPadrao; nothing is virtual, and a misspelt optional name would leave the
// default in force without an error.
template <> struct LinhaItem<TFormPV> : LinhaPadrao<TFormPV>
{
    static void Confere(TFormPV &t) { t.ValidarItem(); }
    static constexpr bool AceitaAumento = false;
    // With AceitaAumento false, the suite expects this same text for -5 as for 100,01 and 150,
    // hence both limits in it.
    static constexpr const char *ForaDaFaixa =
        "O valor de: %Desc.Apl deve estar entre 0,00 e 100,00.";
    static constexpr const char *SemPreco = "Este produto está sem valor.";
    static std::vector<const char *> Dinheiro() { return {"pvivltab", "vlunit", "vldesc"}; }
};

template <> struct LinhaItem<TFormPVBalcao> : LinhaPadrao<TFormPVBalcao>
{
    static void Confere(TFormPVBalcao &t) { t.ValidaItem(); }
    // An increase is accepted here by the inherited default, so for -5 the suite only requires an
    // answer different from this text.
    static constexpr const char *ForaDaFaixa =
        "O valor de: %Desc.Apl não pode ser maior que 100,00.";
    static std::vector<const char *> Dinheiro()
    {
        return {"pvivltab", "pvivlven", "pvivltotal", "vlunit", "vldesc"};
    }
};

template <> struct LinhaItem<TFormPVvarejo> : LinhaPadrao<TFormPVvarejo>
{
    static TLinha Linha(TFormPVvarejo &t)
    {
        return {t.EditCodPro, t.EditEmb, t.EditValor, t.EditVunvend, t.EditDesconto, t.EditQtde};
    }
    // The lines' statement is set when the screen is shown.
    static void Prepara(TFormPVvarejo &t) { t.FormShow(&t); }
    static void Confere(TFormPVvarejo &t) { t.ValidaItem(); }
    // The refusal is shown, not raised: the suite's Confere arms an answer for the message form
    // before the check and compares the text after its first line break.
    static constexpr bool Levanta = false;
    static constexpr const char *ForaDaFaixa =
        "O valor de: Desconto (%) não pode ser maior que 100,00.";
    static std::vector<const char *> Dinheiro() { return {"pvivt"}; }
};

template <> struct LinhaItem<TFormPVAprov> : LinhaPadrao<TFormPVAprov>
{
    static TLinha Linha(TFormPVAprov &t)
    {
        return {t.EditProCod,     t.EditUveCod,   t.EditValor,
                t.EditValorVenda, t.EditDesconto, t.EditQtde};
    }
    static void Confere(TFormPVAprov &t) { t.ValidaItem(); }
    static constexpr bool Levanta = false;
    static constexpr const char *ForaDaFaixa =
        "O valor de: Desconto (%) não pode ser maior que 100,00.";
    static std::vector<const char *> Dinheiro()
    {
        return {"pvivv", "pvivvate", "ValorTotal", "VlTotalAte"};
    }
};

template <> struct LinhaItem<TFormPVCB> : LinhaPadrao<TFormPVCB>
{
    // The suite closes this query, fills its parameters 0 and 1 and opens it twice, so the
    // statement must keep both.
    static TQuery &Linhas(TFormPVCB &t) { return *t.QueryPVICB; }
    static void Confere(TFormPVCB &t) { t.ValidarItemCesta(); }
    static constexpr const char *ForaDaFaixa =
        "O valor de: %Desc.Aplicado não pode ser maior que 100,00.";
    static std::vector<const char *> Dinheiro()
    {
        return {"pvivltab", "vlunit", "pvivlven", "pvivltotal"};
    }
};

using TelasPedido =
    ::testing::Types<TFormPV, TFormPVBalcao, TFormPVvarejo, TFormPVAprov, TFormPVCB>;
// Five cases on five screens make 25 tests. A new screen needs its LinhaItem specialisation above
// this line and its type in TelasPedido.
INSTANTIATE_TYPED_TEST_SUITE_P(LinhaItemPedido, LinhaItemPedidoTest, TelasPedido);

} // namespace linhaitem
