#include "finance/documents/RegistroTelasDocumentos.h"

#include "finance/documents/FormDemContas.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasDocumentos()
{
    // Each screen of this folder registers its form key and menu items here when it is built;
    // until then the dispatcher answers "Tela ainda não disponível nesta versão." for them.
    RegistraItemMenuClassico(QStringLiteral("FinDemContas"), [] { MostrarForm(FormDemContas); });
    RegistrarProjetoDemContas();
}
