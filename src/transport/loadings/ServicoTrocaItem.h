#pragma once

#include <QList>
#include <QString>

class TDatabase;

// A substitute of an order line of a mapped loading, as the item exchange screen collects it.
struct TSubstitutoTroca
{
    int Pedido = 0;
    int Produto = 0; // the substitute product and sale packaging
    int Embalagem = 0;
    int ProdutoSubstituido = 0; // the product and packaging of the line it replaces
    int EmbalagemSubstituida = 0;
    double Quantidade = 0; // whole packages
};

// The item exchange of a mapped loading, GUI-free, on any workstation's connection (`banco`;
// the shared one when null).
class TServicoTrocaItem
{
public:
    // Whole packages of the product in the sale packaging free in the company's stock (stock
    // less reserved, blocked, pending and divergent, over the packaging's multiplier); 0 when
    // negative or without a stock row.
    static int EstoqueDisponivel(int empresa, int produto, int embalagem,
                                 TDatabase *banco = nullptr);

    // The save, in one transaction in the lock order: the loading (still "MP"-mapped, not
    // invoiced, else TextoCarregamentoIndisponivel), its orders, then the stock rows of the
    // substitute products. Under those locks the units asked per product must still be free,
    // else TextoEstoqueInsuficiente + the product's description and nothing is written. Each
    // order with a substitute gets one "TROCADO" status row (its current status, the old rows
    // of that status closed) unless it has one; a substitute already a line of its order
    // increases the first such line (quantities and pviqtdest) by its key, otherwise a new
    // line copies the replaced line's prices and commissions with the substitute's product,
    // packaging, unit, multiplier and quantity (also in pviqtdest) and names the replaced
    // product and packaging; the touched products' reservation is recounted
    // (f_tratar_reserva) and the loaded value of the loading's orders summed again. Quantities
    // must be whole packages above 0 (TextoQuantidadeInteira).
    static void Gravar(int carregamento, int empresa, const QList<TSubstitutoTroca> &substitutos,
                       TDatabase *banco = nullptr);

    static const QString TextoEstoqueInsuficiente;
    static const QString TextoQuantidadeInteira;
    static const QString TextoCarregamentoIndisponivel;
};
