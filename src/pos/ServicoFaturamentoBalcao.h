#pragma once

#include "pos/RecalculoPrecoBalcao.h"

#include <QString>

#include <optional>
#include <vector>

class TCommandBatch;

// A repriced item of a counter order, by its line's whole key, with its new prices.
struct TItemRecalculadoBalcao
{
    int Sequencia = 0; // pviseq
    int Produto = 0;   // pviprocod
    int Embalagem = 0; // pviuvecod
    TPrecoItemBalcao Precos;
};

// What the cashier changed on one order of the counter list before billing it: each of the
// four terms only when its value differs from the one the list loaded, the repriced items with
// the order's totals they give, and the authorisation number typed at billing.
struct TAlteracoesPedidoBalcao
{
    int Empresa = 0; // pvempparcod (the order's own company)
    int Pedido = 0;  // pvcod
    std::optional<int> Cliente, TipoCobranca, Plano, Operacao;
    std::vector<TItemRecalculadoBalcao> Itens;
    // The order's totals after the repricing (written only with repriced items).
    double VlDesc = 0, VlTotal = 0, VlTotalAte = 0, VlTotalAteCar = 0;
    std::optional<QString> NumeroAutorizacao; // stored as typed
};

// How a billing ended: the invoice's key (not above 0 when refused), its number and the
// server's message.
struct TResultadoFaturamentoBalcao
{
    int Nota = 0;
    int Numero = 0;
    QString Mensagem;
};

// The billing of one counter order, GUI-free (the counter cash register, the counter receipt).
//
// The checks that may ask the cashier something (the overdue titles, the authorisation number)
// run before it, so that no dialog waits under a lock. Faturar then holds one transaction: the
// order and its lines are locked (with its client and the new one), the order is checked again
// under the lock (still waiting at the counter, "MP", and not blocked), the changed terms, the
// repriced items with the order's totals and the authorisation number are written, the order is
// billed ("f_realizar_faturamento") and the reservation of the order's company recounted
// ("f_tratar_reserva"). A refusal (of the check or of the server) or a failure rolls all of it
// back: the order, its items and the reservation stay as they were.
class TServicoFaturamentoBalcao
{
public:
    // The collection types of these kinds skip the overdue check.
    static bool TipoIsentoDeAtraso(const QString &tctipo);
    // The client has an open receivable title ("CRC", "CRO") overdue by the company's tolerance
    // (confdiasatraso) or more days, of a collection type not exempt, and is not named
    // "CONSUMIDOR FINAL"; always false for an order of an exempt collection type.
    static bool ClienteComParcelaEmAtraso(int tipoCobranca, int cliente, int empresa);
    // The collection type asks for an authorisation number at billing (tc_usa_cod_operacao).
    static bool ExigeNumeroAutorizacao(int tipoCobranca);

    // The writes of the changes, in the order's key, added to the caller's batch.
    static void GravarAlteracoesPedido(TCommandBatch &lote, const TAlteracoesPedidoBalcao &a);

    // Bills the order with its changes (above); the server's date-time as issue and departure.
    static TResultadoFaturamentoBalcao Faturar(const TAlteracoesPedidoBalcao &a);

    // The operation kind (opnfesp) of the invoice's operation, trimmed.
    static QString EspecieNota(int nota);

    // Gives a counter order back to its seller ("AA", who and when, the action's text), in one
    // statement that acts only while the order still has the status the list read (`situacao`:
    // "MP" waiting at the counter). False when it no longer had (billed or given back at another
    // workstation): nothing written.
    static bool DevolverAoVendedor(int empresa, int pedido, const QString &situacao, int usuario);
};
