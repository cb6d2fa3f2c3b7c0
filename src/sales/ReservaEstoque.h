#pragma once

#include "products/EstoqueDisponivel.h"

#include <QString>

#include <map>
#include <set>
#include <utility>

class TCommandBatch;
class TDataSource;

// Stock availability and the reservation of the orders that are edited on the counter/wholesale
// and approval screens. The reserved quantity of a product in a company is est.estqtderes, in
// base units; an order holds it while its status reserves and its fiscal operation is not "C".

// SQL fragments embedded by the stock listings, exactly as they read.
QString ExprQtdeDisponivel(); // free quantity in base units
QString ExprQtdeDisponivelSemPendente();
QString ExprStatusReservaEstoque(); // " ('AA','FN','MT','MP','AB') "

// The order status holds stock: "AA", "AB", "MP", "MT" or "FN".
bool StatusReservaEstoque(const QString &statusPedido);
// The order holds stock: its status reserves and its operation's status is not "C".
bool PedidoReservaEstoque(const QString &statusOperacao, const QString &statusPedido);

// Packages of the product's packaging free for sale in the current company (f_qtdedisp); 0 when
// the product has no stock row or packaging.
double QtdeDisponivelItem(const QString &statusOperacao, const QString &tipoOperacao, int produto,
                          int embalagem);

// The three lists an order screen keeps while an order is edited: one node per product and
// packaging subsegment; registering a pair that exists replaces it.
using ChaveItemPV = std::pair<int, int>; // product, packaging subsegment

struct NoQuantidadePV
{
    int Produto = 0;
    int Embalagem = 0;
    double Quantidade = 0; // base units
};

struct NoItemPV
{
    int Produto = 0;
    int Embalagem = 0;
    double Quantidade = 0;    // pviqtde when editing began
    double ValorUnitario = 0; // pvivv then
};

// Reserved quantities captured when editing began.
struct ListaReservaPV
{
    std::map<ChaveItemPV, NoQuantidadePV> Nos;
};

// Served quantities while editing.
struct ListaAtendimentoPV
{
    std::map<ChaveItemPV, NoQuantidadePV> Nos;
};

// The items when editing began.
struct ListaItensPV
{
    std::map<ChaveItemPV, NoItemPV> Nos;
};

void RegistraReservaItem(ListaReservaPV &lista, int produto, int embalagem, double quantidade,
                         double multiplicador);
double RetornaReservaItem(const ListaReservaPV &lista, int produto, int embalagem);
double RetornaAtendimentoItem(const ListaAtendimentoPV &lista, int produto, int embalagem);
double SomaReservaProduto(const ListaReservaPV &lista, int produto);
double SomaAtendimentoProduto(const ListaAtendimentoPV &lista, int produto);
// The node of the pair; null when none.
NoQuantidadePV *LocalizaReservaItem(ListaReservaPV &lista, int produto, int embalagem);
NoQuantidadePV *LocalizaAtendimentoItem(ListaAtendimentoPV &lista, int produto, int embalagem);
NoItemPV *LocalizaItemPV(ListaItensPV &lista, int produto, int embalagem);
void RegistraItemPV(ListaItensPV &lista, int produto, int embalagem, double quantidade,
                    double valorUnitario);
void LiberaListaReservaPV(ListaReservaPV &lista);
void LiberaListaAtendimentoPV(ListaAtendimentoPV &lista);
void LiberaListaItensPV(ListaItensPV &lista);

// Rebuilds the reserved list from the item source (pviprocod, pviuvessegcod, pviqtdeate ×
// pviuvemult) when the order (pvsta of the order source) reserves under the operation status;
// empty otherwise. The sources' cursors are left where they were.
void CapturaReservaPV(ListaReservaPV &lista, TDataSource &pedido, TDataSource &itens,
                      const QString &statusOperacao);
// Rebuilds the snapshot from the item source (pviprocod, pviuvessegcod, pviqtde, pvivv).
void CapturaItensPV(ListaItensPV &lista, TDataSource &itens);

