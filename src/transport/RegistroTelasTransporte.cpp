#include "transport/RegistroTelasTransporte.h"

#include "shell/RegistroTelas.h"
#include "transport/loadings/FormCar.h"

void RegistrarTelasTransporte()
{
    RegistraTela(QStringLiteral("formcar"), FormCar);
}
