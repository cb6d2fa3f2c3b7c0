#pragma once

#include <QList>

// Spreads a product's new loaded total over the order items that carry it, in their order.
// `atendidas` are the items' attended quantities (pviqtdeate), `total` the product's new
// loaded total, between 0 and their sum (it is held to those bounds). Each item first takes
// its attended quantity plus its share of the difference cut towards zero; what the items then
// hold above the total is taken back one whole unit per item and pass (items holding at least
// one unit, in order) while a whole unit remains, and the rest from the items in turn, as much
// as each holds. When no item holds a whole unit the whole-unit passes end after a pass that
// took nothing. Each result lies between 0 and the item's attended quantity, and they add up to
// the total. Quantities are kept to six decimals.
QList<double> RatearQuantidadeCarregada(const QList<double> &atendidas, double total);
