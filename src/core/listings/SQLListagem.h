#pragma once

#include <QString>

// The statements of the listing dialogs and the program-wide search state they share.
//
// A listing statement has one parameter, :0, compared with LIKE in its search condition (one
// expression followed by "like :0"), and one ORDER BY after that condition whose first word is
// the sort expression, optionally followed by DESC. It may end with ";" and may carry its own
// LIMIT. The dialogs open it with :0 = "%" and narrow it with the patterns of PadraoBusca.

// Set by screens that want a column switch to sort descending (invoice and payroll searches);
// cleared when a record-search, cached or multiple-choice dialog closes.
extern bool OrdemDecrescenteBusca;
// Index of the column last chosen for search and sort in the record-search, cached and
// multiple-choice dialogs (and search screens of other subsystems).
extern int ColunaBuscaAtual;
// Statement last run on the cached listing's query (TDMLoc).
extern QString UltimoSQLListagem;
// Column selected when the cached listing (or a search screen) was last closed.
extern int ColunaListagemSalva;

// Row limits of the listings.
constexpr int LimiteListagem = 50;
constexpr int LimitePesquisaRegistro = 200;

// True when the statement has a LIMIT clause of its own (any case).
bool SQLTemLimite(const QString &sql);

// The statement ready to run: a trailing ";" removed and, when limite > 0 and the statement
// has no LIMIT of its own, " limit <limite>" appended.
QString PreparaSQLListagem(const QString &sql, int limite);

// How a column switch orders the rewritten statement.
enum class TDirecaoBusca {
    // Always descending (the single-choice dialog).
    Decrescente,
    // The old DESC stays when there was one; otherwise descending when OrdemDecrescenteBusca
    // is set (typed switches of the record-search, cached and multiple-choice dialogs).
    MantemAnterior,
    // Descending when the old order was ascending and the column is clicked again
    // (mesmaColuna); otherwise ascending (title clicks through SelecionaColunaBusca).
    Alterna
};

// The statement rewritten to search and sort by the result column `coluna`: the expression
// before "like :0" becomes UPPER(cast(E as varchar(254))) and the sort expression becomes E,
// where E is the column's expression in the select list ("expr as coluna") or the column name
// itself. Only those two places change: the rest of the text (string literals included) keeps
// its case. A statement without "like :0" followed by ORDER BY comes back unchanged.
QString ReescreveSQLColuna(const QString &sql, const QString &coluna, TDirecaoBusca direcao,
                           bool mesmaColuna = false);

// The sort expression of the statement's ORDER BY (empty when it has none).
QString ExpressaoOrdenacao(const QString &sql);

// The LIKE pattern of a typed search: "%" for an empty text; otherwise the text with its LIKE
// wildcards and escape character escaped (so "%", "_" and "\" match themselves), every blank
// made "%", a "%" at the end and, on text columns other than "mundes", one at the start.
QString PadraoBusca(const QString &texto, bool colunaTexto, const QString &nomeColuna);

// "\", "%" and "_" preceded by "\" (the default LIKE escape character).
QString EscapaCuringasLike(const QString &texto);
