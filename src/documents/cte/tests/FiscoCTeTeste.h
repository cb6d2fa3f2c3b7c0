#pragma once

// The CT-e component set up for the tax-authority services in tests and benchmarks: the schema
// folder the address lookup reads, and the component against the mock over TLS with the test
// client certificate.

#include "documents/cte/component/FisCTe.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace fiscte {

// An empty "schemas" folder under pasta as the schema folder: the address lookup reads it for
// the layout, and none of its schemas matter (it holds one file of another service).
void DefinirPastaSchemasVazia(TFisCTe &cte, const QString &pasta);

// The component against the mock over TLS: OpenSSL, the test PKI's client certificate and CA,
// SP in homologation, the time-out in ms, the services table's lines `params`, the files saved
// under pastaSalvar and the empty schema folder under pasta.
void ConfigurarCTeContraFisco(TFisCTe &cte, const QString &pasta, const QString &pastaSalvar,
                              const QStringList &params, int timeOut);

// Every transmission of the component stays in the test: what was sent, its address and its
// action are appended to the lists, and the answer (HTTP 200) is what `resposta` gives for the
// message and the action.
void TransmitirParaTeste(
    TFisCTe &cte, QStringList &enviados, QStringList &urls, QStringList &acoes,
    std::function<QString(const QString &dados, const QString &acao)> resposta);

} // namespace fiscte
