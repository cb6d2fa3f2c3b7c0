#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

class TDataSource;
class TField;

// The write statements of a cached query, rebuilt from its fields before every post, so that an
// update writes only the columns the user changed and an insert only the columns that have a
// value (the database defaults fill the others).

// Builds the write statements of a cached query (the builder shows nothing itself):
// 1. Required fields, in field order: the first one without a value (text kinds '', others
//    NULL) takes the focus and TExcecaoDataSet is raised with "É obrigatório o preenchimento do
//    campo " + its display label in double quotes.
// 2. The columns taking part: data fields (not calculated), not read-only, not blobs or memos,
//    and never the second name of a column pair (see RegistraParColunas).
// 3. Editing a row of the database: the update object's modify statement becomes
//        update <tabela>
//         set
//        <c1> = :<c1>
//         , <c2> = :<c2>
//         where
//        <k1> = :OLD_<k1>
//         and <k2> = :OLD_<k2>
//    with the columns whose value differs from the one read, each normalised
//    (NormalizaEspacosCampo) as it is added; nothing changed keeps the previous statement.
// 4. Inserting (or editing a new row that is not in the database yet): the insert statement
//    becomes "insert into <tabela>", "(<c1>", " , <c2>", ")", "values", "(:<c1>", " , :<c2>", ")"
//    with the columns that are not NULL; none keeps the previous statement.
// `nomesChave` is one key name or an array of names. Other states: only step 1. A data source
// without a query with an update object is refused with an exception.
void MontaComandosGravacao(TDataSource *fonte, const QString &tabela, const Variant &nomesChave);

// Before-post of a cached query whose update object is rebuilt by MontaComandosGravacao: a
// missing required field is shown as a warning and the post stops silently (EAbort).
void MontaSQLGravacao(TDataSource *fonte, const QString &tabela, const Variant &nomesChave);

// Trims the field's text and reduces every run of blanks inside it to one blank; text fields
// only, and never the password column "ususenha" or a field whose tag is not 0. NULL stays NULL.
void NormalizaEspacosCampo(TField *campo);

// Column pairs: one column of a table known by two names, the first (physical) name and a
// second one kept equal to it by the table's trigger. A statement generated from fields names
// only the first: when a query has both, the second is left out, and a value given only under
// the second name (changed there, or the only one set on insert) is written under the first.
// The subsystem that creates a pair registers it at start-up.
void RegistraParColunas(const QString &tabela, const QString &primeiroNome,
                        const QString &segundoNome);
// The first name of the pair whose second name is `coluna` (case ignored); empty when the
// column is no second name.
QString PrimeiroNomeColuna(const QString &tabela, const QString &coluna);
// Forgets every registered pair (tests).
void LimpaParesColunas();
