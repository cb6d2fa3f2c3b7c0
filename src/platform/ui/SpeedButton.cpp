/*
 * Builds a flat tool button whose look follows its caption and glyph and whose down state is
 * shared with its group. A click passes through nextCheckState before clicked is emitted, so
 * Click() already sees the new state.
 */
#include "platform/ui/SpeedButton.h"

TSpeedButton::TSpeedButton(QWidget *parent) : TQtControl<QToolButton>(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    connect(this, &QAbstractButton::clicked, this, [this] { UserEvent([this] { Click(); }); });
}

void TSpeedButton::SetCaption(const QString &caption)
{
    setText(caption);
    UpdateStyle();
}

void TSpeedButton::SetGlyph(const QIcon &glyph)
{
    setIcon(glyph);
    UpdateStyle();
}

void TSpeedButton::UpdateStyle()
{
    if (icon().isNull())
        setToolButtonStyle(Qt::ToolButtonTextOnly);
    else if (text().isEmpty())
        setToolButtonStyle(Qt::ToolButtonIconOnly);
    else
        setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
}

void TSpeedButton::SetGroupIndex(int index)
{
    groupIndex_ = index;
    setCheckable(index > 0);
}

void TSpeedButton::SetDown(bool down)
{
    if (groupIndex_ <= 0)
        return;
    setChecked(down);
    // Only pressing a button affects the others; raising one leaves its siblings as they are.
    if (!down || !parentWidget())
        return;
    const auto siblings = parentWidget()->findChildren<TSpeedButton *>(Qt::FindDirectChildrenOnly);
    for (TSpeedButton *other : siblings)
        if (other != this && other->groupIndex_ == groupIndex_)
            other->setChecked(false);
}

void TSpeedButton::nextCheckState()
{
    if (groupIndex_ <= 0)
        return;
    // Clicking the button that is already down raises it only with AllowAllUp; otherwise it stays
    // down, though Click() still runs.
    if (isChecked()) {
        if (allowAllUp_)
            setChecked(false);
        return;
    }
    SetDown(true);
}
