/*
 * Turns drawing calls given in the caller's units into TReportItem records in millimetres and
 * appends them to the document's last page; nothing is painted here. Font, colours, angle, pen and
 * brush are current state, copied into an item when it is made, so changing them affects later
 * items and leaves recorded ones alone. Text measuring uses that same font on a fixed
 * high-resolution device and converts the result back to the caller's units. Page size and
 * orientation have to be chosen before the first item is recorded.
 */
#include "platform/print/TReportCanvas.h"

#include "platform/print/ReportFonts.h"

#include "platform/rtl/Exceptions.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>

namespace {

// Text is measured at printer resolution, unhinted, so that widths hold on every device.
const QPaintDevice *MeasureDevice()
{
    static QImage device = [] {
        // One pixel is enough, since nothing is drawn on it: font metrics read just its
        // resolution. 1200 dpi is stored as 47244 dots per metre, which reads back as 1200.
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(1200 / 0.0254));
        image.setDotsPerMeterY(qRound(1200 / 0.0254));
        return image;
    }();
    return &device;
}

// Has to equal the resolution given to MeasureDevice(), or every measured length is scaled
// wrongly.
constexpr double MeasureDpi = 1200.0;

double UnitInMm(TReportUnits units)
{
    switch (units) {
    case TReportUnits::Centimetre:
        return 10.0;
    case TReportUnits::Inch:
        return 25.4;
    case TReportUnits::Point:
        return 25.4 / 72.0;
    case TReportUnits::Millimetre:
        break;
    }
    return 1.0;
}

} // namespace

TReportCanvas::TReportCanvas()
{
    // The family is resolved here as in the setters, so text measured before any font call already
    // uses the substituted family.
    font_ = QFont(ReportFontFamily(QStringLiteral("Arial")));
    font_.setPointSizeF(10);
    font_.setHintingPreference(QFont::PreferNoHinting);
}

double TReportCanvas::ToMm(double value) const
{
    return value * UnitInMm(units_);
}

double TReportCanvas::FromMm(double mm) const
{
    return mm / UnitInMm(units_);
}

void TReportCanvas::RequireSetupOpen() const
{
    // Looks for items, not pages: blank pages added by NewPage() leave the set-up open.
    if (!document_.IsEmpty())
        throw Exception(
            QStringLiteral("O tamanho e a orientação da página não podem mudar depois que a "
                           "impressão começou."));
}

void TReportCanvas::SetPageSize(const QPageSize &size)
{
    RequireSetupOpen();
    document_.SetPageSize(size);
}

void TReportCanvas::SetOrientation(QPageLayout::Orientation orientation)
{
    RequireSetupOpen();
    document_.SetOrientation(orientation);
}

double TReportCanvas::PageWidth() const
{
    // PaperSize() already swaps the sides for landscape, so A4 turned sideways gives 29.7 in
    // centimetres.
    return FromMm(document_.PaperSize().width());
}

double TReportCanvas::PageHeight() const
{
    return FromMm(document_.PaperSize().height());
}

void TReportCanvas::SetMargins(double left, double top, double right, double bottom)
{
    // Kept in millimetres, so a later SetUnits() leaves the margins where they are and just
    // changes the numbers read back.
    margins_ = QMarginsF(ToMm(left), ToMm(top), ToMm(right), ToMm(bottom));
}

void TReportCanvas::SetFont(const QString &name, double size, bool bold, bool italic,
                            bool underline)
{
    // A blank name or a size of zero or less keeps the current family or size, while the three
    // style flags are overwritten on every call.
    SetFontName(name);
    SetFontSize(size);
    SetBold(bold);
    SetItalic(italic);
    SetUnderline(underline);
}

void TReportCanvas::SetFont(const QFont &font)
{
    font_ = font;
    // The assignment replaced the whole font, so the family mapping and the hinting preference
    // have to be applied again.
    font_.setFamily(ReportFontFamily(font.family()));
    font_.setHintingPreference(QFont::PreferNoHinting);
}

void TReportCanvas::SetFontName(const QString &name)
{
    if (!name.trimmed().isEmpty())
        font_.setFamily(ReportFontFamily(name));
}

void TReportCanvas::SetFontSize(double size)
{
    if (size > 0)
        font_.setPointSizeF(size);
}

void TReportCanvas::SetBold(bool on)
{
    font_.setBold(on);
}

