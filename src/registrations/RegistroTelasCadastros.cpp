#include "registrations/RegistroTelasCadastros.h"

#include "registrations/FormCBO.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasCadastros()
{
    RegistraTela(QStringLiteral("formcbo"), FormCBO);
}
