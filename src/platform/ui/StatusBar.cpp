/*
 * Shows either a row of fixed-width panels or one simple text, each drawn by a label in a shared
 * horizontal layout. Both sets of labels exist all the time and SetSimplePanel only switches which
 * are visible, so texts set in the hidden mode are kept.
 */
#include "platform/ui/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>

TStatusPanel::TStatusPanel(QLabel *label, int index) : label_(label), index_(index)
{
    label_->setFixedWidth(width_);
}

QString TStatusPanel::Text() const
{
    return label_->text();
}

void TStatusPanel::SetText(const QString &text)
{
    label_->setText(text);
}

void TStatusPanel::SetWidth(int width)
{
    width_ = width;
    label_->setFixedWidth(width);
}

void TStatusPanel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    label_->setAlignment((alignment == taLeftJustify
                              ? Qt::AlignLeft
                              : (alignment == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter)) |
                         Qt::AlignVCenter);
}

TStatusPanel &TStatusPanels::Add()
{
    auto *label = new QLabel(bar_);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(3, 0, 3, 0);
    label->setVisible(!bar_->simplePanel_);
    // The layout ends with the simple label and a stretch, so inserting at the current panel count
    // puts the new panel after the others and before those two. With two panels it goes in at
    // position 2.
    bar_->layout_->insertWidget(int(panels_.size()), label);
    panels_.push_back(std::unique_ptr<TStatusPanel>(new TStatusPanel(label, int(panels_.size()))));
    return *panels_.back();
}

void TStatusPanels::Clear()
{
    // A panel does not own its label, so the label is deleted here first, which also removes it
    // from the layout. References returned by Add are invalid afterwards.
    for (auto &panel : panels_)
        delete panel->label_;
    panels_.clear();
}

TStatusBar::TStatusBar(QWidget *parent)
    : TQtControl<QWidget>(parent)
    , panels_(this)
    , layout_(new QHBoxLayout(this))
    , simple_(new QLabel(this))
{
    layout_->setContentsMargins(1, 2, 1, 1);
    layout_->setSpacing(2);
    simple_->setTextFormat(Qt::PlainText);
    simple_->setVisible(false);
    layout_->addWidget(simple_, 1);
    layout_->addStretch(1);
    setFixedHeight(fontMetrics().height() + 10);
}

TStatusBar::~TStatusBar() = default;

void TStatusBar::SetSimplePanel(bool simple)
{
    simplePanel_ = simple;
    simple_->setVisible(simple);
    for (auto &panel : panels_.panels_)
        panel->label_->setVisible(!simple);
}

QString TStatusBar::SimpleText() const
{
    return simple_->text();
}

void TStatusBar::SetSimpleText(const QString &text)
{
    simple_->setText(text);
}

QSize TStatusBar::sizeHint() const
{
    // A zero width keeps the panels from imposing their total width on the form; the height still
    // comes from the layout.
    return {0, TQtControl<QWidget>::sizeHint().height()};
}

QSize TStatusBar::minimumSizeHint() const
{
    return {0, TQtControl<QWidget>::minimumSizeHint().height()};
}
