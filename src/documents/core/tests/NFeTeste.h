#pragma once

// A valid NF-e 4.00 (schema nfe_v4.00.xsd, before signing) of n items, written on
// TFisXmlWriter, for the signing tests and the benchmark.

#include <QString>

// The text without declaration; infCpl goes into infAdic as given (a line break stays one).
QString GerarNFeTeste(int itens, const QString &infCpl = QStringLiteral("DOCUMENTO DE TESTE"));
