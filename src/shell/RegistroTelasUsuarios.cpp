/*
 * Ties both form keys to the one FormUsr screen, while the classic-menu items get lambdas that
 * hold their opening calls.
 */
#include "shell/RegistroTelasUsuarios.h"

#include "shell/FormUsr.h"
#include "shell/FrmAlterarSenha.h"
#include "shell/RegistroTelas.h"

void RegistrarTelasUsuarios()
{
    RegistraTela(QStringLiteral("formusr"), FormUsr);
    RegistraTela(QStringLiteral("formusu"), FormUsr);
    RegistraItemMenuClassico(QStringLiteral("aceusu"), [] { MostrarForm(FormUsr); });
    RegistraItemMenuClassico(QStringLiteral("acealtsenha"), [] { MostraAlterarSenha(); });
}
