#include "app/RegistroSubsistemas.h"

#include "registrations/RegistroTelasCadastros.h"
#include "shell/Inicializacao.h"
#include "shell/RegistroTelasShell.h"

void RegistraSubsistemas()
{
    RegistrarDataModulesShell();
    RegistrarTelasShell();
    RegistrarTelasCadastros();
}
