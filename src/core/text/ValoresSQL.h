#pragma once

#include "platform/rtl/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

// Mapping between values and their stored codes through parallel lists, display text of
// variants, numbers as SQL literals, and SQL conditions from lists of codes and ranges.

// The text paired with the key equal to `valor` (the last equal key wins); empty when none.
QString MapeiaValorParaTexto(const Variant &valor, const QStringList &textos,
                             const QList<Variant> &chaves);

// The value paired with `texto`, compared without regard to case (last match wins). When none
// matches, `encontrado` is false and the first value is returned. A paired value of -1 counts
// as not found (-1 is the "no value" mark of these tables).
Variant MapeiaTextoParaValor(bool &encontrado, const QString &texto, const QStringList &textos,
                             const QList<Variant> &valores);

// The integer paired with the key equal to `valor`; -1 when none.
int MapeiaValorParaInteiro(const Variant &valor, const QList<int> &inteiros,
                           const QList<Variant> &chaves);

// The value paired with `inteiro`; when none, `encontrado` is false and the first value.
Variant MapeiaInteiroParaValor(bool &encontrado, int inteiro, const QList<int> &inteiros,
                               const QList<Variant> &valores);

QString BooleanoParaSN(bool valor);

// Emission type: 0 own issue "P", 1 issued by another party "T".
QString TipoEmissaoParaTexto(int tipo);
int TextoParaTipoEmissao(bool &encontrado, const QString &texto);

// Display text: integers "#0", floats "#,##0.00", dates as the session shows them (the empty
// date in full, "01/01/1500 00:00:00"), Booleans "Verdadeiro"/"Falso", Null and others empty.
QString VariantParaTexto(const Variant &valor);

// An array of the texts of each element when `valor` is an array, else the single text.
void VariantParaTextoArray(const Variant &valor, Variant &saida);

// True for Null, Empty, "", 0 and the empty dates (01/01/1500 and 30/12/1899 at midnight).
bool ValorVazio(const Variant &valor);

// The number as an SQL literal with four decimals: 1234.5 -> "1234.5000", 0.5 -> ".5000".
QString FormataValorSQL(double valor);

// SQL condition on column `campo` from formula items: plain numbers ("12"), closed ranges
// ("5-9"), open starts ("?-10", below) and open ends ("20-?", above):
//   ((procod in (1,3)) or (procod between 5 and 7) or (procod<10)) + " "
// Every item must be made of digits (the shape AnalisaFormula accepts) and the column an SQL
// name; anything else raises Exception "Sintaxe da fórmula incorreta.", so typed text never
// reaches the statement. An empty list gives a condition that matches nothing: "(1=0) ".
QString MontaCondicaoFaixas(const QString &campo, const QStringList &itens);

// The same items as a bare list " 1,3" (+ " "), ranges joined as in MontaCondicaoFaixas;
// `campo` may be empty when only plain numbers are expected. An empty list gives "".
QString MontaListaFaixas(const QString &campo, const QStringList &itens);
