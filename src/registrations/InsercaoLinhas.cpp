/*
 * Composes the insert, update and delete text a TUpdateSQL uses to write back a cached query, from
 * the query's own fields instead of fixed lists. Both builders first ask ColunasGeradas for the
 * columns to leave out, and that answer is shared by the whole process. The insert depends on the
 * rows waiting in the cache, so it has to be built after they are posted and before the updates
 * are applied. The update and delete depend only on the field list and the keys.
 */
#include "registrations/InsercaoLinhas.h"

#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QHash>
#include <QSet>

#include <vector>

QStringList ColunasGeradas(const QString &tabela)
{
    // The schema's, read once a process for each database and table: every invoice posted
    // asks for them again (information_schema is slow to read).
    static QHash<QString, QStringList> lidas;
    const TDatabaseParams banco = dbvux().Params();
    // The connection is part of the key, so tables of the same name in two databases keep separate
    // entries. A column that becomes generated later is noticed only when the process starts
    // again.
    const QString chave = banco.Servername + u'\n' + QString::number(banco.Port) + u'\n' +
                          banco.Database + u'\n' + tabela;
    auto achada = lidas.constFind(chave);
    if (achada != lidas.constEnd())
        return achada.value();
    QStringList colunas;
    auto q = AbreConsultaSQL(QStringLiteral("select column_name from information_schema.columns "
                                            "where table_name = :0 and is_generated = 'ALWAYS'"),
                             tabela);
    for (; !q->Eof(); q->Next())
        colunas << q->Fields(0).AsString();
    lidas.insert(chave, colunas);
    return colunas;
}

void MontaInsercaoLinhas(TQuery &query, TUpdateSQL &us, const QString &tabela)
{
    const QStringList listaGeradas = ColunasGeradas(tabela);
    const QSet<QString> geradas(listaGeradas.begin(), listaGeradas.end());
    QStringList colunas;
    QSet<QString> nomes;
    // the fields already named or never to be named: each row looks only at the others
    std::vector<bool> vistas(size_t(query.FieldCount()), false);
    // The scan moves the query's own cursor, so the controls are held still meanwhile. The cursor
    // is not put back: the caller finds the query at its end.
    query.DisableControls();
    try {
        for (query.First(); !query.Eof(); query.Next()) {
            if (query.UpdateStatus() != usInserted)
                continue;
            for (int i = 0; i < query.FieldCount(); ++i) {
                if (vistas[size_t(i)])
                    continue;
                const TField &f = query.Fields(i);
                if (f.Calculated() || geradas.contains(f.FieldName())) {
                    vistas[size_t(i)] = true;
                    continue;
                }
                // An empty field is not marked as seen, because a later row may still fill it.
                // With row 1 giving only a and row 2 giving a and b, the list becomes a, b, and
                // row 1 writes NULL in b.
                if (f.IsNull())
                    continue;
                vistas[size_t(i)] = true;
                if (!nomes.contains(f.FieldName())) {
                    nomes.insert(f.FieldName());
                    colunas << f.FieldName();
                }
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
    // The OLD_ parameters carry the key as it was read, so the row is still found after an edit of
    // its key. Keys a and b give "where a = :OLD_a and b = :OLD_b". At least one key is required,
    // since the condition is appended in any case.
    for (const QString &chave : chaves)
        onde << chave + QStringLiteral(" = :OLD_") + chave;
    const QString condicao = QStringLiteral(" where ") + onde.join(QStringLiteral(" and "));
    us.ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                           atribuicoes.join(QStringLiteral(", ")) + condicao);
    us.DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + condicao);
}
