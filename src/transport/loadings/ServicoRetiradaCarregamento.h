#pragma once

#include <QList>
#include <QString>

class TDatabase;

// What the removal of orders from an assembled loading did.
struct TResultadoRetiradaPedidos
{
    QList<int> Retirados;              // codes, ascending
    QList<int> Faturados;              // invoiced ("FT") orders kept on the loading, ascending
    bool CarregamentoExcluido = false; // nothing left: the loading took "EX"
};

// Taking orders and invoices off a loading, GUI-free, on any workstation's connection (`banco`;
// the shared one when null). Each removal is one transaction in the program's lock order: the
// loading row, its orders (code order), then the invoices (code order); a refusal or a database
// error writes nothing.
class TServicoRetiradaCarregamento
{
public:
    // The order screen's loading search: loadings in "MT" whose code as text matches :0 (a LIKE
    // pattern), newest first.
    static QString SqlBuscaCarregamentoPedidos();
    // The invoice screen's loading search: loadings of the company, not "EX", with an "FT"
    // status row and an invoice with an open receivable instalment, code as text LIKE :0, newest
    // first.
    static QString SqlBuscaCarregamentoNotas(int empresa);
    // The header of both screens, :0 the loading's code (`semExcluidos`: not "EX").
    static QString SqlCabecalho(bool semExcluidos);
    // Every order of loading :0: "check", pvcod, pvcliparcod, clides, pvempparcod, pvdtlan (the
    // order's entry moment).
    static QString SqlPedidos();
    // The distinct invoices of loading :0 with an open receivable instalment, by number:
    // "check", nfcod, nfnum, nfserie, nfparcod, clides, nfdemi, nfempparcod.
    static QString SqlNotas();

    // Removes the orders of `pedidos` still on the loading: they take "AB" when the company
    // `empresa` blocks orders (conf_usa_bloq_pv "S"), else "AA", and leave the loading; invoiced
    // orders stay and are named. A loading left without orders takes "EX". Refused with
    // TextoCarregamentoIndisponivel when the loading is no longer assembled ("MT").
    static TResultadoRetiradaPedidos RetirarPedidos(int carregamento, int empresa,
                                                    const QList<int> &pedidos,
                                                    TDatabase *banco = nullptr);

    // Removes the invoices (`notas`: nfcod) still on the loading: their loading, carrier,
    // vehicle, driver and delivery order cleared, and every order of their items leaves the
    // loading keeping its status. When no invoice of the loading's company is left on it, the
    // open status row is closed, the loading takes "EX" with an "EX" status row signed by the
    // user; returns true then.
    static bool RetirarNotas(int carregamento, int empresa, const QList<int> &notas,
                             TDatabase *banco = nullptr);

    static const QString TextoCarregamentoIndisponivel;
    static const QString TextoPedidosFaturadosMantidos;
    static const QString ObservacaoCarregamentoSemNotas;
};
