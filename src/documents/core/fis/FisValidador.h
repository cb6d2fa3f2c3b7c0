#pragma once

#include <QString>

// Party-document checks of the electronic documents. Each returns an error text, empty when the
// document is valid. The numeric forms use core's check digits; the alphanumeric CNPJ (twelve
// letters or digits and two check digits) is checked by its published rule: each character
// counts as its code minus 48, modulo 11 with weights 2..9 from the right.
QString ValidarCPF(const QString &documento);
QString ValidarCNPJ(const QString &documento);
// GTIN-8, -12, -13 or -14: digits only, the last one the modulo-10 digit (weights 3 and 1 from
// the right) of the others.
QString ValidarGTIN(const QString &codigo);
