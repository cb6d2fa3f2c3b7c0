#pragma once

#include "products/FrameFormPrecoFiltros.h"

class TDataSet;
class TDBGrid;
class TQuery;

// The simulation of a base price of one product in one price book, shared by the simulation
// dialog, the price grid's panel and the price-book screen's panel: one row per sellable
// packaging of the product (with stock in the book's company), ordered by multiplier, with
// `preco` = round(base × uvemult × (1 + uvepercdifpreco / 100), 4) and, for each of the eight
// price columns, `coldesN` ("C" + N + " - " + the average term padded to two digits, never
// cut: "C1 - 07", "C1 - 120") and `precoN` = preco × the column's factor (plpgpercfin when
// above 0, else 1). A column's plan is its first principal plan (plpgtipo 'P') by lowest
// plpgcod, as "f_preco" reads it; a column without one has a null title and null prices. The
// base, the book and the product are bound parameters.
//
// `completo` adds what the panels show: `precounit` (preco / uvedivunit; null for a divisor
// of 0), `markup` (round((preco − estcustocompra) / estcustocompra × 100, 2) when the purchase
// cost is above 0, else 0), `uvedivunit` and `estcustocompra`.
void MontaSQLSimulacao(TSQLParametrizado &sql, double base, int livro, int produto, bool completo);

// Closes `query` (controls disabled), gives it the statement and opens it; then the titles of
// the grid's eight price columns, from `primeiraColuna` on, become coldes1 … coldes8 of the
// first row (empty without rows).
void AbreQuerySimulacao(TQuery &query, TDBGrid &grid, int primeiraColuna, double base, int livro,
                        int produto, bool completo);
