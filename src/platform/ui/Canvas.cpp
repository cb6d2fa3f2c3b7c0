/*
 * Draws for owner-draw handlers on a QPainter lent by the owner, using the canvas's own brush,
 * font and pen. Drawing calls check the painter first, and those that change its font, pen, brush
 * or clip save and restore it, so the owner's settings survive. TCanvasFont wraps a QFont with a
 * colour and reports changes through OnChange. The pen position is shared by MoveTo, LineTo and
 * TextOut.
 */
#include "platform/ui/Canvas.h"

#include <QFontMetrics>
#include <QPainter>

TCanvasFont::TCanvasFont(const QFont &font, TColor color) : font_(font), color_(color) {}

// OnChange is not copied, so a copy does not call back to the source's owner.
TCanvasFont::TCanvasFont(const TCanvasFont &other) : font_(other.font_), color_(other.color_) {}

TCanvasFont &TCanvasFont::operator=(const TCanvasFont &other)
{
    if (this != &other) {
        font_ = other.font_;
        color_ = other.color_;
        // Runs this object's own OnChange; assigning a font to itself reports nothing.
        Changed();
    }
    return *this;
}

void TCanvasFont::SetName(const QString &name)
{
    font_.setFamily(name);
    Changed();
}

void TCanvasFont::SetSize(int points)
{
    // QFont needs a point size above zero; other values leave the size alone, though OnChange
    // still runs.
    if (points > 0)
        font_.setPointSize(points);
    Changed();
}

TFontStyles TCanvasFont::Style() const
{
    TFontStyles style;
    if (font_.bold())
        style |= fsBold;
    if (font_.italic())
        style |= fsItalic;
    if (font_.underline())
        style |= fsUnderline;
    if (font_.strikeOut())
        style |= fsStrikeOut;
    return style;
}

void TCanvasFont::SetStyle(TFontStyles style)
{
    font_.setBold(style & fsBold);
    font_.setItalic(style & fsItalic);
    font_.setUnderline(style & fsUnderline);
    font_.setStrikeOut(style & fsStrikeOut);
    Changed();
}

void TCanvasFont::SetColor(TColor color)
{
    color_ = color;
    Changed();
}

void TCanvasFont::SetQtFont(const QFont &font)
{
    font_ = font;
    Changed();
}

void TCanvasFont::Changed()
{
    if (OnChange)
        OnChange();
}

// ---------------------------------------------------------------------------------------------

namespace {

QColor Resolve(TColor color, TColor fallback)
{
    // clNone and clDefault convert to an invalid QColor, which lines and text replace with the
    // fallback.
    const QColor c = ColorToQColor(color);
    return c.isValid() ? c : ColorToQColor(fallback);
}

} // namespace

void TCanvas::FillRect(const QRect &rect)
{
    if (!painter_)
        return;
    const QColor c = ColorToQColor(brush_.Color());
    // With a clNone brush nothing is painted and what lies beneath stays.
    if (c.isValid())
        painter_->fillRect(rect, c);
}

void TCanvas::TextOut(int x, int y, const QString &text)
{
    if (!painter_)
        return;
    painter_->save();
    painter_->setFont(font_.QtFont());
    painter_->setPen(Resolve(font_.Color(), clWindowText));
    const QFontMetrics metrics(font_.QtFont());
    // drawText places the baseline, so the ascent is added to make y the top: y 10 with an ascent
    // of 12 draws at 22.
    painter_->drawText(QPoint(x, y + metrics.ascent()), text);
    painter_->restore();
    // Leaves the pen position at the end of the text: x 5 and a width of 40 give 45.
    penPos_ = QPoint(x + metrics.horizontalAdvance(text), y);
}

void TCanvas::TextRect(const QRect &rect, int x, int y, const QString &text)
{
    if (!painter_)
        return;
    FillRect(rect);
    painter_->save();
    // Intersecting keeps the text inside any clip the owner has already set.
    painter_->setClipRect(rect, Qt::IntersectClip);
    TextOut(x, y, text);
    painter_->restore();
}

int TCanvas::TextWidth(const QString &text) const
{
    return QFontMetrics(font_.QtFont()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const QString &text) const
{
    (void)text;
    // The height of one line in this font, the same for any text, even an empty one.
    return QFontMetrics(font_.QtFont()).height();
}

void TCanvas::Draw(int x, int y, const QPixmap &picture)
{
    if (painter_ && !picture.isNull())
        painter_->drawPixmap(x, y, picture);
}

void TCanvas::StretchDraw(const QRect &rect, const QPixmap &picture)
{
    if (painter_ && !picture.isNull())
        painter_->drawPixmap(rect, picture);
}

void TCanvas::MoveTo(int x, int y)
{
    penPos_ = QPoint(x, y);
}

void TCanvas::LineTo(int x, int y)
{
    if (painter_) {
        painter_->save();
        painter_->setPen(QPen(Resolve(pen_.Color(), clWindowText), pen_.Width()));
        painter_->drawLine(penPos_, QPoint(x, y));
        painter_->restore();
    }
    // Moves even without a painter. MoveTo(0, 0), LineTo(10, 0), LineTo(10, 10) gives two joined
    // lines.
    penPos_ = QPoint(x, y);
}

void TCanvas::Rectangle(const QRect &rect)
{
    if (!painter_)
        return;
    painter_->save();
    painter_->setPen(QPen(Resolve(pen_.Color(), clWindowText), pen_.Width()));
    const QColor fill = ColorToQColor(brush_.Color());
    painter_->setBrush(fill.isValid() ? QBrush(fill) : QBrush());
    // QPainter outlines one pixel beyond the given size: a 10 by 5 rectangle is passed as 9 by 4,
    // so a one-pixel pen covers exactly 10 by 5.
    painter_->drawRect(rect.adjusted(0, 0, -1, -1));
    painter_->restore();
}

void TCanvas::DrawFocusRect(const QRect &rect)
{
    if (!painter_)
        return;
    painter_->save();
    QPen pen(Resolve(font_.Color(), clWindowText));
    pen.setStyle(Qt::DotLine);
    painter_->setPen(pen);
    painter_->setBrush(Qt::NoBrush);
    painter_->drawRect(rect.adjusted(0, 0, -1, -1));
    painter_->restore();
}
