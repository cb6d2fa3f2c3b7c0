#pragma once

#include <QString>
#include <QStringList>

class TQuery;
class TUpdateSQL;

// Columns of a table the server computes itself (generated), which no statement may write.
QStringList ColunasGeradas(const QString &tabela);

// The write statements of a cached query's rows ("select *" queries over tables with many
// columns, whose column pairs are kept equal by the table's trigger): the insert names every
// column some new row gives a value (rows that leave it empty write NULL; a value given under
// either name of a pair reaches both, the first name winning when a row gives both); the
// modify names every column but the keys, and writes only those the row changed. Generated
// columns are never named.
void MontaInsercaoLinhas(TQuery &query, TUpdateSQL &us, const QString &tabela);

// The modify and delete statements, keyed by `chaves`.
void MontaAlteracaoLinhas(TQuery &query, TUpdateSQL &us, const QString &tabela,
                          const QStringList &chaves);
