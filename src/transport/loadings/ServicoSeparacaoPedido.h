#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QString>

class TDatabase;

// What a status change of separation did: the orders moved and, in code order, the orders
// asked for that were no longer in the status it takes (or not of the company) and stayed as
// they were.
struct TResultadoSeparacao
{
    QList<int> Movidos;
    QList<int> Recusados;
};

// A line of an order in separation and its quantity to load, addressed by the line's key.
struct TQtdeCarregar
{
    int Sequencia = 0; // pviseq
    double Quantidade = 0;
};

// Separation by order, GUI-free, on any workstation's connection (`banco`; the shared one when
// null). Each change runs in one transaction (the caller's when one is open) and takes the
// orders' rows in code order, then their lines, as every writer of orders does.
class TServicoSeparacaoPedido
{
public:
    // Whether the company separates by order (conf.confmappv 'S').
    static bool SeparaPorPedido(int empresa);

    // The order list of the separation screen (:0 the company): the approved, unblocked orders
    // in "AA" scheduled up to today, or (`mapeados`) those in "MP" entered between :1 and :2
    // unless :3 (any date) is true; newest first. Columns check, pvdtlan, pvcod, pvvltotalate,
    // plpgdes, clicod, clides, locdes, rotades, vencod, vendes.
    static QString SqlListaPedidos(bool mapeados);
    static Variant ParametrosLista(bool mapeados, int empresa, const QDate &de = QDate(),
                                   const QDate &ate = QDate(), bool qualquerData = true);

    // "0" and the codes, comma-separated: the order list of the map's print request.
    static QString ListaMapa(const QList<int> &pedidos);

    // "AA" to "MP" for the orders that are still approved, unblocked, in "AA", scheduled up to
    // today and of the company; the others are returned unchanged.
    static TResultadoSeparacao Mapear(int empresa, const QList<int> &pedidos,
                                      TDatabase *banco = nullptr);
    // "MP" back to "AB" when the company blocks orders (conf_usa_bloq_pv 'S'), else "AA", the
    // loading cleared, for the orders of the company still in "MP"; the others are returned.
    static TResultadoSeparacao Devolver(int empresa, const QList<int> &pedidos,
                                        TDatabase *banco = nullptr);

    // Confirms the separation of an order: under the order's lock it must still be in "MP" of
    // the company ("Este pedido não está mais em separação."); each line given takes its
    // quantity to load, never above its attended quantity nor below 0 (refused with the
    // screen's text); then the order takes "MT", the user and the server's time of the action
    // and the value to load (unit value × quantity to load over its lines). All or nothing.
    static void ConfirmarPedido(int empresa, int pedido, const QList<TQtdeCarregar> &itens,
                                const Variant &usuario, TDatabase *banco = nullptr);

    // The record search of the company's orders in separation by the client's name (:0):
    // order, company, client code, name, trade name, channel and attended value.
    static QString SqlBuscaPedidoSeparacao(int empresa);
    // The header of an order: representative's and client's names, the client's document as
    // stored and the operation's name.
    struct TCabecalhoPedido
    {
        QString Rca, Cliente, CnpjCpf, Operacao;
    };
    static TCabecalhoPedido CabecalhoPedido(int pedido, int empresa);

    // "Pedido(s) não mais disponível(is) para mapeamento: " or "… para devolução: " and the
    // codes.
    static QString TextoIndisponiveis(const QList<int> &pedidos, bool devolucao);

    static QString TextoQuantidadeAcima();
    static QString TextoForaDeSeparacao();
};
