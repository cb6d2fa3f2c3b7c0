#pragma once

#include "platform/db/DBTypes.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

class TQuery;
class TUpdateSQL;

// One column of a finance table as its data module declares it.
struct TColunaTabela
{
    const char *Nome;
    TFieldType Tipo;
    int Tamanho;
};

// Declares the persistent fields of `query` in the given order (key first) and writes the
// update object's statements over the columns: insert and modify over every column but those
// in `semGravar`, rows found by the `chaves` columns (":OLD_" parameters), delete by the keys.
void DeclaraColunasTabela(TQuery &query, TUpdateSQL &us, const QString &tabela,
                          std::initializer_list<TColunaTabela> colunas, const QStringList &chaves,
                          const QStringList &semGravar = {});

// Declares the columns of a title (`cpr`, rows found by company and code) on `query` and `us`
// as above; the data modules that edit titles differ only in the columns they leave unwritten.
// The code comes first and the series second: a data module takes its first two fields for its
// key and its description.
void DeclaraColunasTitulo(TQuery &query, TUpdateSQL &us, const QStringList &semGravar);
