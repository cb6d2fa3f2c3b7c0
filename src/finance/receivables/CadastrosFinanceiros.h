#pragma once

#include <QString>

// Rules that live with the finance registers.

// Kind codes of a cash register (cx.cxtipo): only a bank requires bank data.
constexpr int TipoCaixaCaixa = 0;
constexpr int TipoCaixaTemporario = 1;
constexpr int TipoCaixaBanco = 2;

// The kind code of a cash register's kind text, case ignored: "CAIXA" 0, "TEMPORARIO" 1,
// "BANCO" 2; any other text ("TRANSITORIO" included) 0.
int ConverteTipoCaixa(const QString &tipo);

// The standard listing of collection types of the title, settlement, search and reconciliation
// screens: code, description and the two flags as text ("BAIXA AUTOMATICA", "LANC NO CAIXA" or
// "-"), for descriptions like parameter 0, ordered by description.
QString SQLListagemTiposCobranca();
