/*
 * Builds one connection on the first call, its AfterConnect handler set before any caller gets it.
 */
#include "core/data/Conexao.h"

#include "core/data/Sessao.h"
#include "platform/db/TDatabase.h"

TDatabase &dbvux()
{
    static TDatabase banco;
    static const bool empresaLigada = [] {
        banco.AfterConnect = AplicaEmpresaSessao;
        return true;
    }();
    (void)empresaLigada;
    return banco;
}
