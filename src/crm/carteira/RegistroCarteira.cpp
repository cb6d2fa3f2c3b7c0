#include "crm/carteira/RegistroCarteira.h"

#include "crm/carteira/FormAdmCarteira.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasCarteira()
{
    RegistraTela(QStringLiteral("formadmcarteira"), FormAdmCarteira);
    RegistraItemMenuClassico(QStringLiteral("comadmcarteira"),
                             [] { MostrarForm(FormAdmCarteira); });
}
