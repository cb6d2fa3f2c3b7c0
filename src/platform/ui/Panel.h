#pragma once

#include "platform/ui/Control.h"

#include <QFrame>

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };

// A panel: a container with a bevel and an optional caption drawn in it.
class TPanel : public TQtControl<QFrame>
{
    Q_OBJECT
public:
    explicit TPanel(QWidget *parent = nullptr);

    QString Caption() const { return caption_; }
    void SetCaption(const QString &caption);
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TBevelCut BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TBevelCut bevel);

    // At least the caption's width, so that a layout never squeezes it out of sight.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString caption_;
    TAlignment alignment_ = taCenter;
    TBevelCut bevelOuter_ = bvRaised;
};
