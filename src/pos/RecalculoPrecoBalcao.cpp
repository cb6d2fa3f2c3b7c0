/*
 * Reprices single items and sums items into an order's values, working only on its arguments.
 * Items must be repriced before they are totalled, since the totals read their stored VlTotal.
 */
#include "pos/RecalculoPrecoBalcao.h"

#include "platform/rtl/MathUtils.h"

std::optional<TPrecoItemBalcao> RecalculaItemBalcao(const TPrecoItemBalcao &antes,
                                                    double novaTabela, double indiceST,
                                                    double indiceIPI)
{
    if (antes.VlTab == 0)
        return std::nullopt;
    // A sale at 9 on a table price of 10 gives 0.1, so a new table price of 20 sells at 18.
    const double desconto = (antes.VlTab - antes.VlVen) / antes.VlTab;
    TPrecoItemBalcao depois = antes;
    depois.VlTab = SimpleRoundTo(novaTabela, -4);
    depois.VlVen = SimpleRoundTo(depois.VlTab * (1 - desconto), -4);
    // Kept unrounded, so that ST and IPI do not start from a total already rounded to cents.
    const double valor = depois.Qtde * depois.VlVen;
    depois.VlTotal = SimpleRoundTo(valor, -2);
    depois.VlST = RoundTo(valor * indiceST, -2);
    depois.VlIPI = RoundTo(valor * indiceIPI, -2);
    return depois;
}

TTotaisPedidoBalcao TotaisPedidoBalcao(const std::vector<TPrecoItemBalcao> &itens, double frete)
{
    double tabela = 0, total = 0, atendido = 0;
    for (const TPrecoItemBalcao &i : itens) {
        tabela += i.Qtde * i.VlTab;
        total += i.VlTotal;
        atendido += i.QtdeAte * i.VlVen;
    }
    TTotaisPedidoBalcao t;
    t.VlDesc = SimpleRoundTo(tabela - total, -2);
    t.VlTotal = SimpleRoundTo(total + frete, -2);
    t.VlTotalAte = SimpleRoundTo(frete + atendido, -2);
    t.VlTotalAteCar = t.VlTotalAte;
    return t;
}
