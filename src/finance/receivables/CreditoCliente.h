#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

// The client's credit balance (cli.clicred) and its ledger (clicred), always moved together.

// Inside the caller's transaction: the client's row locked, its balance raised ("C", credit
// given) or lowered ("D", credit used) by `valor`, and the ledger row written (key from
// "seq_clicred"; the client, the amount, `data`, the logged user, the kind, `observacao` and the
// document it belongs to). Returns the ledger row's key. A party without a client row is refused
// ("O parceiro N não é um cliente: o crédito não pode ser movimentado."), so no amount is lost.
int LancaCreditoCliente(int cliente, const QString &tipo, double valor, const QString &observacao,
                        const Variant &documento, const QDateTime &data);

// The client's balance; 0 for a party without a client row.
double CreditoCliente(int cliente);

// Inside the caller's transaction: the clients' rows locked in code order (the program's lock
// order: clients before instalments and documents) and their balances read under the lock, by
// client (a party without a client row is absent).
QHash<int, double> TravaCreditoClientes(const QList<int> &clientes);
