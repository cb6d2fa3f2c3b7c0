#pragma once

#include <QString>

// Brazil's key in the country register (pais).
int CodigoPaisBrasil();

// The postal-code and company-register web lookups of the party screens, while the services
// are not available in this build: the warning "Serviço de consulta de CEP indisponível." or
// "Serviço de consulta de CNPJ indisponível.".
void ConsultaCEPIndisponivel();
void ConsultaCNPJIndisponivel();
