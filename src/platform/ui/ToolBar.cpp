/*
 * Lays out tool buttons in a row and keeps their look in step with the toolbar that holds them. A
 * button made with a toolbar as parent appends itself, and from then on reads the bar's size,
 * images, captions and flatness in UpdateLook. Every setter of the bar stores its value and runs
 * UpdateLook on all buttons, so the look is derived afresh each time. Check buttons that are
 * grouped release one another through the bar's button list.
 */
#include "platform/ui/ToolBar.h"

#include "platform/ui/ImageList.h"
#include "platform/ui/Menus.h"

#include <QHBoxLayout>
#include <QPainter>

TToolButton::TToolButton(QWidget *parent) : TQtControl<QToolButton>(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setAutoRaise(true);
    connect(this, &QAbstractButton::clicked, this, [this] {
        // Separators and dividers are buttons too, so their clicks are dropped here.
        if (style_ != tbsSeparator && style_ != tbsDivider)
            UserEvent([this] { Click(); });
    });
    if (auto *bar = qobject_cast<TToolBar *>(parent))
        bar->Append(this);
    UpdateLook();
}

TToolBar *TToolButton::ToolBar() const
{
    return qobject_cast<TToolBar *>(parentWidget());
}

void TToolButton::SetCaption(const QString &caption)
{
    caption_ = caption;
    UpdateLook();
}

void TToolButton::SetImageIndex(int index)
{
    imageIndex_ = index;
    UpdateLook();
}

void TToolButton::SetStyle(TToolButtonStyle style)
{
    style_ = style;
    // Only tbsCheck can be down; for the other styles SetDown returns at once.
    setCheckable(style == tbsCheck);
    UpdateLook();
}

void TToolButton::SetDown(bool down)
{
    if (!isCheckable())
        return;
    setChecked(down);
    if (down && grouped_ && ToolBar()) {
        // The others are raised with setChecked rather than SetDown, so releasing them starts no
        // further round through the group.
        for (TToolButton *other : std::as_const(ToolBar()->buttons_))
            if (other != this && other->grouped_ && other->style_ == tbsCheck)
                other->setChecked(false);
    }
}

// Qt calls this on a click before it emits clicked, so OnClick already sees the new Down. Going
// through SetDown is what releases the rest of the group.
void TToolButton::nextCheckState()
{
    if (grouped_ && isChecked())
        return; // a grouped button stays down until another one goes down
    SetDown(!isChecked());
}

void TToolButton::SetDropdownMenu(TPopupMenu *menu)
{
    dropdownMenu_ = menu;
    setMenu(menu);
    setPopupMode(menu ? QToolButton::MenuButtonPopup : QToolButton::DelayedPopup);
}

void TToolButton::UpdateLook()
{
    TToolBar *bar = ToolBar();
    const bool separator = style_ == tbsSeparator || style_ == tbsDivider;
    if (separator) {
        setText(QString());
        setIcon(QIcon());
        setEnabled(false);
        setFixedSize(8, bar ? bar->buttonHeight_ : 22);
        return;
    }
    setText(caption_);
    const QIcon icon = bar && bar->images_ ? bar->images_->Icon(imageIndex_) : QIcon();
    setIcon(icon);
    if (bar) {
        setIconSize(bar->images_ ? QSize(bar->images_->Width(), bar->images_->Height())
                                 : QSize(16, 16));
        setToolButtonStyle(bar->showCaptions_ ? Qt::ToolButtonTextUnderIcon
                                              : Qt::ToolButtonIconOnly);
        // With captions off, a button without an image would show nothing, so it falls back to its
        // text.
        if (!bar->showCaptions_ && icon.isNull())
            setToolButtonStyle(Qt::ToolButtonTextOnly);
        // ButtonWidth is the least width: a caption shown under the image is never cut.
        int width = bar->buttonWidth_;
        if (toolButtonStyle() != Qt::ToolButtonIconOnly && !caption_.isEmpty()) {
            QString shown = caption_;
            // A doubled ampersand is parked as character 1 while the single accelerator marks are
            // removed, then put back as one: "&Sim && &Fim" is measured as "Sim & Fim".
            shown.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&'));
            shown.replace(QChar(1), QLatin1Char('&'));
            width = qMax(width, fontMetrics().horizontalAdvance(shown) + 6);
        }
        setFixedSize(width, bar->buttonHeight_);
        setAutoRaise(bar->flat_);
    }
}

void TToolButton::changeEvent(QEvent *event)
{
    TQtControl<QToolButton>::changeEvent(event);
    // A caption measured in another font is measured again.
    if (event->type() == QEvent::FontChange)
        UpdateLook();
}

void TToolButton::paintEvent(QPaintEvent *event)
{
    if (style_ != tbsSeparator && style_ != tbsDivider) {
        TQtControl<QToolButton>::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    // At the separator's width of 8 and a height of 22, the dark line stands at x = 4 and the
    // light one at x = 5, both from y = 3 to 18, which gives an etched groove.
    const int x = width() / 2;
    painter.drawLine(x, 3, x, height() - 4);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(x + 1, 3, x + 1, height() - 4);
}

TToolBar::TToolBar(QWidget *parent) : TQtControl<QWidget>(parent), layout_(new QHBoxLayout(this))
{
    layout_->setContentsMargins(2, 2, 2, 2);
    layout_->setSpacing(0);
    // The stretch stays the last layout entry and takes the spare width, which keeps the buttons
    // together at the left.
    layout_->addStretch(1);
}

TToolBar::~TToolBar()
{
    // The buttons go with the widget, after this object's members.
    for (TToolButton *button : std::as_const(buttons_))
        disconnect(button, &QObject::destroyed, this, nullptr);
}

void TToolBar::Append(TToolButton *button)
{
    buttons_ << button;
    // Inserts just before the closing stretch. The destroyed connection then keeps buttons_ free
    // of dangling pointers when a button is deleted on its own.
    layout_->insertWidget(layout_->count() - 1, button);
    connect(button, &QObject::destroyed, this, [this, button] { buttons_.removeAll(button); });
}

TToolButton *TToolBar::AddButton(const QString &name, const QString &caption, int imageIndex)
{
    // The constructor has already appended the button; a call to Append here would list it twice.
    auto *button = new TToolButton(this);
    button->setObjectName(name);
    button->SetCaption(caption);
    button->SetImageIndex(imageIndex);
    return button;
}

TToolButton *TToolBar::AddSeparator()
{
    auto *button = new TToolButton(this);
    button->SetStyle(tbsSeparator);
    return button;
}

void TToolBar::UpdateButtons()
{
    for (TToolButton *button : std::as_const(buttons_))
        button->UpdateLook();
}

void TToolBar::SetImages(TImageList *images)
{
    images_ = images;
    UpdateButtons();
}

void TToolBar::SetShowCaptions(bool show)
{
    showCaptions_ = show;
    UpdateButtons();
}

void TToolBar::SetButtonWidth(int width)
{
    buttonWidth_ = width;
    UpdateButtons();
}

void TToolBar::SetButtonHeight(int height)
{
    buttonHeight_ = height;
    UpdateButtons();
}

void TToolBar::SetFlat(bool flat)
{
    flat_ = flat;
    UpdateButtons();
}
