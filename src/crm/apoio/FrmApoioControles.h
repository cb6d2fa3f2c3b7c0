#pragma once

#include "platform/ui/ComboBox.h"

#include <QString>

// Small helpers the customer-service screen's files share.
namespace apoio {

inline QString L(const char *s)
{
    return QString::fromUtf8(s);
}

// The code at the start of a combo item ("12    description"), 0 for the blank item.
inline int CodigoItem(TComboBox *c)
{
    return c->ItemIndex() < 0 ? 0 : c->Text().trimmed().section(QLatin1Char(' '), 0, 0).toInt();
}

// A combo filled with " " and each row's code (`larguraCodigo`) and description (60), as
// AlinhaTexto gives.
void PreencheComboCodigo(TComboBox *c, const QString &sql, int larguraCodigo);

// The combo on the item whose leading code is `codigo` (none found: no item).
inline void PosicionaCodigo(TComboBox *c, int codigo)
{
    c->SetItemIndex(-1);
    for (int i = 0; i < c->Items().Count(); ++i)
        if (c->Items()[i].trimmed().section(QLatin1Char(' '), 0, 0).toInt() == codigo)
            c->SetItemIndex(i);
}

} // namespace apoio
