#include "printing/RegistroImpressao.h"

#include "core/printing/DMImpressao.h"
#include "printing/manager/FormGerImpr.h"

void RegistrarTelasImpressao()
{
    RegistrarGerenciadorImpressao(AbreFormGerImpr);
}

void RegistrarDataModulesImpressao() {}
