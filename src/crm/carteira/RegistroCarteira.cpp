/*
 * Connects the portfolio's screens to the shell in one call: each of the three forms gets a text
 * key, two also get a classic-menu item whose lambda shows the form, and the two reports register
 * themselves through their own functions.
 */
#include "crm/carteira/RegistroCarteira.h"

#include "crm/carteira/FormAdmCarteira.h"
#include "crm/carteira/FormRelClienteSemVenda.h"
#include "crm/carteira/FrmExportCart.h"
#include "crm/carteira/RelatorioClienteAnalitico.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasCarteira()
{
    RegistraTela(QStringLiteral("formadmcarteira"), FormAdmCarteira);
    RegistraItemMenuClassico(QStringLiteral("comadmcarteira"),
                             [] { MostrarForm(FormAdmCarteira); });
    RegistraTela(QStringLiteral("frmexportcart"), FrmExportCart);
    RegistraItemMenuClassico(QStringLiteral("comexportcart"), [] { MostrarForm(FrmExportCart); });
    RegistrarProjetoCarteira();
    RegistraTela(QStringLiteral("formrelclientesemvenda"), FormRelClienteSemVenda);
    RegistrarRelatorioClienteAnalitico();
}
