#include "printing/RegistroImpressao.h"

#include "core/printing/DMImpressao.h"
#include "printing/drafts/RascunhoLayout.h"
#include "printing/graphic/DMMapa.h"
#include "printing/manager/FormGerImpr.h"
#include "shell/Inicializacao.h"

void RegistrarTelasImpressao()
{
    RegistrarGerenciadorImpressao(AbreFormGerImpr);
    RegistrarRascunhos();
}

void RegistrarDataModulesImpressao()
{
    RegistrarDataModuleInicial(QStringLiteral("TDMMapa"),
                               [](QObject *dono) -> QObject * { return new TDMMapa(dono); });
}
