#pragma once

// The values of a supplier's NF-e, checked before a capture takes the note: its totals against
// its items, and every value the entry stores against the column that holds it. Each finding is
// one criticism text; both captures (the entry screen's and the one against a purchase order) log
// them as criticisms, so a note that fails is never filled.

#include <QStringList>

class TNFe;

// Each total the entry takes (products, discounts, freight, insurance, other expenses, ICMS base
// and value, ICMS-ST base and value, IPI) against the sum of the items, and vNF against what the
// items compose: products − discounts − exempted ICMS deducted + ICMS-ST + FCP-ST + freight +
// insurance + other expenses + import tax + IPI + returned IPI. A difference above a cent is a
// criticism naming the tag, both values and the difference (vNF's with its composition).
QStringList CriticasTotaisNotaXML(const TNFe &nfe);

// Every value the entry stores (the totals, each product's values as the capture merges its
// lines, its unit value, each instalment) against its column's precision, read from the
// catalogue: one that the column cannot hold is a criticism naming the tag, the value and the
// largest value the column holds.
QStringList CriticasLimitesNotaXML(const TNFe &nfe);

// Both, in that order.
QStringList CriticasValoresNotaXML(const TNFe &nfe);
