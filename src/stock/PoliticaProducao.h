#pragma once

#include <vector>

// The raw-material quantity an item of a production order needs: the quantity per batch times
// the batches ordered. The yield of a batch plays no part here (it turns batches into finished
// units only at the production entry); a yield of 0 or less is taken as 1.
class TPoliticaProducao
{
public:
    TPoliticaProducao(double qtdeProdutoAcabado, double qtdeOrdem, double qtdeMateriaPrima);

    double QuantidadeMateriaPrima() const;
    double QtdeProdutoAcabado() const { return qtdeProdutoAcabado_; }

private:
    double qtdeProdutoAcabado_;
    double qtdeOrdem_;
    double qtdeMateriaPrima_;
};

// What the items written during one edit of an order consume of each raw material: one entry
// per (finished product, raw material) with the item's batches and the quantity per batch.
class ConsumoMateriaPrima
{
public:
    // Updates the pair's entry or adds it.
    void Registrar(int produto, int materiaPrima, double qtdeItem, double qtdeMateriaPrima);
    // Both numbers of every entry of the product set to 0.
    void ZerarItem(int produto);
    // The pair's batches × quantity per batch; 0 when absent.
    double DoItem(int produto, int materiaPrima) const;
    // The raw material's consumption over every entry.
    double Total(int materiaPrima) const;
    void Limpar() { entradas_.clear(); }

    // The raw material's availability for the product's item: the stock available, plus the
    // item's own earlier consumption, minus what every item written consumes.
    double Disponivel(double estdisp, int produto, int materiaPrima) const
    {
        return estdisp + DoItem(produto, materiaPrima) - Total(materiaPrima);
    }

private:
    struct TEntrada
    {
        int Produto;
        int MateriaPrima;
        double QtdeItem;
        double QtdeMateriaPrima;
    };
    std::vector<TEntrada> entradas_;
};
