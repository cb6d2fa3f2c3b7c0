/*
 * Builds the captioned box; the caption is stored as the QGroupBox title.
 */
#include "platform/ui/GroupBox.h"

TGroupBox::TGroupBox(QWidget *parent) : TQtControl<QGroupBox>(parent) {}

TGroupBox::TGroupBox(const QString &caption, QWidget *parent) : TGroupBox(parent)
{
    setTitle(caption);
}
