/*
 * Holds the program-wide session and rights, the rights starting as false; the support check
 * compares the login case-sensitively.
 */
#include "core/Sessao.h"

TSessao Sessao;

bool DireitoIncluir = false;
bool DireitoAlterar = false;
bool DireitoExcluir = false;

bool UsuarioSuporte()
{
    return Sessao.Login == LoginSuporte;
}
