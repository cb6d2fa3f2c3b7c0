#pragma once

#include "sales/ReservaEstoque.h"

#include <QString>
#include <QStringList>

#include <vector>

// Pieces of the counter/wholesale order's save that the approval screen's save shares, without
// screen or database: the served quantities of the lines and the report of the cut lines.

// A line as the served quantities see it; QtdeAtendida is the result.
struct TItemAtendimentoPV
{
    int Produto = 0;
    int Embalagem = 0;
    double Qtde = 0;
    double Multiplicador = 0;
    double VlVenda = 0;    // pvivvate
    double Disponivel = 0; // the free stock in packages (QtdeDisponivelItem), read by the caller
    double QtdeAtendida = 0;
};

struct TAtendimentoPedidoPV
{
    int ItensAtendidos = 0;
    double TotalAtendido = 0;
};

// The served quantity of every line: when the order holds stock (PedidoReservaEstoque), with the
// stock lock the least of the ordered quantity and what is available to this order
// (CalculaDisponivelItemPV over the free stock, a negative one as 0), without it the whole
// quantity; an order that holds nothing under a "C" operation serves everything; any other (a
// budget) serves nothing. A line counts as served when its available quantity (with the lock)
// or its quantity is above 0.
TAtendimentoPedidoPV CalculaAtendimentoItensPV(std::vector<TItemAtendimentoPV> &itens,
                                               const QString &statusOperacao,
                                               const QString &statusPedido, bool travaSemEstoque,
                                               const ListaReservaPV &reserva,
                                               const ListaAtendimentoPV &atendimento);

// A line of the cut report.
struct TLinhaCortePV
{
    int Produto = 0;
    QString Descricao;
    double Qtde = 0;
    double QtdeAtendida = 0;
};

struct TRelatorioCortesPV
{
    QStringList Linhas;
    bool Mostra = false; // false: the memo hidden and "Pedido gravado com sucesso." shown
};

// The report of a saved order: nothing for a budget; for an order, "Pedido Recusado." when
// nothing was served, then every line whose served quantity rounded to a whole number differs
// from the ordered one (the heading block first when the report is still empty), and the
// served value when it is below the order's total (only then is the report shown).
TRelatorioCortesPV RelatorioCortesPV(bool orcamento, const std::vector<TLinhaCortePV> &linhas,
                                     double total, double totalAtendido);
