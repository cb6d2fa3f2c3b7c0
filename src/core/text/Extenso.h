#pragma once

#include <QDate>
#include <QString>

// Amounts and dates written in Portuguese words, as printed on bills, promissory notes and
// receipts. The spacing of the scale words is the printed one ("um milhão  reais").

// Words of a three-digit text ("101" -> "cento e um"); empty for "000".
QString CentenaPorExtenso(const QString &centena);

// Words of a whole number, groups of thousands joined by one space; empty for 0.
QString InteiroPorExtenso(qint64 numero);

// The amount in words; with `moeda`, followed by "real"/"reais" and "centavo"/"centavos".
// Cents are rounded to the nearest (halves to even); 99.5 cents carry into the next unit.
// Negative amounts and amounts of 10^15 or more raise EConvertError.
QString ValorPorExtenso(bool moeda, double valor);

// "dez de dezembro de dois mil vinte e seis"; empty for an invalid date.
QString DataPorExtenso(const QDate &data);
