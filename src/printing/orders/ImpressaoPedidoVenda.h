#pragma once

#include <QString>

// The sales order as 135-column text for dot-matrix printers, the print manager's
// "PEDIDO_VENDA": one order of the current company with its header, items and totals, on a
// printer port or in the desktop's "Pedido.txt" (then opened). The two layouts differ only in
// the item columns: layout 2 adds the product reference ("Ref.").

// The print manager's text routine: the key "lay0002" (exact) prints layout 2, any other key
// layout 1. `condicoes` are the print manager's validated conditions over P_PVCOD.
void ImprimePedidoVenda(const QString &layout, const QString &condicoes);
// The printer choice (cancelled: nothing), then the order the conditions select.
void ImprimePedidoVendaLayout1(const QString &condicoes);
void ImprimePedidoVendaLayout2(const QString &condicoes);

// The order to `destino` (a printer, or "<Arquivo>" for "Pedido.txt"), with no printer choice.
// Only the first order the conditions select is printed. False (after "Não existe nada a ser
// impresso.") when none does; then nothing is written.
bool ImprimePedidoVendaEm(const QString &destino, const QString &condicoes, bool comReferencia);

// The order statement: the conditions with P_PVCOD as pvcod, the company as :0.
QString SqlPedidoVenda(const QString &condicoes);
// Its items: order :0, company :1, in line order.
QString SqlItensPedidoVenda();
