#pragma once

#include "platform/db/TUpdateSQL.h"

#include <QString>
#include <QStringList>

// The statements of an update object written from a table's column list: every column set from
// the record by its own parameter (":col"), rows found by `chave` (with ":OLD_" parameters).
inline QString ListaColunasSQL(const QStringList &colunas, const QString &prefixo = QString())
{
    QStringList l;
    for (const QString &c : colunas)
        l << prefixo + c;
    return l.join(QStringLiteral(", "));
}

inline void MontaAtualizacaoColunas(TUpdateSQL &us, const QString &tabela,
                                    const QStringList &colunas, const QString &chave)
{
    QStringList atribuicoes;
    for (const QString &c : colunas)
        atribuicoes << c + QStringLiteral(" = :") + c;
    us.ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                           atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                           chave);
    us.InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                           ListaColunasSQL(colunas) + QStringLiteral(") values (") +
                           ListaColunasSQL(colunas, QStringLiteral(":")) + u')');
    us.DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") +
                           chave);
}
