/*
 * Registers the two support screens by form key only, with no classic-menu items.
 */
#include "shell/TelasSuporte.h"

#include "shell/FormBckUp.h"
#include "shell/FormValidaQuery.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasSuporte()
{
    RegistraTela(QStringLiteral("formbckup"), FormBckUp);
    RegistraTela(QStringLiteral("formvalidaquery"), FormValidaQuery);
}
