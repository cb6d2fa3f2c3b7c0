/*
 * Records each column's colour and read-only flag once, at construction, and switches the grid
 * against that record. Since PermitirEdicao never reads the current state back, repeated calls in
 * either direction can't lose the original values.
 */
#include "core/grids/DBGridAutoEdit.h"

#include "platform/db/TDataSource.h"
#include "platform/ui/DBGrid.h"

TDBGridAutoEdit::TDBGridAutoEdit(TDBGrid *grid) : QObject(grid), grid_(grid)
{
    GuardaColunas();
}

void TDBGridAutoEdit::GuardaColunas()
{
    infoColunas_.clear();
    TDBGridColumns &colunas = grid_->Columns();
    for (int i = 0; i < colunas.Count(); ++i)
        infoColunas_.append(TInfoColuna(i, colunas[i]->Color(), colunas[i]->ReadOnly()));
}

void TDBGridAutoEdit::PermitirEdicao(bool permitir)
{
    if (!grid_)
        return;
    if (TDataSource *fonte = grid_->DataSource())
        fonte->SetAutoEdit(permitir);
    TDBGridColumns &colunas = grid_->Columns();
    for (const TInfoColuna &info : infoColunas_) {
        // Columns are matched by position; a record beyond the present count is skipped.
        if (info.Indice >= colunas.Count())
            continue;
        TColumn *coluna = colunas[info.Indice];
        // Permission never unlocks a column that was read-only at the start.
        coluna->SetReadOnly(!permitir || info.SomenteLeitura);
        coluna->SetColor(permitir ? info.Cor : clInfoBk);
    }
}
