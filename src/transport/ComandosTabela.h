#pragma once

#include <QString>
#include <QStringList>

class TUpdateSQL;

// The insert, update and delete of one table's row for a cached query: `colunas` written by the
// insert and the update (each bound as ":column"), the row found by its single key column
// (":OLD_key").
void DefineComandosTabela(TUpdateSQL &us, const QString &tabela, const QStringList &colunas,
                          const QString &chave);

// The same for a row found by several key columns (each ":OLD_column").
void DefineComandosTabela(TUpdateSQL &us, const QString &tabela, const QStringList &colunas,
                          const QStringList &chaves);
