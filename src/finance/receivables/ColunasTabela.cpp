/*
 * Builds a dataset's fields and its insert, update and delete statements from one list of columns,
 * so that fields and SQL stay in step. The general function declares each column on the query,
 * collects the writable names and joins them into the three texts of the update object. The title
 * function hands it the columns and keys of cpr, with the caller's unwritten columns passed
 * through. Nothing is executed here, and names go into the SQL as given.
 */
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
        // A column in semGravar is still a field of the query and can be read, but it enters
        // neither the insert nor the set list, so an update leaves its stored value alone.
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
    // Rows are matched by the key values from before the edit, because key columns may also stand
    // in the set list: with key a changed from 1 to 2, the row is found by OLD_a = 1. At least one
    // key is needed, or the texts end in a bare "where".
    for (const QString &chave : chaves)
        condicoes << chave + QStringLiteral(" = :OLD_") + chave;
    const QString onde = condicoes.join(QStringLiteral(" and "));

    us.InsertSQL().SetText(QStringLiteral("insert into ") + tabela + QStringLiteral(" (") +
                           nomes.join(QStringLiteral(", ")) + QStringLiteral(") values (") +
                           parametros.join(QStringLiteral(", ")) + QStringLiteral(")"));
    // For table t with columns a and b and key a this gives "update t set a = :a, b = :b where a =
    // :OLD_a".
    us.ModifySQL().SetText(QStringLiteral("update ") + tabela + QStringLiteral(" set ") +
                           atribuicoes.join(QStringLiteral(", ")) + QStringLiteral(" where ") +
                           onde);
    us.DeleteSQL().SetText(QStringLiteral("delete from ") + tabela + QStringLiteral(" where ") +
                           onde);
}

void DeclaraColunasTitulo(TQuery &query, TUpdateSQL &us, const QStringList &semGravar)
{
    // The ftString columns carry a length and the others pass 0. The key list names the company
    // first, which affects the order of the where conditions but not that of the fields.
    DeclaraColunasTabela(query, us, QStringLiteral("cpr"),
                         {
                             {"cprcod", ftInteger, 0},
                             {"cprdocserie", ftString, 10},
                             {"cprempparcod", ftInteger, 0},
                             {"cprtipo", ftString, 3},
                             {"cprmodg", ftString, 2},
                             {"cprparcod", ftInteger, 0},
                             {"cprdocnum", ftInteger, 0},
                             {"cprprev", ftString, 1},
                             {"cprdemi", ftDateTime, 0},
                             {"cprdlan", ftDateTime, 0},
                             {"cprvt", ftFloat, 0},
                             {"cprvtpg", ftFloat, 0},
                             {"cprfunparcod", ftInteger, 0},
                             {"cprnat", ftString, 1},
                             {"cprrcaparcod", ftInteger, 0},
                             {"cprdevparcod", ftInteger, 0},
                             {"cprobs", ftString, 250},
                             {"cpr_cart_codigo", ftInteger, 0},
                             {"cpr_conta_id", ftInteger, 0},
                             {"cpr_cc_id", ftInteger, 0},
                             {"cpr_notafiscal", ftString, 20},
                             {"cprsta", ftString, 1},
                             {"cpr_d_competencia", ftDate, 0},
                             {"cprnfcod", ftInteger, 0},
                             {"cprservcod", ftInteger, 0},
                             {"cprctecod", ftInteger, 0},
                             {"cprfolhacod", ftInteger, 0},
                             {"cprprovisionado", ftString, 1},
                             {"cprccpcgcccod", ftInteger, 0},
                             {"cprccpcgpcgcod", ftInteger, 0},
                             {"cprpcgcod", ftInteger, 0},
                             {"cpr_ccc_id", ftInteger, 0},
                         },
                         {QStringLiteral("cprempparcod"), QStringLiteral("cprcod")}, semGravar);
}
