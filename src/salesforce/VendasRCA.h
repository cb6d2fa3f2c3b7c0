#pragma once

// The move of invoiced sales from one sales representative to another, apart from its screen:
// which sales a period lists, and the save of one moved sale.

#include <QDate>

#include <functional>

class TSQLParametrizado;

// The filter: the company's sales orders entered in the period (days whole), of one
// representative or, with 0, of every representative.
struct TFiltroVendasRCA
{
    int Empresa = 0;
    int RCA = 0;
    QDate Inicio;
    QDate Fim;
};

// The selection of the sales grid, every value bound: sales orders (operation types VV, VE,
// VI) with an invoice that is not cancelled, by invoice date and number.
void MontaSQLSelecaoVendasRCA(const TFiltroVendasRCA &filtro, TSQLParametrizado &sql);

// One sale moved: its order and invoice, the representative it had when read and the new one.
struct TVendaRCA
{
    int Empresa = 0;
    int Pedido = 0; // pvcod
    int Nota = 0;   // nfcod
    int RCAAnterior = 0;
    int RCANovo = 0;
};

// Moves the sale in one transaction (TEscopoTransacao owned by `dono`), in the program's lock
// order: the order, its lines, its invoice, its items. An invoice cancelled (or gone) meanwhile
// is refused with "A nota fiscal desta venda foi cancelada." and nothing changes. Then the order's
// representative is written (by `aplicaPedido`, the screen's update object; without one, by a
// statement that requires the order to still have RCAAnterior), the invoice's with the user and
// the server time, and the lines' commission copies by the new representative's rules
// (f_aplicar_regras_comissao on that order and invoice). Any refusal rolls everything back and is
// raised.
void MoveVendaRCA(const TVendaRCA &venda, int usuario,
                  const std::function<void()> &aplicaPedido = {}, const void *dono = nullptr);

// The refusal of a sale whose invoice was cancelled before the move.
QString MensagemNotaCancelada();
