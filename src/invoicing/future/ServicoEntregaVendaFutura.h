#pragma once

#include <QString>

#include <vector>

// A delivery of a future sale as the clerk typed it: the sale, the delivery operation, the
// observation, and what leaves now of each item and lot of the sale.
struct TItemEntregaVendaFutura
{
    int Produto = 0;
    int Embalagem = 0;
    double Qtde = 0;
};

struct TLoteEntregaVendaFutura
{
    int Produto = 0;
    int Embalagem = 0;
    int Lote = 0;
    double Qtde = 0;
};

struct TEntregaVendaFutura
{
    int Venda = 0;    // nfcod of the future sale
    int Operacao = 0; // the delivery operation (type "SR")
    QString OperacaoDescricao;
    QString Observacao;
    QString Titulo = QStringLiteral("ENTREGA DE VENDA FUTURA [v21.01.04.01]");
    std::vector<TItemEntregaVendaFutura> Itens;
    std::vector<TLoteEntregaVendaFutura> Lotes;
};

struct TEntregaGravada
{
    int Nfcod = 0;
    int Numero = 0;
    QString Serie;
};

// Saving a delivery of a future sale, without the screen (the screen, tests and the benchmark
// drive it alike), on the shared connection.
//
// Grava checks the delivery (operation, quantities, the operation against the sale's, lot
// sums), then in one transaction and in the program's lock order: the sale's row locked and
// what remains to deliver of its items and lots read again under it (more is refused); number
// and series from the operation's sequence; the header, the items prorated from the sale items
// (return CSTs of IPI and PIS/COFINS, delivery CFOP), the NF-e row and the lots; the stock
// movements (the products' rows locked in product order) and the lots' movements; the stock
// held for the client lowered (a missing or empty row counted from 0, so a cancellation
// brings it back exactly); the products' blocked stock. A refusal or failure leaves nothing
// written and the number sequence as it was.
//
// Money columns of an item (freight and discount among them) are the sale item's scaled to the
// delivered quantity, to the cent with halves to even; the delivery that takes everything still
// left of an item receives the sale's values less those of the deliveries stored before, so the
// deliveries add up to the sale.
class TServicoEntregaVendaFutura
{
public:
    TEntregaGravada Grava(const TEntregaVendaFutura &entrega);

    static const QString Historico; // "LANCAMENTO DE VENDA FUTURA"
    static const QString Tipo;      // "ENTREGA FUTURA"
};
