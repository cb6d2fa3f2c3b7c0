/*
 * Copies the priv rows of one login to another inside a transaction. Executar refuses empty
 * logins, returns early when both are the same, deletes the destination's rows when replacing, and
 * then inserts what is missing. One insert serves both modes, because after the delete its "not
 * exists" test finds nothing to skip.
 */
#include "shell/ServicoUsrCopiarPermissoes.h"

#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

TServicoUsrCopiarPermissoes::TServicoUsrCopiarPermissoes(const QString &loginOrigem,
                                                         const QString &loginDestino)
    : origem_(loginOrigem.trimmed()), destino_(loginDestino.trimmed())
{
}

void TServicoUsrCopiarPermissoes::Executar(bool adicionar)
{
    if (origem_.isEmpty())
        throw Exception(QStringLiteral("Informe o usuário de Origem"));
    if (destino_.isEmpty())
        throw Exception(QStringLiteral("Informe o usuário de Destino"));
    // A login copied onto itself already holds exactly its rights; replacing would first
    // delete the very rows it is copied from.
    if (origem_ == destino_)
        return;

    TEscopoTransacao transacao(this);
    if (!adicionar)
        ExecutaSQL(QStringLiteral("delete from priv where privusulogin = :0"), Variant(destino_));
    // Rows are matched by privmenuform. If the destination holds screen A and the source A and B,
    // adding inserts only B and leaves the destination's flags for A unchanged.
    ExecutaSQL(
        QStringLiteral(
            "insert into priv (privusulogin,priva,privi,prive,privmenuform) "
            "select cast(:0 as varchar(15)),o.priva,o.privi,o.prive,o.privmenuform from priv o "
            "where o.privusulogin = :1 and not exists (select 1 from priv d "
            "where d.privusulogin = cast(:0 as varchar(15)) and d.privmenuform = o.privmenuform)"),
        VarArrayOf({Variant(destino_), Variant(origem_)}));
    // Reached only when both statements succeeded; an exception leaves the scope unconfirmed.
    transacao.Confirmar();
}
