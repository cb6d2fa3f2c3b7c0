#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QString>

// Money cuts, instalments from a list of day terms, and typed dates. Money is a double; the
// two-decimal cut works on the value's decimal text so that 0.29 stays 0.29. Instalments are
// cut (not rounded) and the first one takes the remainder.

// The value cut (not rounded) to `decimais` decimals; 0 decimals gives the integer part.
double TruncaDecimais(int decimais, double valor);
double TruncaDuasCasas(double valor);
// A money value as the screens and messages show it: "#,##0.00" (1.234,50).
QString FormataValor(double valor);
// Rounded to two decimals, halves away from zero ("#0.00").
double ArredondaDuasCasas(double valor);

// `saida` becomes an array of `quantidade` doubles, each the total / quantidade cut to two
// decimals, the first one with the remainder: 100 in 3 -> 33.34, 33.33, 33.33. A count of 0 or
// less leaves `saida` untouched; a count above MaximoParcelas raises Exception
// (MensagemQuantidadeParcelas) before anything is allocated.
void DivideValorParcelas(int quantidade, Variant &saida, double total);

// The most instalments a payment condition can have (its term list holds at most 255 terms).
inline constexpr int MaximoParcelas = 255;
inline const QString MensagemQuantidadeParcelas =
    QStringLiteral("Quantidade de parcelas inválida: %1. O máximo é %2.");

// One instalment: due date (a variant holding a date) and value.
struct TParcelaPrazo
{
    Variant Vencimento;
    double Valor = 0;
};

// Kind 1: one instalment per term of `prazos` ('30;60;90'), due on base date + the term's
// days, values split as DivideValorParcelas does. Any other kind leaves `saida` untouched.
// A term that is not a whole number raises EConvertError.
void CalculaParcelasPorPrazos(const QString &prazos, int tipo, QList<TParcelaPrazo> &saida,
                              double total, const QDate &dataBase);

// Number of terms in a ';' list, a trailing ';' adding none ('' counts as one term).
int ContaPrazos(const QString &prazos);

// The integers of a ';' list sorted ascending, ';'-separated: '60; 30;;90' -> '30;60;90'.
// Spaces and one leading ';' are removed before runs of ';' are collapsed, so ';;30' keeps an
// empty first term. Raises EConvertError on a term that is not a whole number.
QString OrdenaListaInteiros(const QString &prazos);

// Completes a typed date to dd/mm/yyyy: '1/2/9' -> '01/02/2009', '/ /' -> '00/00/0000'.
// Raises EConvertError when a part is not a number.
QString CompletaData(const QString &texto);

// Days of the month (Gregorian calendar, so February 2100 has 28); 30 for a month outside
// 1..12.
int DiasNoMes(int mes, int ano);

// The check behind the typed-date validation: empty text and blank masks are accepted; a text
// with a space or "_" left, or an impossible date, is refused. Raises EConvertError when a
// part that must be a number is not.
bool DataDigitadaValida(const QString &texto);

inline const QString MensagemDataIncorreta = QStringLiteral("A data está incorreta.");
