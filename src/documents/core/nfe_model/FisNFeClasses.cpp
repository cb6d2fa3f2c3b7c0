/*
 * Gives a new TNFe Brazil, code 1058, as country of issuer and recipient; retirada and entrega
 * start with cPais 0.
 */
#include "documents/core/nfe_model/FisNFeClasses.h"

TNFe::TNFe()
{
    emit.enderEmit.xPais = QStringLiteral("BRASIL");
    emit.enderEmit.cPais = 1058;
    dest.enderDest.xPais = QStringLiteral("BRASIL");
    dest.enderDest.cPais = 1058;
}
