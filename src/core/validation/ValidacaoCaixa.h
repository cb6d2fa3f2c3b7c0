#pragma once

#include <QDate>
#include <QDateTime>

class TCustomEdit;

// Money may not move into a cash register on a day it has already closed: the register of the
// current company is closed for every date up to its latest closing (`max(cxf.cxfdfech)`),
// compared by day; a register never closed is open for every date.

// The register's latest closed day in the current company (max(cxfdfech)); the null date
// 01/01/1500 when it was never closed.
QDate RetornaDataFechamentoCaixa(int caixa);
// The closing rule itself: true when the day of `data` comes after the register's latest closed
// day (times are not compared). No range check of the code; a register never closed is open for
// every date.
bool DataAposFechamentoCaixa(int caixa, const QDate &data);
bool DataAposFechamentoCaixa(int caixa, const QDateTime &data);
// The same, telling the latest closed day it compared with (one read), for the messages that
// name it.
bool DataAposFechamentoCaixa(int caixa, const QDate &data, QDate &ultimoFechamento);
// The other side of the same rule: the register has a closing on or after the date (by day).
bool CaixaFechadoNaData(int caixa, const QDate &data);
// The same rule for a register of the given company (a movement's own company).
QDate RetornaDataFechamentoCaixa(int empresa, int caixa);
bool CaixaFechadoNaData(int empresa, int caixa, const QDate &data);

// True when the date is open; raises "Informe o Caixa." for a register code of 0 or less and
// "Data de Lançamento não permitida. Caixa fechado." for a closed date. For service code.
bool ValidaDataLancamentoCaixaExcecao(int caixa, const QDate &data);
bool ValidaDataLancamentoCaixaExcecao(int caixa, const QDateTime &data);

// The same check on the register code typed in an edit, for screens: an empty or non-numeric
// code shows "Informe o Caixa." (the edit takes the focus when it is enabled and writable) and a
// closed date "Data de Lançamento não permitida. Caixa fechado.", as warnings, and gives false.
bool ValidaDataLancamentoCaixaEdit(TCustomEdit *edit, const QDate &data);
bool ValidaDataLancamentoCaixaEdit(TCustomEdit *edit, const QDateTime &data);
