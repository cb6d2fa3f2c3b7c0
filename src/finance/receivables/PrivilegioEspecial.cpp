/*
 * Answers a special-privilege question by passing it to the shell's registered-action check.
 */
#include "finance/receivables/PrivilegioEspecial.h"

#include "shell/ModeloPrivAcaoUsuario.h"

bool PossuiPrivilegioEspecial(const QString &acao)
{
    return ModeloPrivAcaoUsuario::PossuiAcaoRegistrada(acao);
}
