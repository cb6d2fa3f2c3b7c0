#include "salesforce/RegistroForcaVendas.h"

#include "core/data/MontaSQLGravacao.h"

void RegistrarParesColunasForcaVendas()
{
    // The supervisor's key, named supparcod by the supervisors' screen.
    RegistraParColunas(QStringLiteral("supervisor"), QStringLiteral("sup_parcod"),
                       QStringLiteral("supparcod"));
}
