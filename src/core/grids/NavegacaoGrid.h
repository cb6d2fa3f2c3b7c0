#pragma once

#include <QChar>

class TDBGrid;

// Enter in a grid whose dataset is open moves to the next column whose field is not read-only;
// past the last column a row being edited or inserted is posted and the next row taken, and
// the search goes on from the first column. AvancaColunaGrid stops at a column without a field;
// the simple form passes over it.
void AvancaColunaGrid(TDBGrid *grid, QChar &key);
void AvancaColunaGridSimples(TDBGrid *grid, QChar &key);