void TReportCanvas::SetItalic(bool on)
{
    font_.setItalic(on);
}

void TReportCanvas::SetUnderline(bool on)
{
    font_.setUnderline(on);
}

double TReportCanvas::LineHeight() const
{
    const QFontMetricsF fm(font_, MeasureDevice());
    // Pixels to millimetres to canvas units: a spacing of 200 pixels is 200 / 1200 * 25.4 = 4.23
    // mm.
    return FromMm(fm.lineSpacing() / MeasureDpi * 25.4);
}

double TReportCanvas::TextWidth(const QString &text) const
{
    const QFontMetricsF fm(font_, MeasureDevice());
    return FromMm(fm.horizontalAdvance(text) / MeasureDpi * 25.4);
}

double TReportCanvas::BoxHeight(double width, const QString &text) const
{
    const QFontMetricsF fm(font_, MeasureDevice());
    const double widthPx = ToMm(width) / 25.4 * MeasureDpi;
    // The rectangle is made far taller than any real text, so the width alone decides the wrapping
    // and the returned height is that of the text.
    const QRectF r =
        fm.boundingRect(QRectF(0, 0, widthPx, 1e7), int(Qt::AlignLeft | Qt::TextWordWrap), text);
    return FromMm(r.height() / MeasureDpi * 25.4);
}

QStringList TReportCanvas::WrapLines(double width, const QString &text, bool wrap) const
{
    QStringList lines;
    const double widthPx = ToMm(width) / 25.4 * MeasureDpi;
    QString normalised = text;
    // Pairs go first; replacing single carriage returns before them would turn one "\r\n" into two
    // breaks and add a blank line.
    normalised.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normalised.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString &paragraph : normalised.split(QLatin1Char('\n'))) {
        // An empty paragraph stays as an empty line, so blank lines keep their height in a layout
        // and an empty text gives one line, not none.
        if (!wrap || paragraph.isEmpty()) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font_, const_cast<QPaintDevice *>(MeasureDevice()));
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width decides how much text the line takes, so it is set before the line's range
            // is read and before the next line is created.
            line.setLineWidth(widthPx);
            QString piece = paragraph.mid(line.textStart(), line.textLength());
            // The spaces at a wrap point stay with the line before it; they are dropped so that
            // right-aligned or centred pieces line up by their visible text.
            while (!piece.isEmpty() && piece.back().isSpace())
                piece.chop(1);
            lines << piece;
        }
        layout.endLayout();
    }
    return lines;
}

void TReportCanvas::SetPen(double width, const QColor &color, Qt::PenStyle style)
{
    penWidth_ = ToMm(qMax(0.0, width));
    penColor_ = color;
    penStyle_ = style;
}

TReportItem TReportCanvas::NewItem(TReportItem::Kind kind) const
{
    // Callers add the geometry and content, and may override a copied value without touching the
    // canvas state.
    TReportItem item;
    item.kind = kind;
    item.font = font_;
    item.color = fontColor_;
    item.background = background_;
    item.angle = angle_;
    item.penWidth = penWidth_;
    item.penColor = penColor_;
    item.penStyle = penStyle_;
    item.brush = brush_;
    return item;
}

void TReportCanvas::Add(const TReportItem &item)
{
    document_.LastPage().append(item);
}

void TReportCanvas::PrintText(double x, double y, const QString &text, TTextAlign align,
                              double width)
{
    // Nothing is recorded, so an empty text neither makes the page count as used nor closes the
    // page set-up.
    if (text.isEmpty())
        return;
    TReportItem item = NewItem(TReportItem::Kind::Text);
    // The width serves as the clip, 0 meaning none; the height stays 0 because painting takes it
    // from the font.
    item.rect = QRectF(ToMm(x), ToMm(y), ToMm(qMax(0.0, width)), 0);
    item.text = text;
    item.align = align;
    Add(item);
}

void TReportCanvas::PrintBox(double x, double y, double width, double height, const QString &text,
                             TTextAlign align, bool wrap)
{
    // An empty text is recorded too, since the box may still show its background.
    TReportItem item = NewItem(TReportItem::Kind::TextBox);
    item.rect = QRectF(ToMm(x), ToMm(y), ToMm(width), ToMm(height));
    item.text = text;
    item.align = align;
    item.wrap = wrap;
    Add(item);
}

