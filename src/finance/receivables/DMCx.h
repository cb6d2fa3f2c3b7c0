#pragma once

#include "core/data/DataModuleBase.h"

#include <QDateTime>

// The cash register or bank account (cx) opened by code (parameter 0), rows found by the code,
// and the open-for-posting check of a register on a date.
class TDMCx : public TDataModuleBase
{
    Q_OBJECT
public:
    explicit TDMCx(QObject *parent = nullptr);

    // False for register 0; otherwise true when the date, by day, lies after the register's
    // last closing (the closing rule of core: ValidacaoCaixa.h). Never closed: open.
    static bool CaixaAbertoNaData(int caixa, const QDateTime &data);
    // CaixaAbertoNaData, showing the warning "Data de Lançamento não permitida. Caixa fechado
    // para a Data : " + dd/mm/yyyy when it is false.
    static bool ValidaCaixaAbertoNaData(int caixa, const QDateTime &data);
};
