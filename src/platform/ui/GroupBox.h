/*
 * Wraps QGroupBox so that its title serves as the caption, with no second copy to keep in step.
 */
#pragma once

#include "platform/ui/Control.h"

#include <QGroupBox>

// A captioned frame around other controls.
class TGroupBox : public TQtControl<QGroupBox>
{
    Q_OBJECT
public:
    explicit TGroupBox(QWidget *parent = nullptr);
    TGroupBox(const QString &caption, QWidget *parent);

    QString Caption() const { return title(); }
    void SetCaption(const QString &caption) { setTitle(caption); }
};
