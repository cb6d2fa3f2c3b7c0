#include "sales_queries/RegistroConsultas.h"

#include "sales_queries/FormConsultaPV.h"
#include "sales_queries/FormConsultaPVCar.h"
#include "sales_queries/basket/FormCestaProp.h"
#include "sales_queries/basket/FormCestaPropAprov.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasConsultas()
{
    RegistraItemMenuClassico(QStringLiteral("VenPedConPv"),
                             [] { MostrarForm<TFormConsultaPV>(FormConsultaPV); });
    RegistraItemMenuClassico(QStringLiteral("consultapvcar"),
                             [] { MostrarForm<TFormConsultaPVCar>(FormConsultaPVCar); });
    RegistraItemMenuClassico(QStringLiteral("coprocestaprop"),
                             [] { MostrarForm<TFormCestaProp>(FormCestaProp); });
    RegistraItemMenuClassico(QStringLiteral("vencestapropaprov"),
                             [] { MostrarForm<TFormCestaPropAprov>(FormCestaPropAprov); });
}
