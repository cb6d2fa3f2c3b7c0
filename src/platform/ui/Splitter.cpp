/*
 * Forwards each move of a splitter handle to OnMoved when a handler is assigned.
 */
#include "platform/ui/Splitter.h"

TSplitter::TSplitter(Qt::Orientation orientation, QWidget *parent)
    : TQtControl<QSplitter>(orientation, parent)
{
    connect(this, &QSplitter::splitterMoved, this, [this] {
        if (OnMoved)
            UserEvent([this] { OnMoved(this); });
    });
}
