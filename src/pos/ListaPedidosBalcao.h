#pragma once

#include "platform/ui/Colors.h"

#include <QString>

#include <functional>

class TDataSet;
class TDBGrid;

// What the counter screens' order lists (the cash register's and the receipt's) share beyond
// their fields and grids (CamposCaixaBalcao.h): Enter over their few editable columns, and the
// colour and data an order's operation gives its row.

// Enter in a list whose editable columns are few: the next column `editavel` accepts; past the
// last one the row is posted and the next row's first such column taken. (The descriptions the
// lookups fill are written by the screen, so their fields take values: the grid's own Enter
// would stop on them.)
void AvancaColunaEditavelBalcao(TDBGrid &grade, const std::function<bool(int coluna)> &editavel);

// The font colour of an order row by its operation's kind: "NF" green, "CF" blue, else black.
TColor CorEspecieOperacao(const QString &especie);

// The kind and status of the operation in the list's current row (opnfcod) written into its
// opnfesp and opnfsta, so the row's colour follows the operation chosen. Nothing is written to
// the order.
void AtualizaDadosOperacao(TDataSet &lista);