// Rebuilds the served list of a saved order of the current company: each item served up to
// what the stock (plus the order's own reservation, less its other packagings) allows.
void CalculaAtendimentoPV(const ListaReservaPV &reserva, ListaAtendimentoPV &atendimento,
                          int pedido, const QString &statusOperacao, const QString &tipoOperacao);

// Packages of the packaging available to this order while it is edited: `disponivel` (the free
// stock figure) plus the order's own earlier reservation of the product when the order reserves,
// less what its other packagings of the product already take.
double CalculaDisponivelItemPV(const QString &statusOperacao, const QString &statusPedido,
                               const ListaReservaPV &reserva, const ListaAtendimentoPV &atendimento,
                               int produto, int embalagem, double multiplicador, double disponivel);

// The pair's served node := min(ordered, available) × multiplier.
void AcumulaAtendimentoItem(ListaAtendimentoPV &atendimento, int produto, int embalagem,
                            double multiplicador, double pedido, double disponivel);
// The pair's served node := 0 (nothing when it has none).
void ZeraAtendimentoItem(ListaAtendimentoPV &atendimento, int produto, int embalagem);

// Brings est.estqtderes in step after an edited order was posted: releases what the order held
// when its operation became "C" or its status stopped reserving; otherwise, when the new status
// reserves, moves each item's reservation to pviqtdeate × pviuvemult; and releases what was held
// for items no longer in the order. Relative updates, after the reservation locks of every
// product touched (TravaEstoqueProdutos), inside the caller's transaction or one of its own.
// Order source: pvempparcod, pvsta; item source: pvipvempparcod, pviprocod, pviuvessegcod,
// pviuvemult, pviqtdeate.
void AtualizaReservaEstoquePV(const ListaReservaPV &reserva, TDataSource &pedido,
                              TDataSource &itens, const QString &statusOperacaoAntes,
                              const QString &statusOperacaoAtual, const QString &statusPedidoAntes);

// Logs in pvix every snapshot item no longer in the item source (old quantity and value, user,
// server date and time), for the order of the order source (pvempparcod, pvcod).
void GravaItensExcluidosPV(const ListaItensPV &lista, TDataSource &pedido, TDataSource &itens);
// The same for a save that writes in one batch: every snapshot item whose pair is not in
// `presentes` logged in pvix for the order, by `usuario`, at the server's now().
void AdicionaItensExcluidosPV(TCommandBatch &lote, const ListaItensPV &lista,
                              const std::set<ChaveItemPV> &presentes, int empresa, int pedido,
                              int usuario);

// Converts the items served on a loading of the orders selected by `condicaoJuncao` (an SQL
// condition written by the invoicing code, never typed by a user) to their packaging's
// conversion packaging (uve_conv_ssegcod), keeping the totals; the line's earlier packaging,
// quantities and values go to its pvi_orig_ columns. Each line is updated by its own key.
void ConverteEmbalagemItensPV(const QString &condicaoJuncao);

// The kept reservation moved by one order's own lines. est.estqtderes holds, per product, what
// the orders hold as the recount f_tratar_reserva counts it; a writer of an order's lines or
// status that does not recount keeps it in step by the difference of that order's share:
//     AdicionaGuardaReservaPedido(lote, empresa, pedido); // after the order and lines locks
//     ... the writes of the order's header and lines ...
//     AdicionaAjusteReservaPedido(lote, empresa, pedido);
// all in one transaction (one batch costs one round trip). The guard keeps what the order's
// lines hold now, by product, for the rest of the transaction (and returns it: the value read at
// its index is the JSON array [[product, quantity], ...] of the products holding something);
// the adjustment locks, in product order, the stock rows whose share changed and moves each by
// what the lines hold then less what the guard kept. Both read only the order's own lines, by
// its key: the cost never depends on the other orders of those products.
int AdicionaGuardaReservaPedido(TCommandBatch &lote, int empresa, int pedido);
// A caller already holding the stock rows of every product the order's lines held or hold now
// passes travaEstoque false: the adjustment then takes no lock of its own.
void AdicionaAjusteReservaPedido(TCommandBatch &lote, int empresa, int pedido,
                                 bool travaEstoque = true);
