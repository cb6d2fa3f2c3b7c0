/*
 * Holds the program's one database object, built on the first dbvux call and then shared by
 * reference.
 */
#include "core/Conexao.h"

#include "platform/db/TDatabase.h"

TDatabase &dbvux()
{
    static TDatabase banco;
    return banco;
}
