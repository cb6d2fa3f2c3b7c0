#pragma once

// What the client screen's consultation pages share between their files: the grid columns
// they declare and the formats of the fields they show.

#include "platform/rtl/Variant.h"

#include <QString>

#include <initializer_list>

class TDataSet;
class TDBGrid;
class TEdit;
class TQuery;

// One column of a consultation grid: its field, its title and, when given, the field's display
// format ("#,##0.00", "dd/mm/yyyy" …); an empty title leaves the column out of the grid (the
// field keeps its label for exports).
struct TColunaConsulta
{
    const char *Campo;
    const char *Titulo;
    const char *Formato = nullptr;
};

// The grid shows the columns in the order given; each time the query opens, its fields take
// the titles as labels and the formats, and long texts a width of 35 characters.
void DefineColunasConsulta(TDBGrid *grid, TQuery *query,
                           std::initializer_list<TColunaConsulta> colunas);

// A company or register code typed in an edit: its number, or NULL when the text is empty or
// not a whole number (bound as a parameter, a condition on it then matches nothing).
Variant CodigoDigitado(const TEdit *edit);
