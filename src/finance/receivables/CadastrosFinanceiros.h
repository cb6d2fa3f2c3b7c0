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

// The account lookup of the finance screens: kind 1 the description of a code (":0"), kind 2 the
// listing by description (code, description, chart code, group), the description being
// "account (group) - Credito" or "- Debito" by the account's kind; `condicao` (" and …", the
// caller's own text) chooses the accounts. Any other kind leaves `sql` as it is.
void SQLLookupConta(int tipo, const QString &condicao, QString &sql);
