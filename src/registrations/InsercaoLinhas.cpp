#include "registrations/InsercaoLinhas.h"

#include "core/data/ConsultaSQL.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QSet>

QStringList ColunasGeradas(const QString &tabela)
{
    QStringList colunas;
    auto q = AbreConsultaSQL(QStringLiteral("select column_name from information_schema.columns "
                                            "where table_name = :0 and is_generated = 'ALWAYS'"),
                             tabela);
    for (; !q->Eof(); q->Next())
        colunas << q->Fields(0).AsString();
    return colunas;
}

void MontaInsercaoLinhas(TQuery &query, TUpdateSQL &us, const QString &tabela)
{
    const QStringList geradas = ColunasGeradas(tabela);
    QStringList colunas;
    QSet<QString> vistas;
    query.DisableControls();
    try {
        for (query.First(); !query.Eof(); query.Next()) {
            if (query.UpdateStatus() != usInserted)
                continue;
            for (int i = 0; i < query.FieldCount(); ++i) {
                const TField &f = query.Fields(i);
                const QString nome = f.FieldName();
                if (f.Calculated() || f.IsNull() || vistas.contains(nome) || geradas.contains(nome))
                    continue;
                vistas.insert(nome);
                colunas << nome;
            }
        }
    } catch (...) {
        query.EnableControls();
        throw;
    }
    query.EnableControls();
    QStringList parametros;
    for (const QString &c : colunas)
        parametros << u':' + c;
    us.InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                           colunas.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                           parametros.join(QStringLiteral(", ")) + u')');
}

void MontaAlteracaoLinhas(TQuery &query, TUpdateSQL &us, const QString &tabela,
                          const QStringList &chaves)
{
    const QStringList geradas = ColunasGeradas(tabela);
    QStringList atribuicoes;
    for (int i = 0; i < query.FieldCount(); ++i) {
        const TField &f = query.Fields(i);
        const QString nome = f.FieldName();
        if (f.Calculated() || geradas.contains(nome) || chaves.contains(nome))
            continue;
        atribuicoes << nome + QStringLiteral(" = :") + nome;
    }
    QStringList onde;
    for (const QString &chave : chaves)
        onde << chave + QStringLiteral(" = :OLD_") + chave;
    const QString condicao = QStringLiteral(" where ") + onde.join(QStringLiteral(" and "));
    us.ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                           atribuicoes.join(QStringLiteral(", ")) + condicao);
    us.DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + condicao);
}
