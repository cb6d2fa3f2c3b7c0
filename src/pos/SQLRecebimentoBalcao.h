#pragma once

#include <QString>

// The statements of the counter receipt: its list of orders and the receipt screen's data.
// Every value is a bound parameter.

// The orders of the company :0 waiting at the counter for payment ("MP", channels "BL" and
// "BR"), newest first. The parties, municipality, locality and code tables are joined outer, so
// an order whose client lacks a locality is still listed.
QString SQLPedidosRecebimentoBalcao();

// The order's header (:0 order, :1 company): its number, the trade names of its client and
// representative, its plan's description.
QString SQLDadosVendaRecebimento();

// TOTAL: the titles of the invoice :0 in the company :1, all of them.
QString SQLTotalNotaRecebimento();
// TOTAL PAGO: the documents linked to those titles, each counted once (a document that paid
// several instalments is linked to each).
QString SQLTotalPagoRecebimento();

// The invoice's open instalments (:0 invoice, :1 company) with the unmarked "check" column.
QString SQLParcelasRecebimento();
// The empty document list the cashier's documents are entered into.
QString SQLDocumentosRecebimento();
// The documents that settled the invoice's titles (:0 invoice, :1 company), with the instalment
// of each link.
QString SQLDocumentosEfetivados();