void TReportCanvas::PrintPageNumber(double x, double y, const QString &format, TTextAlign align)
{
    TReportItem item = NewItem(TReportItem::Kind::PageNumber);
    item.rect = QRectF(ToMm(x), ToMm(y), 0, 0);
    item.text = format;
    item.align = align;
    Add(item);
}

void TReportCanvas::Line(double x1, double y1, double x2, double y2)
{
    TReportItem item = NewItem(TReportItem::Kind::Line);
    item.p1 = QPointF(ToMm(x1), ToMm(y1));
    item.p2 = QPointF(ToMm(x2), ToMm(y2));
    Add(item);
}

void TReportCanvas::Rectangle(double x, double y, double width, double height)
{
    TReportItem item = NewItem(TReportItem::Kind::Rect);
    item.rect = QRectF(ToMm(x), ToMm(y), ToMm(width), ToMm(height));
    Add(item);
}

void TReportCanvas::FillRect(double x, double y, double width, double height, const QColor &color)
{
    TReportItem item = NewItem(TReportItem::Kind::Rect);
    item.rect = QRectF(ToMm(x), ToMm(y), ToMm(width), ToMm(height));
    // Changed on the item alone, so the current pen and brush still apply to the next Rectangle().
    item.penStyle = Qt::NoPen;
    item.brush = color;
    Add(item);
}

void TReportCanvas::Image(double x, double y, double width, double height, const QImage &image,
                          TImageMode mode)
{
    TReportItem item = NewItem(TReportItem::Kind::Image);
    item.rect = QRectF(ToMm(x), ToMm(y), ToMm(width), ToMm(height));
    item.image = image;
    item.imageMode = mode;
    Add(item);
}

double TReportCanvas::PrintBarcode(TBarcodeKind kind, const QString &value, double x, double y,
                                   double moduleWidth, double height, bool humanReadable)
{
    TReportItem item = NewItem(TReportItem::Kind::Bars);
    // One character per module, '1' being a bar. This runs before Add(), so a value it rejects
    // leaves the page untouched.
    item.text = TBarcode::Modules(kind, value);
    if (humanReadable)
        item.caption = TBarcode::HumanReadable(kind, value);
    item.background = QColor();
    // The rectangle's width is that of one module, not of the symbol: with 0.3 mm, "1101" paints a
    // 0.6 mm bar at x and a 0.3 mm bar at x + 0.9.
    item.rect = QRectF(ToMm(x), ToMm(y), ToMm(moduleWidth), ToMm(height));
    Add(item);
    // Still in the caller's units, as moduleWidth was not converted: 95 modules of 0.33 give
    // 31.35.
    return moduleWidth * item.text.size();
}

void TReportCanvas::SetTextGrid(double left, double top, double columnWidth, double lineHeight)
{
    gridLeft_ = ToMm(left);
    gridTop_ = ToMm(top);
    gridColumn_ = ToMm(columnWidth);
    gridLine_ = ToMm(lineHeight);
}

double TReportCanvas::GridX(int column) const
{
    // Columns count from 1, hence the subtraction: with the default 2.54 mm pitch, column 11
    // starts 25.4 mm right of the grid's left edge.
    return FromMm(gridLeft_ + (column - 1) * gridColumn_);
}

double TReportCanvas::GridY(int line) const
{
    return FromMm(gridTop_ + (line - 1) * gridLine_);
}

void TReportCanvas::PrintAtGrid(int line, int column, const QString &text, int columns,
                                TTextAlign align)
{
    // Converted back to canvas units because PrintText() converts to millimetres again.
    const double width = columns > 0 ? FromMm(columns * gridColumn_) : 0;
    double x = GridX(column);
    // PrintText() aligns around its x, so the anchor moves to the end or middle of the field. With
    // left 0 and 2.54 mm columns, 10 columns from column 5 start at 10.16 mm, end at 35.56 and
    // centre on 22.86. Without a column count the anchor stays at the column's left edge.
    if (columns > 0 && align == TTextAlign::Right)
        x += width;
    else if (columns > 0 && align == TTextAlign::Center)
        x += width / 2;
    PrintText(x, GridY(line), text, align, width);
}

void TReportCanvas::NewPage()
{
    // Font, pen, brush and grid carry over; later items go to the new page.
    document_.AddPage();
}

bool TReportCanvas::PageIsEmpty() const
{
    return document_.Page(document_.PageCount() - 1).isEmpty();
}
