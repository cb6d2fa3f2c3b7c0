#include "fiscal/RegistroTelasFiscal.h"

#include "fiscal/registers/FormBeneficios.h"
#include "fiscal/registers/FormCEST.h"
#include "fiscal/registers/FormCadCst.h"
#include "fiscal/registers/FormRegTrib.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasFiscal()
{
    RegistraTela(QStringLiteral("formcadcst"), FormCadCst);
    RegistraTela(QStringLiteral("formcest"), FormCEST);
    RegistraTela(QStringLiteral("formregtrib"), FormRegTrib);
    RegistraItemMenuClassico(QStringLiteral("caregtrib"), [] { MostrarForm(FormRegTrib); });
    RegistraTela(QStringLiteral("formbenef"), FormBenef);
    RegistraTela(QStringLiteral("formbenf"), FormBenf);
    RegistraItemMenuClassico(QStringLiteral("cadbenf"), [] { MostrarForm(FormBenf); });
}
