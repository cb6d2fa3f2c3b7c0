#include "finance/receivables/ColunasTabela.h"

#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

void DeclaraColunasTabela(TQuery &query, TUpdateSQL &us, const QString &tabela,
                          std::initializer_list<TColunaTabela> colunas, const QStringList &chaves,
                          const QStringList &semGravar)
{
    QStringList nomes;
    for (const TColunaTabela &coluna : colunas) {
        const QString nome = QString::fromLatin1(coluna.Nome);
        query.AddField(nome, coluna.Tipo, coluna.Tamanho);
        if (!semGravar.contains(nome))
            nomes << nome;
    }

    QStringList parametros;
    QStringList atribuicoes;
    for (const QString &nome : std::as_const(nomes)) {
        parametros << QLatin1Char(':') + nome;
        atribuicoes << nome + QStringLiteral(" = :") + nome;
    }
    QStringList condicoes;
    for (const QString &chave : chaves)
        condicoes << chave + QStringLiteral(" = :OLD_") + chave;
    const QString onde = condicoes.join(QStringLiteral(" and "));

    us.InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                           nomes.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                           parametros.join(QStringLiteral(", ")) + QStringLiteral(")"));
    us.ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                           atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                           onde);
    us.DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") +
                           onde);
}
