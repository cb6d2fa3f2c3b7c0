#include "sales/Parcelas.h"

#include "core/text/Valores.h"

#include <QDate>

#include <cmath>

QList<TParcelaInfo> GeraParcelas(int quantidade, bool mensal, int intervaloDias, double total,
                                 const QDateTime &dataBase)
{
    QList<TParcelaInfo> parcelas;
    if (quantidade <= 0)
        return parcelas;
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
    // In cents, so that the values add up to the total exactly.
    const qint64 centavos = std::llround(ArredondaDuasCasas(total) * 100.0);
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
    const QDate base = dataBase.date();
    for (int i = 0; i < quantidade; ++i) {
        if (!mensal) {
            datas.append(dataBase.addDays(qint64(intervaloDias) * i));
            continue;
        }
        const QDate primeiroDoMes = QDate(base.year(), base.month(), 1).addMonths(i);
        const int dia = std::min(base.day(), primeiroDoMes.daysInMonth());
        datas.append(
            QDateTime(QDate(primeiroDoMes.year(), primeiroDoMes.month(), dia), QTime(0, 0)));
    }
}
