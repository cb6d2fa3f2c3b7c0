#include "salesforce/RegistroTelasForcaVendas.h"

#include "salesforce/FormReCalcCom.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasForcaVendas()
{
    RegistraTela(QStringLiteral("formrecalccom"), FormReCalcCom);
}
