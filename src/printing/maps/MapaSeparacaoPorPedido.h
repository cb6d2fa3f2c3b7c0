#pragma once

#include <QString>

#include <vector>

// The port the user chose in the printer dialog; empty when cancelled.
QString EscolhePortaMapa();

// The print manager's order maps of the layouts 02, 03 and 04, each after its own printer
// choice (cancelled: nothing), to the port or the desktop's "MapPedido.txt". The orders are those
// of the loadings `carregamentos` or, without loadings, the orders `pedidos`, of the current
// company; both lists are bound, never written into the statements.
//
// 02: one block per order (order, client, items) with its "Valor Atendido" footer at the foot of
// the page; every form feed also in the file.
// 03: one "ROMANEIO DE ENTREGA E SEPARAÇÃO" per order with values, receipt and stamp box; only
// the form feed that ends an order goes into the file.
// 04: every order item in one list (orders programmed up to today), then the list of orders
// with their map notes; no closing form feed.
void ImprimeMapaSeparacaoLay02(const std::vector<int> &carregamentos,
                               const std::vector<int> &pedidos);
void ImprimeMapaSeparacaoLay03(const std::vector<int> &carregamentos,
                               const std::vector<int> &pedidos);
void ImprimeMapaSeparacaoLay04(const std::vector<int> &carregamentos,
                               const std::vector<int> &pedidos);
