#pragma once

#include <QList>
#include <QString>

class TDatabase;

// What the save of a loading assembled by orders attaches, once the loading row is written.
struct TVinculoCarregamento
{
    int Carregamento = 0;
    int Empresa = 0;
    bool Alterando = false;       // a saved loading taking more orders: its row is locked first
    QList<int> Pedidos;           // the marked orders not yet on this loading
    bool ConferenciaCega = false; // the company's blind check by order applies
    int Motorista = 0;            // the loading's driver (0: none)
    int DiasBloqueioMotorista = 0;
};

// The filter chosen before a new loading: each list empty (any) or the codes to keep.
struct TFiltroMontagem
{
    QList<int> Empresas;
    QList<int> Vendedores;
    QList<int> GruposCliente;
    QList<int> Operacoes;
    bool ConferenciaCega = false; // the company's blind check by order applies
};

class TQuery;

// What a new loading's filter finds before it starts: how many free orders it may load and the
// blocked ones it would have listed.
struct TPedidosCandidatos
{
    int Livres = 0;
    QList<int> Bloqueados;
};

// The by-orders loading save, GUI-free, inside the caller's transaction on `banco` (the shared
// connection when null), in the program's lock order: the loading row, then the orders in code
// order (re-checked under their locks), then the driver, then the invoices.
class TServicoMontagemCarregamento
{
public:
    // Locks and re-checks the orders: each must still be of the loading's company, in the status
    // its company's loading mode admits, in no loading, not blocked and, with the blind check,
    // released by it. Returns the codes of those that are not, having written nothing (the
    // caller rolls its transaction back); otherwise attaches every order
    // (VincularPedido), blocks a driver with unsettled loadings (BloquearMotoristaPendente) and
    // finishes an invoiced-mode loading (FinalizarCarregamentoFaturado), and returns none.
    static QList<int> Vincular(const TVinculoCarregamento &vinculo, TDatabase *banco = nullptr);
    // Its two halves, for a caller that writes the loading row between them: the locks and the
    // re-check (the refused codes; nothing written), then the attachment.
    static QList<int> Travar(const TVinculoCarregamento &vinculo, TDatabase *banco = nullptr);
    static void Anexar(const TVinculoCarregamento &vinculo, TDatabase *banco = nullptr);

    // By its company's loading mode: 'A' or 'M', the order takes "MT", the loading and the value
    // of its quantities to load; 'F', the loading only; anything else, nothing.
    static void VincularPedidos(TDatabase &banco, int carregamento, const QList<int> &pedidos);
    static void BloquearMotoristaPendente(TDatabase &banco, int motorista, int dias);
    // With the loading's company in mode 'F': the loading takes "FT" and its orders' invoices
    // take the loading, its driver and its vehicle.
    static void FinalizarCarregamentoFaturado(TDatabase &banco, int carregamento, int empresa);

    // The order list of the assembly, one row per order with items to load, sorted by route,
    // locality, client and order (the locality of the delivery address when the order has
    // one): the loading's own orders when `carregamento` is above 0, else the free orders the
    // filter keeps (loadable status of their company's mode, in no loading, blind check).
    // Never counter orders, removed, blocked or scheduled after now. The lists are bound.
    static void PreparaListaPedidos(TQuery &lista, int carregamento, const TFiltroMontagem &filtro);

    // The orders of the filter in the status their company's mode loads, in no loading, with a
    // value to load, not being typed, scheduled up to now (and released by the blind check):
    // the count of those not blocked and the codes of those blocked.
    static TPedidosCandidatos PedidosCandidatos(const TFiltroMontagem &filtro);

    // The information shown when orders were taken out at the save.
    static QString TextoPedidosIndisponiveis(const QList<int> &pedidos);
};
