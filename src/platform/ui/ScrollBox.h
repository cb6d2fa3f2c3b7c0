#pragma once

#include "platform/ui/Control.h"

#include <QScrollArea>

// A scrolling area; its controls go into ClientWidget() (give it a layout).
class TScrollBox : public TQtControl<QScrollArea>
{
    Q_OBJECT
public:
    explicit TScrollBox(QWidget *parent = nullptr);

    QWidget *ClientWidget() const { return widget(); }
    void ScrollInView(QWidget *control);
    int VertScrollPosition() const;
    void SetVertScrollPosition(int position);
};
