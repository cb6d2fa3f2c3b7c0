#pragma once

class TDatabase;

// The reversal of an order to a quotation ("ESTORNO DE PEDIDOS"), on any workstation's
// connection (the shared one when null), in one transaction: the order, its client and its
// products' stock rows are locked in the program's order (TTravasPedido); an order that is not
// there raises "Pedido não encontrado.", a billed one ("FT") "Pedido já foi Faturado." and
// nothing is written; otherwise its status history after the quotation is deleted (every row
// but "AP", "NC" and "FT"), it takes "AP" and what its lines held leaves the kept reservation
// of its products.
void EstornaPedidoVenda(int pedido, int empresa, TDatabase *banco = nullptr);
