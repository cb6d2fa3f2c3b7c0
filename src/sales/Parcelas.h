#pragma once

#include <QDateTime>
#include <QList>

// Instalment schedule of a total: values split in cents, due dates on the same day of
// successive months or at a fixed interval of days. The payment-plan grids of the order and
// service-note screens fill their rows from GeraParcelas.

// One instalment: number from 1, value, due date.
struct TParcelaInfo
{
    int Numero = 0;
    double Valor = 0;
    QDateTime Vencimento;
};

// `quantidade` instalments: item i numbered i + 1, with the i-th value of
// DivideValorParcelasFinanceiro and the i-th date of GeraDatasParcelas. Empty for a count of 0
// or less. A count above MaximoParcelas (core/text/Valores.h) raises Exception
// (MensagemQuantidadeParcelas) before anything is allocated, here and in the two routines below.
QList<TParcelaInfo> GeraParcelas(int quantidade, bool mensal, int intervaloDias, double total,
                                 const QDateTime &dataBase);

// `valores` becomes `quantidade` values of total / quantidade cut to cents, the first one
// carrying the remainder, so that they add up to the total rounded to cents: 100 in 3 ->
// 33.34, 33.33, 33.33; 0.05 in 10 -> 0.05 and nine 0.00. A count of 0 or less leaves
// `valores` untouched.
void DivideValorParcelasFinanceiro(int quantidade, QList<double> &valores, double total);

// `datas` becomes `quantidade` due dates, the first being the base date. Monthly: the base day
// of each following month (no time of day); a month without that day (29 to 31) takes its last
// day and the later months the base day again (31/01 -> 28/02 -> 31/03). Otherwise: the base
// date (with its time) plus intervaloDias x i days. Empty for a count of 0 or less.
void GeraDatasParcelas(int quantidade, bool mensal, int intervaloDias, const QDateTime &dataBase,
                       QList<QDateTime> &datas);

// The most days between two instalments of an interval schedule.
inline constexpr int MaximoIntervaloParcelas = 365;

// The negotiated plan's generation as typed on the order screen's "Plano Negociado" page.
struct TPlanoNegociadoDigitado
{
    int Quantidade = 0;
    int Cobranca = 0;
    int Intervalo = 30;
    QDateTime PrimeiroVencimento;
};

// Reads the page's edits before anything is generated: the count (empty: 0, every instalment
// removed; not a whole number or above MaximoParcelas: refused), the collection type's code
// (required with a count; digits only), the interval in days (empty: 30; 1 to
// MaximoIntervaloParcelas) and the first due date (a date that exists). A refusal raises
// Exception with the program's texts: MensagemQuantidadeParcelas, "Informe a Cobrança.",
// "Valor inválido para o campo.", "Intervalo entre parcelas inválido: N. Informe de 1 a 365
// dias." and "Data inválida, proceda a correção.".
TPlanoNegociadoDigitado LePlanoNegociado(const QString &quantidade, const QString &cobranca,
                                         const QString &intervalo, const QString &vencimento);
