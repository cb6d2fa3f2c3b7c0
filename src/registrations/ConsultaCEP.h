#pragma once

#include "registrations/ConsultasExternas.h"

#include <QString>

// The synchronous postal-code lookup on the XML postal-code service ("/ws/" + CEP + "/xml/"),
// run on the caller's thread at creation. On return the six fields hold the answer; otherwise an
// Exception was raised: "Informe o número do cep." (no digit), "O número do CEP deve ser
// composto por 8 bytes." (not eight digits; both before any request), "Cep não encontrado.",
// "Serviço de consulta de CEP indisponível." (no service address, no connection or no answer
// within the time-out), or the failure of the request or of its XML (a DOCTYPE refused).
class TConsultaCEP
{
public:
    explicit TConsultaCEP(const QString &cep,
                          const TServicosConsulta &servicos = TServicosConsulta::Le());

    QString cep;
    QString logradouro;
    QString bairro;
    QString localidade;
    QString uf;
    QString ibge; // the municipality's IBGE code as the service gives it

    // ibge as a number; 0 when it is not one.
    int CodigoMunicipio() const;
};
