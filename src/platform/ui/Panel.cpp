/*
 * Draws a framed panel with a one-line caption over it. The bevel is mapped to a QFrame style,
 * which paints the border and gives the frame width used in minimumSizeHint.
 */
#include "platform/ui/Panel.h"

#include <QPainter>

TPanel::TPanel(QWidget *parent) : TQtControl<QFrame>(parent)
{
    SetBevelOuter(bvRaised);
}

void TPanel::SetCaption(const QString &caption)
{
    caption_ = caption;
    // Tells the layout to ask for minimumSizeHint again; update() alone would only repaint.
    updateGeometry();
    update();
}

QSize TPanel::minimumSizeHint() const
{
    const QSize base = TQtControl<QFrame>::minimumSizeHint();
    if (caption_.isEmpty())
        return base;
    // The painted caption: its text, the 4-pixel margins and the bevel on each side.
    const int borda = 2 * frameWidth();
    // The 8 is the 4 pixels that paintEvent leaves free on each side; change both together. A
    // 50-pixel text with a frame width of 1 needs 50 + 8 + 2 = 60.
    const QSize texto(fontMetrics().horizontalAdvance(caption_) + 8 + borda,
                      fontMetrics().height() + borda);
    // Without a layout, Qt's own hint is invalid, so the caption's size stands alone.
    return base.isValid() ? base.expandedTo(texto) : texto;
}

void TPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    update();
}

void TPanel::SetBevelOuter(TBevelCut bevel)
{
    bevelOuter_ = bevel;
    switch (bevel) {
    case bvNone:
    case bvSpace:
        setFrameStyle(QFrame::NoFrame);
        break;
    case bvLowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case bvRaised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    }
}

void TPanel::paintEvent(QPaintEvent *event)
{
    // The frame goes first, so the caption lies on top.
    TQtControl<QFrame>::paintEvent(event);
    if (caption_.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect area = contentsRect().adjusted(4, 0, -4, 0);
    const int h = alignment_ == taLeftJustify
                      ? Qt::AlignLeft
                      : (alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter);
    painter.drawText(area, h | Qt::AlignVCenter | Qt::TextSingleLine, caption_);
}
