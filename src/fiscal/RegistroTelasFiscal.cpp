#include "fiscal/RegistroTelasFiscal.h"

void RegistrarTelasFiscal()
{
    // The fiscal files written so far have no screen of their own yet: the menu keys of the
    // fiscal screens are added here as the screens are.
}
