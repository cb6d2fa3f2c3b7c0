/*
 * Shows a caption whose '&' marks depend on whether the label has a focus control. The caption is
 * kept as given in caption_, and the displayed text is derived from it again whenever the caption
 * or the focus control changes.
 */
#include "platform/ui/Label.h"

namespace {

// "&Nome" -> "Nome", "A && B" -> "A & B".
QString WithoutAccelerators(const QString &caption)
{
    QString out;
    for (int i = 0; i < caption.size(); ++i) {
        // A single '&' is dropped, also at the end of the caption; of a pair, the second is
        // skipped so that it is not read as a new mark.
        if (caption[i] == QLatin1Char('&')) {
            if (i + 1 < caption.size() && caption[i + 1] == QLatin1Char('&')) {
                out += QLatin1Char('&');
                ++i;
            }
            continue;
        }
        out += caption[i];
    }
    return out;
}

} // namespace

TLabel::TLabel(QWidget *parent) : TQtControl<QLabel>(parent)
{
    // Without this, QLabel could take a caption containing tags for rich text.
    setTextFormat(Qt::PlainText);
    ApplyAlignment();
}

TLabel::TLabel(const QString &caption, QWidget *parent) : TLabel(parent)
{
    SetCaption(caption);
}

void TLabel::SetCaption(const QString &caption)
{
    caption_ = caption;
    ShowCaption();
}

void TLabel::ShowCaption()
{
    // QLabel interprets '&' only when it has a buddy and would otherwise display it, so the marks
    // are removed here.
    setText(buddy() ? caption_ : WithoutAccelerators(caption_));
}

void TLabel::SetFocusControl(QWidget *control)
{
    // The buddy must be set first, since ShowCaption chooses the text by it.
    setBuddy(control);
    ShowCaption();
}

void TLabel::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    ApplyAlignment();
}

void TLabel::SetLayout(TTextLayout layout)
{
    layout_ = layout;
    ApplyAlignment();
}

void TLabel::ApplyAlignment()
{
    // Qt takes both directions in one value, so a change to either one rebuilds the whole.
    Qt::Alignment a = alignment_ == taLeftJustify
                          ? Qt::AlignLeft
                          : (alignment_ == taRightJustify ? Qt::AlignRight : Qt::AlignHCenter);
    a |= layout_ == tlTop ? Qt::AlignTop
                          : (layout_ == tlCenter ? Qt::AlignVCenter : Qt::AlignBottom);
    setAlignment(a);
}
