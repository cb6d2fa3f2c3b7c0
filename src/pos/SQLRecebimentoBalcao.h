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

// The invoice the receipt issues as NF-e, as the NF-e module reads it (one row, checked):
// :0 the invoice, :1 the company. The row exists only for an own-issue NF-e operation.
QString SQLNotaEmissaoRecebimento();
// The authorisation protocol of the invoice :0 (empty while not authorised).
QString SQLProtocoloNotaRecebimento();
// The order :1 of company :2 handed to the counter order terminal with operation :0, and put
// back in the cashier's list with its former operation :0 while still marked handed over.
QString SQLPedidoParaPDV();
QString SQLPedidoDeVoltaDoPDV();
