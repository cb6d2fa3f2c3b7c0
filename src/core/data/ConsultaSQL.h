#pragma once

#include "platform/rtl/Variant.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class TDataSet;
class TQuery;

// Ad-hoc SQL on the shared connection dbvux(). Every statement takes part in whatever
// transaction is open on it.
//
// Parameters are positional (":0", ":1" …) and come in one argument: an array gives element i
// to the statement's i-th parameter; any other value goes to the first parameter, and is
// ignored by a statement without parameters (callers then pass ''). Values are always bound,
// never pasted into the text.

// The first row of a SELECT. One column: its value; two or more: an array with one element
// per column. NULL (and every column when there is no row) becomes the column's typed
// default: '' for text, 0 for numbers, False, 01/01/1500 for dates, 00:00:00 for times,
// 01/01/1500 00:00 for date-times. An open failure raises as AbreTabela does. A caller that
// must tell "no row" or NULL apart uses RetornaLinhaSQL.
Variant RetornaValorSQL(const QString &sql, const Variant &params = Variant());

// The first row of a SELECT as RetornaValorSQL gives it, but NULL stays NULL; nothing when the
// SELECT returns no row.
std::optional<Variant> RetornaLinhaSQL(const QString &sql, const Variant &params = Variant());

// True when the SELECT returns a row. Database errors pass unchanged.
bool ExisteRegistroSQL(const QString &sql, const Variant &params = Variant());

// The SELECT, open, handed to the caller. Database errors pass unchanged.
std::unique_ptr<TQuery> AbreConsultaSQL(const QString &sql, const Variant &params = Variant());

// Runs a statement that returns no rows (or a server function run as a statement).
void ExecutaSQL(const QString &sql, const Variant &params = Variant());

// Opens a closed dataset under the hourglass cursor; true when it is open. An already open
// dataset is left alone (cursor untouched). A failure raises "Erro na abertura da tabela", two
// carriage returns and the refusal's Portuguese text (TextoRecusaBanco) or else the error's
// message; the statement never reaches the user, it goes to the log (stderr) with the error. A
// database error keeps its class, SQLSTATE and lost-connection flag. A lost connection ("Perda
// de conexão com o servidor.") and a text the data layer refused before sending it (a NUL
// character) are told in Portuguese alone.
bool AbreTabela(TDataSet &dataSet);

// A query on the database bound to TControleTransacao, opened through AbreTabela.
std::unique_ptr<TQuery> AbreQuery(const QString &sql);

// The database server's current date and time.
QDateTime DataHoraServidor();
// Test seam: a clock that DataHoraServidor answers from instead of the server (printouts that
// show the date are compared byte for byte). Returns the previous one; an empty function
// restores the server's clock.
using TRelogioServidor = std::function<QDateTime()>;
TRelogioServidor DefineRelogioServidor(TRelogioServidor relogio);
