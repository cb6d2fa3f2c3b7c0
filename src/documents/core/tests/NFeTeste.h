#pragma once

// A valid NF-e 4.00 (schema nfe_v4.00.xsd, before signing) of n items, written on
// TFisXmlWriter, for the signing tests and the benchmark; a receipt reply of n protocols for the
// reply reader's tests and benchmark.

#include <QString>

class TDFeSSL;

// The text without declaration; infCpl goes into infAdic as given (a line break stays one).
QString GerarNFeTeste(int itens, const QString &infCpl = QStringLiteral("DOCUMENTO DE TESTE"));

// The same document signed as the writer holds it in memory (TDFeSSL::AssinarXml of a
// document); gives what signing its text gives.
QString GerarAssinarNFeTeste(TDFeSSL &ssl, int itens,
                             const QString &infCpl = QStringLiteral("DOCUMENTO DE TESTE"));

// A receipt reply (retConsReciNFe, status 104) holding n protNFe groups, the i-th (from 1) with
// the access key of number i, protocol 135240000000000 + i and status 100.
QString RetornoReciboTeste(int protocolos);
