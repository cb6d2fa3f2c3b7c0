#pragma once

#include <QString>

#include <vector>

class TCommandBatch;
class TDatabase;

// The row locks of a writer of orders, in the program's one lock order: the orders (pv, code
// order), their lines (pvi), the clients (cli), the sellers (rca), the stock rows (est, product
// order) — each kind for all its rows before the next, so two writers never wait on each other
// in a circle. Every writer of orders (the desk save, the alteration, the discard, the deletion,
// the discount opinion) takes its locks through it, before it reads what it decides on and
// before any write; the reservation recompute (f_tratar_reserva) then finds the stock rows
// already held. The clients and stock rows of the orders are read from the rows just locked.
struct TTravasPedido
{
    int Empresa = 0;                   // the orders' and the stock rows' company
    std::vector<int> Pedidos;          // pvcod
    bool Linhas = false;               // every line of those orders
    bool ClientesDosPedidos = false;   // the orders' clients
    std::vector<int> Clientes;         // other clients
    std::vector<int> ClientesARearmar; // locked only while their automatic block is not "S"
    std::vector<int> Vendedores;       // rca
    bool ProdutosDosPedidos = false;   // the stock rows of the orders' products
    std::vector<int> Produtos;         // other stock rows

    // The statements, in the lock order, added to the caller's batch (which sends them inside
    // its transaction). Kinds without rows add nothing.
    void Adiciona(TCommandBatch &lote) const;
    // The same in two parts, for a writer that writes its orders' rows between them: every kind
    // before the stock rows, then the stock rows (the rows the most workstations wait on, so held
    // only for the writes that need them). Still one order: nothing else is locked after them.
    void AdicionaAntesDoEstoque(TCommandBatch &lote) const;
    void AdicionaEstoque(TCommandBatch &lote) const;
    // Sends them in one round trip; a transaction must be open on `banco`.
    void Trava(TDatabase &banco) const;
};
