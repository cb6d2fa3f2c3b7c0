#include "crm/RegistroTelasCRM.h"

#include "crm/FormArea_Venda.h"
#include "crm/FormCamp.h"
#include "crm/FormCanal_Atendimento.h"
#include "crm/FormCliente_Grupo.h"
#include "crm/FormMensagem.h"
#include "crm/FormMun.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasCRM()
{
    RegistraTela(QStringLiteral("formarea_venda"), FormArea_Venda);
    RegistraTela(QStringLiteral("formcliente_grupo"), FormCliente_Grupo);
    RegistraTela(QStringLiteral("formmun"), FormMun);
    RegistraTela(QStringLiteral("formcamp"), FormCamp);
    RegistraTela(QStringLiteral("formcanal_atendimento"), FormCanal_Atendimento);
    RegistraTela(QStringLiteral("formmensagem"), FormMensagem);
}
