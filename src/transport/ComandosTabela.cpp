/*
 * Builds the three SQL texts of a TUpdateSQL from plain column names: the columns feed the insert
 * and the update, the keys feed the `where` shared by the update and the delete.
 */
#include "transport/ComandosTabela.h"

#include "platform/db/TUpdateSQL.h"

void DefineComandosTabela(TUpdateSQL &us, const QString &tabela, const QStringList &colunas,
                          const QString &chave)
{
    DefineComandosTabela(us, tabela, colunas, QStringList{chave});
}

void DefineComandosTabela(TUpdateSQL &us, const QString &tabela, const QStringList &colunas,
                          const QStringList &chaves)
{
    QStringList parametros, atribuicoes;
    for (const QString &c : colunas) {
        parametros << u':' + c;
        atribuicoes << c + QStringLiteral(" = :") + c;
    }
    us.InsertSQL().SetText(QStringLiteral("insert into %1 (%2) values (%3)")
                               .arg(tabela, colunas.join(u','), parametros.join(u',')));
    QStringList condicoes;
    // `:OLD_` binds the key as it was before the edit, so a changed key still finds its row;
    // ccicccod and cciprocod give `ccicccod = :OLD_ccicccod and cciprocod = :OLD_cciprocod`.
    for (const QString &c : chaves)
        condicoes << c + QStringLiteral(" = :OLD_") + c;
    const QString onde = condicoes.join(QStringLiteral(" and "));
    us.ModifySQL().SetText(
        QStringLiteral("update %1 set %2 where %3").arg(tabela, atribuicoes.join(u','), onde));
    us.DeleteSQL().SetText(QStringLiteral("delete from %1 where %2").arg(tabela, onde));
}
