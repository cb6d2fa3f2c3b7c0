#pragma once

#include "platform/ui/Control.h"

#include <QFrame>

// A frame: a reusable group of controls that owns its components (a form's FindComponent does
// not see inside it; the frame's own does).
class TFrame : public TQtControl<QFrame>
{
    Q_OBJECT
public:
    explicit TFrame(QWidget *parent = nullptr);

    QObject *FindComponent(const QString &name) const;
    QObject *ComponentByName(const QString &name) const;
    QList<QObject *> Components() const;
};
