#include "crm/RegistroTelasCRM.h"

#include "crm/FormArea_Venda.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasCRM()
{
    RegistraTela(QStringLiteral("formarea_venda"), FormArea_Venda);
}
