#pragma once

// What the label screens' tests share: typing into a plain edit as a user does.

#include "platform/ui/Edit.h"
#include "testsupport/TestInput.h"

#include <QString>

// The edit focused and its whole text replaced by typing; an empty text clears it.
inline void EscreveEdit(TEdit *edit, const QString &texto)
{
    edit->SetFocus();
    edit->selectAll();
    if (texto.isEmpty())
        edit->Clear();
    else
        TypeText(edit, texto);
}
