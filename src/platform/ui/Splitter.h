#pragma once

#include "platform/ui/Control.h"

#include <QSplitter>

// A splitter between the controls added to it (AddControl), which the user resizes.
class TSplitter : public TQtControl<QSplitter>
{
    Q_OBJECT
public:
    explicit TSplitter(Qt::Orientation orientation = Qt::Horizontal, QWidget *parent = nullptr);

    TNotifyEvent OnMoved;
    void AddControl(QWidget *control) { addWidget(control); }
};
