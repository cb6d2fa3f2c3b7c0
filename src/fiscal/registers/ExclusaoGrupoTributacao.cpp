/*
 * Lists the lookups that show whether a tax group's code is still in use, under one refusal text;
 * one row found is enough, hence the limit.
 */
#include "fiscal/registers/ExclusaoGrupoTributacao.h"

QList<TVerificacaoExclusao> VerificacoesExclusaoGT()
{
    const QString emUso =
        QStringLiteral("Exclusão Rejeitada. Grupo de Tributação está sendo utilizado em Produto!");
    return {
        {QStringLiteral("select tribgtcod from trib where tribgtcod=:0 limit 1"), emUso},
        {QStringLiteral("select 1 from est where estgtcode = :0 or estgtcodi = :0 or "
                        "estgtcodme = :0 or estgtcodmi = :0 or estgtcodecf = :0 limit 1"),
         emUso},
    };
}
