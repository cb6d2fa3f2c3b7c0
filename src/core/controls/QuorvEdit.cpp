/*
 * Swaps the edit's colours and font as the focus comes and goes, and passes typed keys through an
 * optional number filter.
 */
#include "core/controls/QuorvEdit.h"

#include "core/controls/CompCtrl.h"
#include "core/controls/FiltrosTecla.h"

TQuorvEdit::TQuorvEdit(QWidget *parent) : TEdit(parent)
{
    SetCharCase(ecUpperCase);
    SetHeight(21);
}

void TQuorvEdit::DoEnter()
{
    SetColor(CorDestaque);
    Font().SetColor(clWhite);
    Font().SetStyle(fsBold);
    TEdit::DoEnter();
}

void TQuorvEdit::DoExit()
{
    SetColor(clWhite);
    Font().SetColor(clBlack);
    Font().SetStyle(TFontStyles());
    TEdit::DoExit();
}

void TQuorvEdit::KeyPress(QChar &key)
{
    TEdit::KeyPress(key);
    // A key the base handler cleared is not filtered.
    if (somenteNumeros_ && !key.isNull())
        FiltraTeclaNumerica(key);
}
