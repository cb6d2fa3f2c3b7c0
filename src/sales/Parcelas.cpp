/*
 * Splits a total into instalments and reads the plan the user typed. GeraParcelas takes the values
 * and the dates from two routines that fill lists of the same length, then pairs them by position.
 * Those two check the count limit themselves, so they can also be called on their own.
 * LePlanoNegociado only validates and converts text; it generates nothing.
 */
#include "sales/Parcelas.h"

#include "core/text/Valores.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

#include <QDate>

#include <cmath>

namespace {

void VerificaQuantidade(int quantidade)
{
    if (quantidade > MaximoParcelas)
        throw Exception(MensagemQuantidadeParcelas.arg(quantidade).arg(MaximoParcelas));
}

} // namespace

QList<TParcelaInfo> GeraParcelas(int quantidade, bool mensal, int intervaloDias, double total,
                                 const QDateTime &dataBase)
{
    QList<TParcelaInfo> parcelas;
    if (quantidade <= 0)
        return parcelas;
    VerificaQuantidade(quantidade);
    QList<double> valores;
    QList<QDateTime> datas;
    DivideValorParcelasFinanceiro(quantidade, valores, total);
    GeraDatasParcelas(quantidade, mensal, intervaloDias, dataBase, datas);
    for (int i = 0; i < quantidade; ++i)
        parcelas.append(TParcelaInfo{i + 1, valores.at(i), datas.at(i)});
    return parcelas;
}

void DivideValorParcelasFinanceiro(int quantidade, QList<double> &valores, double total)
{
    if (quantidade <= 0)
        return;
    VerificaQuantidade(quantidade);
    // In cents, so that the values add up to the total exactly.
    const qint64 centavos = std::llround(ArredondaDuasCasas(total) * 100.0);
    // Integer division cuts toward zero and the first instalment takes the rest: 200.00 in 7 is
    // 20000 cents, a part of 2857, and 20000 - 6 x 2857 = 2858 for the first.
    const qint64 parte = centavos / quantidade;
    valores.clear();
    valores.append(double(centavos - parte * (quantidade - 1)) / 100.0);
    for (int i = 1; i < quantidade; ++i)
        valores.append(double(parte) / 100.0);
}

void GeraDatasParcelas(int quantidade, bool mensal, int intervaloDias, const QDateTime &dataBase,
                       QList<QDateTime> &datas)
{
    datas.clear();
    if (quantidade <= 0)
        return;
    VerificaQuantidade(quantidade);
    const QDate base = dataBase.date();
    for (int i = 0; i < quantidade; ++i) {
        if (!mensal) {
            // Widened before multiplying, so that a long interval times the index cannot overflow
            // an int.
            datas.append(dataBase.addDays(qint64(intervaloDias) * i));
            continue;
        }
        // Counted from the first of the base month, a day that every month has, and not from the
        // previous due date; otherwise a shortened day would stick. Base 30/01 gives 28/02 in a
        // common year, then 30/03.
        const QDate primeiroDoMes = QDate(base.year(), base.month(), 1).addMonths(i);
        const int dia = std::min(base.day(), primeiroDoMes.daysInMonth());
        datas.append(
            QDateTime(QDate(primeiroDoMes.year(), primeiroDoMes.month(), dia), QTime(0, 0)));
    }
}

TPlanoNegociadoDigitado LePlanoNegociado(const QString &quantidade, const QString &cobranca,
                                         const QString &intervalo, const QString &vencimento)
{
    const QString invalido = QStringLiteral("Valor inválido para o campo.");
    auto inteiro = [&](const QString &texto, int vazio) {
        const QString t = texto.trimmed();
        if (t.isEmpty())
            return vazio;
        // Signs and separators are refused too: "-3" and "2,5" raise, so no number read here is
        // negative.
        for (const QChar c : t)
            if (c < u'0' || c > u'9')
                throw Exception(invalido);
        bool ok = false;
        const qlonglong v = t.toLongLong(&ok);
        // Beyond any limit below: refused as too large by the caller's check.
        return ok && v <= 1000000 ? int(v) : 1000001;
    };
    TPlanoNegociadoDigitado plano;
    plano.Quantidade = inteiro(quantidade, 0);
    VerificaQuantidade(plano.Quantidade);
    // Checked even with a count of 0, when the collection type and the first due date below are no
    // longer read.
    plano.Intervalo = inteiro(intervalo, 30);
    if (plano.Intervalo < 1 || plano.Intervalo > MaximoIntervaloParcelas)
        throw Exception(QStringLiteral("Intervalo entre parcelas inválido: %1. Informe de 1 a %2 "
                                       "dias.")
                            .arg(intervalo.trimmed())
                            .arg(MaximoIntervaloParcelas));
    if (plano.Quantidade <= 0)
        return plano;
    plano.Cobranca = inteiro(cobranca, 0);
    if (plano.Cobranca <= 0)
        throw Exception(QStringLiteral("Informe a Cobrança."));
    QDate data;
    if (!TryStrToDate(vencimento.trimmed(), data) || !data.isValid())
        throw Exception(QStringLiteral("Data inválida, proceda a correção."));
    plano.PrimeiroVencimento = QDateTime(data, QTime(0, 0));
    return plano;
}
