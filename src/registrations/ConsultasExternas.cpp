#include "registrations/ConsultasExternas.h"

#include "core/forms/FormMens.h"

int CodigoPaisBrasil()
{
    return 1;
}

void ConsultaCEPIndisponivel()
{
    MostraMensagem(QStringLiteral("Serviço de consulta de CEP indisponível."), MENS_ADVERTENCIA);
}

void ConsultaCNPJIndisponivel()
{
    MostraMensagem(QStringLiteral("Serviço de consulta de CNPJ indisponível."), MENS_ADVERTENCIA);
}
