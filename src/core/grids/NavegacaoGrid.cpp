/*
 * Moves the selection of a data grid along its row when Enter is pressed. Both public functions
 * share one routine and differ only in how the search treats a column that has no field.
 */
#include "core/grids/NavegacaoGrid.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/DBGrid.h"

namespace {

void Avanca(TDBGrid *grid, QChar &key, bool paraEmColunaSemCampo)
{
    if (!grid || key != QLatin1Char('\r'))
        return;
    TDataSource *fonte = grid->DataSource();
    TDataSet *dataSet = fonte ? fonte->DataSet() : nullptr;
    if (!dataSet || !dataSet->Active())
        return;
    TDBGridColumns &colunas = grid->Columns();
    const int total = colunas.Count();
    if (total == 0)
        return;
    auto somenteLeitura = [&](int indice) {
        TField *campo = colunas[indice]->Field();
        if (!campo)
            return !paraEmColunaSemCampo;
        return campo->ReadOnly();
    };
    int coluna = grid->SelectedIndex() + 1;
    while (coluna < total && somenteLeitura(coluna))
        ++coluna;
    if (coluna >= total) {
        // A row that is merely being browsed is neither posted nor left: the selection wraps to
        // the start of the same row.
        if (dataSet->State() == dsEdit || dataSet->State() == dsInsert) {
            dataSet->Post();
            dataSet->Next();
        }
        coluna = 0;
        while (coluna < total && somenteLeitura(coluna))
            ++coluna;
        // With every column read-only the search finds nothing, so column 0 is taken to keep the
        // index in range.
        if (coluna >= total)
            coluna = 0;
    }
    grid->SetSelectedIndex(coluna);
}

} // namespace

void AvancaColunaGrid(TDBGrid *grid, QChar &key)
{
    Avanca(grid, key, true);
}

void AvancaColunaGridSimples(TDBGrid *grid, QChar &key)
{
    Avanca(grid, key, false);
}
