#include "finance/receivables/RegistroTelasReceber.h"

void RegistrarTelasReceber()
{
    // Each screen of this folder registers its form key and menu items here when it is built;
    // until then the dispatcher answers "Tela ainda não disponível nesta versão." for them.
}
