#pragma once

#include <QString>
#include <QStringList>

class TQuery;
class TUpdateSQL;

// Columns of a table the server computes itself (generated), which no statement may write.
QStringList ColunasGeradas(const QString &tabela);

// The insert statement of a cached query's pending new rows ("select *" queries over tables
// with many columns): the columns some new row gives a value, never a generated column nor the
// second name of a column pair (a value given only under the second name is moved to the first
// name in the row first). New rows that leave a column empty write NULL into it.
void MontaInsercaoLinhas(TQuery &query, TUpdateSQL &us, const QString &tabela);

// The modify and delete statements of such a query, keyed by `chaves`: every column but the
// keys, the generated ones and second names of pairs (an update writes only what the row
// changed).
void MontaAlteracaoLinhas(TQuery &query, TUpdateSQL &us, const QString &tabela,
                          const QStringList &chaves);
