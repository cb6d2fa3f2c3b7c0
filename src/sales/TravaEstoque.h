#pragma once

#include <QString>

#include <vector>

// Reservation locks: every writer of est.estqtderes (order saves and deletions, the counter
// screens' relative updates, f_tratar_reserva) first locks the company's stock rows of the
// products it touches, in ascending product order, inside its transaction. Saves of disjoint
// products never wait; the fixed order rules out deadlocks. One statement on dbvux(); the
// caller's transaction must be open. Products without a stock row in the company lock nothing.
void TravaEstoqueProdutos(int empresa, const std::vector<int> &produtos);

// The locking statement (":0" the company, ":1" the products as ListaInteirosSQL gives them),
// for callers that send it in a batch of their own.
QString SqlTravaEstoqueProdutos();
