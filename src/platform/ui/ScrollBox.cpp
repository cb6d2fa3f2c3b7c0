/*
 * Wraps a scroll area around one inner widget that is resized with it, so controls laid out in
 * that widget scroll once they need more room.
 */
#include "platform/ui/ScrollBox.h"

#include <QScrollBar>

TScrollBox::TScrollBox(QWidget *parent) : TQtControl<QScrollArea>(parent)
{
    setWidgetResizable(true);
    auto *client = new QWidget;
    client->setObjectName(QString());
    setWidget(client);
}

void TScrollBox::ScrollInView(QWidget *control)
{
    ensureWidgetVisible(control);
}

int TScrollBox::VertScrollPosition() const
{
    return verticalScrollBar()->value();
}

void TScrollBox::SetVertScrollPosition(int position)
{
    verticalScrollBar()->setValue(position);
}
