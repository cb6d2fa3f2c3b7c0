/*
 * Keeps the one session of the program and carries its company code to the database connection,
 * where SQL reads it as a setting.
 */
#include "core/data/Sessao.h"

#include "core/data/Conexao.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Variant.h"

TSessao Sessao;

bool DireitoIncluir = false;
bool DireitoAlterar = false;
bool DireitoExcluir = false;

bool UsuarioSuporte()
{
    return Sessao.Login == LoginSuporte;
}

void AplicaEmpresaSessao(TDatabase &banco)
{
    // The false makes the setting last for the whole connection, not just the current transaction.
    banco.Execute(
        QStringLiteral("select set_config('orvalek.empresa', :0, false)"),
        Variant(Sessao.CodigoEmpresa > 0 ? QString::number(Sessao.CodigoEmpresa) : QString()));
}

void DefineEmpresaSessao(int codigo)
{
    Sessao.CodigoEmpresa = codigo;
    if (dbvux().Connected())
        AplicaEmpresaSessao(dbvux());
}

void ReiniciaSessao()
{
    Sessao = TSessao();
    DefineEmpresaSessao(0);
}
