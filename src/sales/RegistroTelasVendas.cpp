#include "sales/RegistroTelasVendas.h"

#include "sales/FormAutorizDescEspecial.h"
#include "sales/FormDescPV.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasVendas()
{
    RegistraTela(QStringLiteral("formautorizdescespecial"), FormAutorizDescEspecial);
    RegistraTela(QStringLiteral("formdescpv"), FormDescPV);
}
