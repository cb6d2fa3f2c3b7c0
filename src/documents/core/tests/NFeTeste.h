#pragma once

// A valid NF-e 4.00 (schema nfe_v4.00.xsd, before signing) of n items, written on
// TFisXmlWriter, for the signing tests and the benchmark.

#include <QString>

class TDFeSSL;

// The text without declaration; infCpl goes into infAdic as given (a line break stays one).
QString GerarNFeTeste(int itens, const QString &infCpl = QStringLiteral("DOCUMENTO DE TESTE"));

// The same document signed as the writer holds it in memory (TDFeSSL::AssinarXml of a
// document); gives what signing its text gives.
QString GerarAssinarNFeTeste(TDFeSSL &ssl, int itens,
                             const QString &infCpl = QStringLiteral("DOCUMENTO DE TESTE"));
