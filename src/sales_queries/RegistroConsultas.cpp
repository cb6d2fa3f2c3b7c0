/*
 * Ties each classic menu name to a function that opens its query or basket screen. Registering
 * opens nothing: a lambda's body runs when the registered item is invoked, and only then is the
 * form's global pointer handed to MostrarForm. RegistrarTelasConsultas therefore has to run before
 * the menu can find these names.
 */
#include "sales_queries/RegistroConsultas.h"

#include "sales_queries/FormConsultaNF.h"
#include "sales_queries/FormConsultaPV.h"
#include "sales_queries/FormConsultaPVCar.h"
#include "sales_queries/basket/FormCestaEP.h"
#include "sales_queries/basket/FormCestaOP.h"
#include "sales_queries/basket/FormCestaProp.h"
#include "sales_queries/basket/FormCestaPropAprov.h"
#include "sales_queries/basket/FormCestaTroca.h"
#include "sales_queries/basket/FormPVCB.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasConsultas()
{
    // The form class and the global pointer in a lambda belong together, since MostrarForm gets
    // the type from one and the instance from the other.
    RegistraItemMenuClassico(QStringLiteral("VenPedConPv"),
                             [] { MostrarForm<TFormConsultaPV>(FormConsultaPV); });
    // This is the item name, not the form key "formconsultapvcar"; registering under the key would
    // leave the item name unbound here.
    RegistraItemMenuClassico(QStringLiteral("consultapvcar"),
                             [] { MostrarForm<TFormConsultaPVCar>(FormConsultaPVCar); });
    RegistraItemMenuClassico(QStringLiteral("utilconsultaNF"),
                             [] { MostrarForm<TFormConsultaNF>(FormConsultaNF); });
    RegistraItemMenuClassico(QStringLiteral("coprocestaprop"),
                             [] { MostrarForm<TFormCestaProp>(FormCestaProp); });
    RegistraItemMenuClassico(QStringLiteral("vencestapropaprov"),
                             [] { MostrarForm<TFormCestaPropAprov>(FormCestaPropAprov); });
    RegistraItemMenuClassico(QStringLiteral("vencestaep"),
                             [] { MostrarForm<TFormCestaEP>(FormCestaEP); });
    RegistraItemMenuClassico(QStringLiteral("venpvtrocaitem"),
                             [] { MostrarForm<TFormCestaTroca>(FormCestaTroca); });
    RegistraItemMenuClassico(QStringLiteral("vencestaop"),
                             [] { MostrarForm<TFormCestaOP>(FormCestaOP); });
    // The classic menu refuses it during a full stock count before this runs.
    RegistraItemMenuClassico(QStringLiteral("venpvcb"), [] { MostrarForm<TFormPVCB>(FormPVCB); });
}
