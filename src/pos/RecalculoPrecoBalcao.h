#pragma once

#include <optional>
#include <vector>

// The repricing of a counter order's items when the cashier gives it another payment plan, on
// values: GUI-free, so the screen and its tests ask the same rule.

// An item's quantities and prices.
struct TPrecoItemBalcao
{
    double Qtde = 0;    // pviqtde
    double QtdeAte = 0; // pviqtdeate
    double VlTab = 0;   // pvivltab
    double VlVen = 0;   // pvivlven
    double VlTotal = 0; // pvivltotal
    double VlST = 0;    // pvivlst
    double VlIPI = 0;   // pvivlipi
};

// The item at the new table price: the sale price keeps the discount fraction it had under the
// old table price ((old table − old sale) / old table), the total is quantity × sale price, ST
// and IPI are quantity × sale price × their index, rounded to cents with halves to even. Prices
// are kept to four decimals and the total to cents, as their columns keep them. An item whose
// old table price is 0 has no fraction to keep: nullopt, it keeps its prices.
std::optional<TPrecoItemBalcao> RecalculaItemBalcao(const TPrecoItemBalcao &antes,
                                                    double novaTabela, double indiceST,
                                                    double indiceIPI);

// The order's values from its items and freight: the discount is the table value
// (Σ quantity × table price) less the items' total; the total is the items' total plus the
// freight; both attended totals are the freight plus Σ attended quantity × sale price.
struct TTotaisPedidoBalcao
{
    double VlDesc = 0;
    double VlTotal = 0;
    double VlTotalAte = 0;
    double VlTotalAteCar = 0;
};
TTotaisPedidoBalcao TotaisPedidoBalcao(const std::vector<TPrecoItemBalcao> &itens, double frete);
