#pragma once

#include "platform/ui/Form.h"

#include <QApplication>
#include <QSet>

// The screens on view now (top-level forms shown), to tell which ones a menu entry opened.
inline QSet<TForm *> TelasVisiveis()
{
    QSet<TForm *> telas;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *form = qobject_cast<TForm *>(w); form && form->isVisible())
            telas.insert(form);
    return telas;
}
