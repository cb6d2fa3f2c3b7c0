#pragma once

#include <QString>

// The totals of a sales order from its lines, as the order screen computes them: the order total
// is the lines' quantities × sold unit values (pvivlven), rounded to cents, plus the freight;
// the attended totals (pvvltotalate, pvvltotalatecar) the attended quantities × the same values,
// rounded to cents. Every line counts. One statement, written below the order side so that
// every writer of an order's lines outside the order screen (the discount approval, the open
// orders' repricing) shares it.

// The statement: ":0" the company, ":1" the order.
QString SQLAtualizaTotaisPedidoVenda();

// Runs it on the shared connection, inside whatever transaction is open.
void AtualizaTotaisPedidoVenda(int empresa, int pedido);
