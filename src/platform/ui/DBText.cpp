/*
 * Shows a field's display text in a label that takes no focus; without a field the text is emptied
 * and the last alignment stays.
 */
#include "platform/ui/DBText.h"

#include "platform/db/TField.h"

TDBText::TDBText(QWidget *parent) : TLabel(parent), link_(this)
{
    link_.OnDataChange = {this, [this] { DataChange(); }};
    setFocusPolicy(Qt::NoFocus);
}

TDBText::~TDBText() = default;

void TDBText::SetDataSource(TDataSource *source)
{
    link_.SetDataSource(source);
    DataChange();
}

void TDBText::DataChange()
{
    TField *field = link_.Field();
    if (field)
        SetAlignment(field->Alignment());
    setText(field ? field->DisplayText() : QString());
}
