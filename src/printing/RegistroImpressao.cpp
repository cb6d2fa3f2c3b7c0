#include "printing/RegistroImpressao.h"

#include "core/printing/DMImpressao.h"
#include "printing/drafts/RascunhoLayout.h"
#include "printing/manager/FormGerImpr.h"

void RegistrarTelasImpressao()
{
    RegistrarGerenciadorImpressao(AbreFormGerImpr);
    RegistrarRascunhos();
}

void RegistrarDataModulesImpressao() {}
