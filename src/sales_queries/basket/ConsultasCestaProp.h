#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

class TSQLParametrizado;

// The statements of the proposal screen's query tabs, every value bound.

// Open basket production orders ("AA", and "SP" once printed: both hold stock) that use the
// product as raw material, newest first, with the product's stock in the company (:0) and its
// availability in its own main packaging; :1 the product.
QString SQLReservaCestaProp();

// The twelve groupings of "Vendas Acumuladas", in the list's order.
QStringList ApresentacoesVendasAcumuladas();

// "Vendas Acumuladas": the company's (0: every company, split per company) invoiced sales of
// the period grouped by `apresentacao` (an index of the list above), each group's share of the
// period's sales, detail rows then one total row, alphabetical or by share (`porParticipacao`).
// Cancelled sales count in vl_canc only.
void MontaSQLVendasAcumuladas(int apresentacao, int empresa, const QDate &inicio, const QDate &fim,
                              bool porParticipacao, TSQLParametrizado &sql);

// The client's invoices of the period (every client's without one, 0), one row per invoice,
// newest first; the company only when given (above 0).
void MontaSQLHistoricoCestaProp(int empresa, int cliente, const QDate &inicio, const QDate &fim,
                                TSQLParametrizado &sql);
// The items of an invoice (:0 its key), the unit value guarded against a quantity of 0.
QString SQLItensHistoricoCestaProp();
