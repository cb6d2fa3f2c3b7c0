#pragma once

#include "platform/ui/Colors.h"

#include <QString>

class QWidget;
class TDataSet;
class TDataSource;
class TDBGrid;
class TQuery;

// The statement over the open receivable titles of a client (or of every client of a client
// group) with the client's summary repeated on each row: first and last purchase, the largest
// sale invoice, the longest payment delay, the overdue amount, the block flag and note; per
// title its dates, status, document kind, value, days overdue (never negative) and interest
// and amount with interest from f_calc_juros. One routine for the three screens that show it,
// each with its own columns and conditions, all ordered by due date.
enum class TExtratoDocumentos {
    // The order screen's statement page: statuses LA DD DR RE EP PT, the guarantor column;
    // :0 the client.
    PaginaPedido,
    // The client-group popup: the group's columns first, statuses AN LA DD DR RE EP PT, only
    // titles at least the company's confdiasatraso days overdue; :0 the company, :1 the group.
    GrupoCliente,
    // The client analysis: statuses AN LA DD DR RE EP PT, the wallet's description; :0 the
    // client.
    AnaliseCliente,
    // The customer-service screen's client statement: receivable titles (CRC, CRO) of statuses
    // AC AN DD DR EP LA NE PT RE; :0 the client.
    AtendimentoCliente,
};

QString SQLExtratoDocumentos(TExtratoDocumentos qual);

// The statement's fields with their labels and formats (money "#,##0.00").
void DeclaraCamposExtrato(TQuery &consulta, TExtratoDocumentos qual);
// The grid "Títulos Abertos": due date "D.Venc", entry date "D.Lan", ("Carteira"), "Sta", "COB",
// "Valor", "Atraso", "Juros", "Vl+Juros", "Banco", "Ag", "C.Corr"; the group popup shows the
// client first.
void MontaColunasExtrato(TDBGrid &grade, TExtratoDocumentos qual);
// The colour of the current title's row: red when overdue, purple when it has a guarantor
// (which wins), black otherwise; the group popup paints the rows of blocked clients red.
TColor CorTituloExtrato(const TDataSet &extrato, TExtratoDocumentos qual);
// Wires the grid's painting to CorTituloExtrato (numbers right-aligned, the selected row of the
// focused grid in white).
void PintaTitulosExtrato(TDBGrid &grade, TExtratoDocumentos qual);

// The order screens' statement page laid out on `pagina`: the client's summary (code, name,
// first and last purchase, largest purchase, longest delay, overdue, block and its note) over
// `fonte`, read-only, then "Títulos Abertos" and the grid of the page's columns, painted by
// CorTituloExtrato when `pinta`. `primeiraCompra` is the caption of the first purchase, which
// the screens spell differently; `corResumo` the summary edits' colour (clWindow: unchanged).
// Returns the grid; the layout's stretch goes to it.
TDBGrid *MontaPaginaExtratoPedido(QWidget *pagina, TDataSource *fonte,
                                  const QString &primeiraCompra, bool pinta,
                                  TColor corResumo = clWindow);
