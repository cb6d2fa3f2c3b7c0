/*
 * Puts itself between a grid and its dataset to paint the current record's row in its own colours.
 * Each scroll to a row stores that row's key, and each cell drawn compares the stored key with the
 * key field as it reads at that moment. A match is painted here; the rest goes to the handler
 * found at construction.
 */
#include "salesforce/GridPintor.h"

#include "platform/db/TDataSet.h"
#include "platform/db/TField.h"
#include "platform/ui/Colors.h"

#include <QRect>

namespace {

bool Numerico(TFieldType tipo)
{
    switch (tipo) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
    case ftFloat:
    case ftCurrency:
        return true;
    default:
        return false;
    }
}

} // namespace

TGridPintor::TGridPintor(TDBGrid *grid, TDataSet *dataSet)
    : QObject(grid)
    , grid_(grid)
    , dataSet_(dataSet)
    , desenhoAnterior_(grid->OnDrawColumnCell)
    , rolagemAnterior_(dataSet->AfterScroll)
{
    // The former handlers were copied in the initialiser list; copied after these two lines, they
    // would be this object's own and call themselves without end.
    grid_->OnDrawColumnCell = {this, &TGridPintor::DesenhaCelula};
    dataSet_->AfterScroll = {this, &TGridPintor::AposRolagem};
}

void TGridPintor::DefinirCampoChave(const QString &campo)
{
    campoChave_ = campo;
    if (dataSet_->Active() && !dataSet_->IsEmpty())
        chaveAtual_ = dataSet_->FieldByName(campoChave_).AsInteger();
}

bool TGridPintor::Destaca() const
{
    if (campoChave_.isEmpty() || chaveAtual_ <= 0 || !grid_->hasFocus() || !dataSet_->Active())
        return false;
    const TField *chave = dataSet_->FindField(campoChave_);
    return chave && chave->AsInteger() == chaveAtual_;
}

void TGridPintor::DesenhaCelula(QObject *sender, const QRect &rect, int dataCol, TColumn *coluna,
                                TGridDrawState estado)
{
    if (!coluna || !Destaca()) {
        desenhoAnterior_(sender, rect, dataCol, coluna, estado);
        return;
    }
    TCanvas &c = grid_->Canvas();
    const bool selecionada = dataCol == grid_->SelectedIndex();
    c.Brush().SetColor(selecionada ? clNavy : clTeal);
    c.Font().SetColor(selecionada ? clWindow : clYellow);
    c.FillRect(rect);
    const TField *campo = coluna->Field();
    const QString texto = campo ? campo->DisplayText() : QString();
    int x = rect.left() + 2;
    if (campo && Numerico(campo->DataType())) {
        const int margem = coluna->ShownFont().Style().testFlag(fsBold) ? 8 : 2;
        // With the right edge at 100 and a text 30 wide, x is 62 in bold and 68 otherwise.
        x = rect.right() - c.TextWidth(texto) - margem;
    }
    c.TextOut(x, rect.top() + 2, texto);
}

void TGridPintor::AposRolagem(TDataSet &dataSet)
{
    if (!campoChave_.isEmpty() && !dataSet.IsEmpty())
        chaveAtual_ = dataSet.FieldByName(campoChave_).AsInteger();
    // Runs after the key is stored, so the former handler already finds the new one; an empty
    // dataset leaves the last key in place.
    rolagemAnterior_(dataSet);
}
