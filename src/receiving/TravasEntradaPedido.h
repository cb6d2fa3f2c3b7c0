#pragma once

#include <QString>

#include <vector>

// The locks an entry against a purchase order takes when it is written, in the program's lock
// order, inside the caller's transaction: the order's row first (its status read again under
// the lock), then the adjustment's number (the layout's sequence row, held until the
// transaction ends, so a failed save draws nothing), then the company's stock rows of the
// entry's and the order's products in one statement, in product order. Nothing is written
// here; a refusal raises with the text the user sees.
namespace entrada {

// The order's row locked; refused with "Este pedido de compra não está mais em aberto." when
// it is no longer open ("AA").
void TravaPedidoAberto(int pedido);

// The order's products, ascending.
std::vector<int> ProdutosPedido(int pedido);

struct TNumeroSerie
{
    QString Numero, Serie;
};

struct TTravasEntradaPedido
{
    int Empresa = 0;
    int Pedido = 0;            // 0: the entry marks no order
    std::vector<int> Produtos; // the items' products, repeats allowed
    int OperacaoAjuste = 0;    // an adjustment's operation, whose number is drawn; 0: none
};

// Every lock of the entry's save. A product of the entry or the order without a stock row in
// the company refuses with the stock functions' text. Returns the adjustment's number and
// series (empty without OperacaoAjuste).
TNumeroSerie TravaEntradaPedido(const TTravasEntradaPedido &t);

// The order an entry was posted against, marked inside the save's transaction once its row is
// locked: every line's received quantity (a line not received: 0) and today, then the order
// "FT" with the user, the number of lines and the value received (sum of received quantity ×
// the package's price), and the stock on order of its products recomputed
// ("f_tratar_estoquecompra", whose stock rows the save holds).
struct TRecebidoPedido
{
    int Produto = 0, Embalagem = 0; // no packaging: 0
    double Quantidade = 0;
};
void MarcaPedidoRecebido(int empresa, int pedido, int usuario,
                         const std::vector<TRecebidoPedido> &recebidos);

// An entry's deletion gives its order back: "AA", both counters 0, the lines' received
// quantities 0, and the stock on order counting it again.
void EstornaPedidoRecebido(int empresa, int pedido, int usuario);

} // namespace entrada
