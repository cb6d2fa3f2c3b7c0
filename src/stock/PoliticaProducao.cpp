/*
 * Multiplies batches by the quantity per batch for one raw material, and keeps a ledger of those
 * two factors. Registrar holds one entry for each pair of product and raw material, so DoItem can
 * stop at the first match, while Total must add over the products that share a raw material.
 */
#include "stock/PoliticaProducao.h"

TPoliticaProducao::TPoliticaProducao(double qtdeProdutoAcabado, double qtdeOrdem,
                                     double qtdeMateriaPrima)
    : qtdeProdutoAcabado_(qtdeProdutoAcabado <= 0 ? 1 : qtdeProdutoAcabado)
    , qtdeOrdem_(qtdeOrdem)
    , qtdeMateriaPrima_(qtdeMateriaPrima)
{
}

double TPoliticaProducao::QuantidadeMateriaPrima() const
{
    return qtdeMateriaPrima_ * qtdeOrdem_;
}

void ConsumoMateriaPrima::Registrar(int produto, int materiaPrima, double qtdeItem,
                                    double qtdeMateriaPrima)
{
    // Registering (5, 9, 2, 3) and then (5, 9, 4, 3) leaves one entry worth 12, not two worth 18.
    for (TEntrada &e : entradas_)
        if (e.Produto == produto && e.MateriaPrima == materiaPrima) {
            e.QtdeItem = qtdeItem;
            e.QtdeMateriaPrima = qtdeMateriaPrima;
            return;
        }
    entradas_.insert(entradas_.begin(), {produto, materiaPrima, qtdeItem, qtdeMateriaPrima});
}

// The entries stay in the ledger with both factors at 0, adding nothing to Total until Registrar
// fills them again.
void ConsumoMateriaPrima::ZerarItem(int produto)
{
    for (TEntrada &e : entradas_)
        if (e.Produto == produto) {
            e.QtdeItem = 0;
            e.QtdeMateriaPrima = 0;
        }
}

double ConsumoMateriaPrima::DoItem(int produto, int materiaPrima) const
{
    for (const TEntrada &e : entradas_)
        if (e.Produto == produto && e.MateriaPrima == materiaPrima)
            return e.QtdeItem * e.QtdeMateriaPrima;
    return 0;
}

double ConsumoMateriaPrima::Total(int materiaPrima) const
{
    double total = 0;
    for (const TEntrada &e : entradas_)
        if (e.MateriaPrima == materiaPrima)
            total += e.QtdeItem * e.QtdeMateriaPrima;
    return total;
}
