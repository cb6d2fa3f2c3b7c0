#pragma once

#include "sales_queries/TipoOpnf.h"

#include <QString>

#include <memory>

// A sales order seen from billing, invoice cancellation and the order queries: its keys and its
// fiscal operation, read once when built (never refreshed). It answers whether the order may be
// re-used (copied into a new order for a new billing) and re-uses it through the server function
// "f_pedido_salvar_como". Database errors reach the caller; a missing order is no error.
class TPedido
{
public:
    int Codigo = 0;                 // pv.pvcod
    int Empresa = 0;                // pv.pvempparcod
    std::unique_ptr<TipoOpnf> Opnf; // the order's operation (empty for an order not found)

    // Keeps both keys and reads the order's operation (pvopnfcod, 0 when the order is absent).
    TPedido(int codigo, int empresa);
    static std::unique_ptr<TPedido> Create(int codigo, int empresa);

    // False for a code of 0 or less; under a "C" operation of type VE, VV, VI or BO, false too
    // when the order is itself a copy (pvrefpvcod > 0). Any other type or status reads nothing.
    bool PodeReaproveitar() const;

    // Copies the order into a new one and returns, in `mensagem`, the text to show: "Pedido N não
    // encontrado " for an order absent from the company, empty for an order that is itself a
    // copy (nothing is called), the function's text + " - Novo pedido: " + the new code, or the
    // function's refusal (empty when it gives none). No transaction is opened here: the function
    // runs inside the caller's, if any.
    void Reaproveitar(QString &mensagem) const;
};
