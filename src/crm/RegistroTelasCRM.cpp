/*
 * Enters the customer relations screens in the application's two registries at start-up: one by
 * form key, one by classic menu item. Most screens are registered through their global form
 * pointer, while the customer-service screen goes through an opening function because it needs a
 * status profile. Modules with registrations of their own, such as the portfolio and the
 * printouts, are called from here too, so start-up needs just this one function.
 */
#include "crm/RegistroTelasCRM.h"

#include "crm/FormArea_Venda.h"
#include "crm/FormCamp.h"
#include "crm/FormCanal_Atendimento.h"
#include "crm/FormCliPP.h"
#include "crm/FormCliente_Grupo.h"
#include "crm/FormImportPC.h"
#include "crm/FormMensagem.h"
#include "crm/FormMetaVendedorApoio.h"
#include "crm/FormMun.h"
#include "crm/apoio/FrmApoio.h"
#include "crm/apoio/ImpressaoPedidoApoio.h"
#include "crm/carteira/RegistroCarteira.h"
#include "crm/fichaatendimento/FormFichaAtendimento.h"
#include "crm/fichaatendimento/RelatorioFichaAtendimento.h"
#include "crm/maladireta/FrmMalaDireta.h"
#include "crm/prospects/FormAdmProspect.h"
#include "crm/visitas/FrmManVisitas.h"
#include "crm/visitas/FrmReagVisitas.h"
#include "shell/RegistroTelas.h"

// No screen is opened here; the menu actions run when their item is chosen. A new screen needs its
// header above, a RegistraTela line to be reached by form key and a RegistraItemMenuClassico line
// to appear under a classic item.
void RegistrarTelasCRM()
{
    RegistraTela(QStringLiteral("formarea_venda"), FormArea_Venda);
    // The action captures nothing: it names the global pointer and so reads it when the item is
    // chosen, not at registration. The other MostrarForm actions below work the same way.
    RegistraItemMenuClassico(QStringLiteral("venav"), [] { MostrarForm(FormArea_Venda); });
    RegistraTela(QStringLiteral("formcliente_grupo"), FormCliente_Grupo);
    RegistraItemMenuClassico(QStringLiteral("vencg"), [] { MostrarForm(FormCliente_Grupo); });
    // This screen and FormCamp get a form key only; no classic item is registered for them here.
    RegistraTela(QStringLiteral("formmun"), FormMun);
    RegistraTela(QStringLiteral("formcamp"), FormCamp);
    RegistraTela(QStringLiteral("formcanal_atendimento"), FormCanal_Atendimento);
    RegistraItemMenuClassico(QStringLiteral("apoio_canal_atendimento"),
                             [] { MostrarForm(FormCanal_Atendimento); });
    RegistraTela(QStringLiteral("formmensagem"), FormMensagem);
    // Also the main screen's "Acessar Caixa de Entrada".
    RegistraItemMenuClassico(QStringLiteral("UtilMensagem"), [] { MostrarForm(FormMensagem); });

    // Client visits.
    RegistraTela(QStringLiteral("frmmanvisitas"), FrmManVisitas);
    RegistraItemMenuClassico(QStringLiteral("ApoioManVisitas"), [] { MostrarForm(FrmManVisitas); });
    RegistraTela(QStringLiteral("frmreagvisitas"), FrmReagVisitas);
    RegistraItemMenuClassico(QStringLiteral("apoioReagVisitas"),
                             [] { MostrarForm(FrmReagVisitas); });
    // Prospects.
    RegistraTela(QStringLiteral("formadmprospect"), FormAdmProspect);
    RegistraItemMenuClassico(QStringLiteral("apoio_adm_prospect"),
                             [] { MostrarForm(FormAdmProspect); });
    // The customer-service screen, by status profile, and its order printout.
    RegistrarProjetoPedidoApoio();
    // A bare form key carries no profile, so this entry fixes it to "OR". The class is given
    // separately as a type index, since the action itself does not tell which screen it opens.
    RegistroTelasInterno::RegistraAbertura(
        QStringLiteral("frmapoio"), [] { AbreFrmApoio(QStringLiteral("OR")); },
        std::type_index(typeid(TFrmApoio)));
    // Three items lead to the same opening function and differ only in the profile passed; this
    // one opens the same profile as the form key. A further profile needs just another item with
    // its own code.
    RegistraItemMenuClassico(QStringLiteral("venpvapoioor"),
                             [] { AbreFrmApoio(QStringLiteral("OR")); });
    RegistraItemMenuClassico(QStringLiteral("VenPvApoioAC"),
                             [] { AbreFrmApoio(QStringLiteral("AC")); });
    RegistraItemMenuClassico(QStringLiteral("venpvapoioap"),
                             [] { AbreFrmApoio(QStringLiteral("AP")); });

    // The client portfolio.
    RegistrarTelasCarteira();
    // Direct mail and its address labels.
    RegistraTela(QStringLiteral("frmmaladireta"), FrmMalaDireta);
    RegistraItemMenuClassico(QStringLiteral("commaladireta"), [] { MostrarForm(FrmMalaDireta); });
    // Attendance sheets of complaints and their report.
    RegistraTela(QStringLiteral("formfa"), FormFichaAtendimento);
    // The report is registered beside the screen it belongs to, by a function of its own module,
    // as are the order printout above and the payment plan list below.
    RegistrarRelatorioFichaAtendimento();

    // The support sellers' goals (also the menu key "formmetavendedorapoio").
    RegistraItemMenuClassico(QStringLiteral("ApoioMetaVen"),
                             [] { MostrarForm(FormMetaVendedorApoio); });

    // The import request to the import service (also the menu key "formimportpc").
    RegistraItemMenuClassico(QStringLiteral("utilimportpc"), [] { MostrarForm(FormImportPC); });

    // The clients' special payment plans and their printed list.
    RegistraTela(QStringLiteral("formclipp"), FormCliPP);
    RegistrarProjetoCliXCliPP();
}
