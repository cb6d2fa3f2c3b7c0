/*
 * Lays out reports made of bands, panels and controls as the pages of a document, and previews,
 * prints or saves the result as PDF. Prepare runs one Engine over a report and its NextReport
 * chain; the Engine resolves a band's controls into placed boxes, draws them on a canvas and
 * breaks the page when the room above the footers runs out. Layout is reckoned in 96-dpi pixels
 * and turned into millimetres just before drawing. Event handlers run in the middle of it and may
 * change controls, so a band is resolved after its BeforePrint. Page-number texts are completed by
 * FinishGroup, once the last page of their group is known.
 */
#include "platform/print/TRLReport.h"

#include "platform/print/TFormPreview.h"
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"

#include <QApplication>
#include <QIODevice>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressDialog>
#include <QSaveFile>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// About 3.78 pixels to the millimetre: A4, 210 x 297 mm, comes to 794 x 1123 pixels, the pair that
// Prepare looks for.
constexpr double PixelsPerMm = 96.0 / 25.4;

TTextAlign TextAlign(TRLAlignment alignment)
{
    switch (alignment) {
    case TRLAlignment::Center:
        return TTextAlign::Center;
    case TRLAlignment::Right:
        return TTextAlign::Right;
    case TRLAlignment::Left:
        break;
    }
    return TTextAlign::Left;
}

// Text is measured as the canvas measures it (unhinted, at printer resolution), in pixels of
// the 96-dpi model.
TReportCanvas &Measurer()
{
    // One canvas serves all measuring and keeps the font last set, so a caller sets its own font
    // before it measures.
    static TReportCanvas canvas;
    return canvas;
}

double LineHeightPx(const QFont &font)
{
    TReportCanvas &m = Measurer();
    m.SetFont(font);
    return m.LineHeight() * PixelsPerMm;
}

double TextWidthPx(const QFont &font, const QString &text)
{
    TReportCanvas &m = Measurer();
    m.SetFont(font);
    return m.TextWidth(text) * PixelsPerMm;
}

// A box of the model (pixels) in millimetres from the paper's corner, given the origin of its
// container in pixels.
QRectF ToMm(const QRectF &box, double x0, double y0)
{
    return QRectF((x0 + box.x()) / PixelsPerMm, (y0 + box.y()) / PixelsPerMm,
                  box.width() / PixelsPerMm, box.height() / PixelsPerMm);
}

// Where a width change leaves a box whose text is anchored by `alignment`.
double AnchoredLeft(double left, double designWidth, double width, TRLAlignment alignment)
{
    // With left 100, a design width of 80 and a new width of 50, Right gives 130 (the right edge
    // stays at 180), Center gives 115 and Left stays at 100.
    switch (alignment) {
    case TRLAlignment::Right:
        return left + designWidth - width;
    case TRLAlignment::Center:
        return left + (designWidth - width) / 2;
    case TRLAlignment::Left:
        break;
    }
    return left;
}

// Multiplies as double, so a large value cannot overflow int and the fraction survives until the
// rounding: 15 * 3 / 2 is 22.5 and gives 23.
int Scaled(int value, int multiplier, int divider)
{
    return qRound(double(value) * multiplier / divider);
}

} // namespace

// --- controls ------------------------------------------------------------------------------

void TRLControl::BringToFront()
{
    // Controls are drawn in the order of the parent's list, so the last one lies on top. A control
    // that no container has adopted has no list to move in and is left alone.
    if (!parent_)
        return;
    auto &controls = parent_->Controls;
    const auto at = std::find_if(controls.begin(), controls.end(),
                                 [this](const auto &control) { return control.get() == this; });
    if (at == controls.end())
        return;
    // The pointer is taken out before its slot is erased; erasing the slot while it still owned
    // the control would destroy the object this method runs on.
    std::unique_ptr<TRLControl> self = std::move(*at);
    controls.erase(at);
    controls.push_back(std::move(self));
}

// A font without a family counts as not set: the report's DefaultFont takes its place, and Arial 8
// serves a control that belongs to no report.
QFont TRLControl::EffectiveFont() const
{
    if (!Font.family().isEmpty())
        return Font;
    if (parent_ && parent_->report_)
        return parent_->report_->DefaultFont;
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(8);
    return font;
}

QRectF TRLControl::PlacedBox() const
{
    return QRectF(Left, Top, Width, Height);
}

// Paints the background only for a control that is not transparent and has a valid colour;
// otherwise what was drawn earlier shows through.
void TRLControl::Fill(TReportCanvas &canvas, const QRectF &box) const
{
    if (!Transparent && Color.isValid())
        canvas.FillRect(box.left(), box.top(), box.width(), box.height(), Color);
}

// The x handed to the canvas is the anchor of the alignment, not the left edge of the text: the
// box's left side, centre or right side. Layout places the single line vertically in the same way,
// using the canvas's line height, so the font has to be set first.
void TRLControl::DrawText(TReportCanvas &canvas, const QRectF &box, const QString &text) const
{
    Fill(canvas, box);
    canvas.SetFont(EffectiveFont());
    canvas.SetFontColor(FontColor);
    double x = box.left();
    if (Alignment == TRLAlignment::Center)
        x = box.center().x();
    else if (Alignment == TRLAlignment::Right)
        x = box.right();
    double y = box.top();
    if (Layout == TRLLayout::Center)
        y += (box.height() - canvas.LineHeight()) / 2;
    else if (Layout == TRLLayout::Bottom)
        y = box.bottom() - canvas.LineHeight();
    canvas.PrintText(x, y, text, TextAlign(Alignment));
}

void TRLControl::Draw(TReportCanvas &canvas, const QRectF &box) const
{
    DrawText(canvas, box, PrintedText());
}

// An auto-sized label takes the width of its caption, rounded up to whole pixels, and the height
// of one line. The designed box only fixes the anchor: right-aligned at Left 10 and Width 100, a
// text of 59.2 pixels becomes 60 wide and starts at 50.
QRectF TRLLabel::PlacedBox() const
{
    if (!AutoSize)
        return TRLControl::PlacedBox();
    const QFont font = EffectiveFont();
    const double width = qCeil(TextWidthPx(font, Caption));
    return QRectF(AnchoredLeft(Left, Width, width, Alignment), Top, width,
                  qCeil(LineHeightPx(font)));
}

// Takes the width in pixels, while the canvas wraps in millimetres. A memo without lines gives an
// empty list, and so a height of zero when it sizes itself.
QStringList TRLMemo::WrappedLines(double width) const
{
    if (Lines.isEmpty())
        return {};
    TReportCanvas &m = Measurer();
    m.SetFont(EffectiveFont());
    return m.WrapLines(width / PixelsPerMm, PrintedText(), WordWrap);
}

double TRLMemo::LineHeight() const
{
    return LineHeightPx(EffectiveFont());
}

// The small subtraction keeps rounding noise from adding a pixel: three lines of 12 that come out
// as 36.0000001 still give 36.
int TRLMemo::MeasureHeight(double width) const
{
    return qCeil(WrappedLines(width).size() * LineHeight() - 1e-6);
}

QRectF TRLMemo::PlacedBox() const
{
    if (!AutoSize)
        return TRLControl::PlacedBox();
    return QRectF(Left, Top, Width, MeasureHeight(Width));
}

// Prints `count` lines starting at index `first`, with line `first` at the top of the box. That
// lets the two halves of a split memo share one list of lines. The range is cut at the end of the
// list, so a count that is too large does no harm.
void TRLMemo::DrawLines(TReportCanvas &canvas, const QRectF &box, const QStringList &lines,
                        int first, int count) const
{
    Fill(canvas, box);
    canvas.SetFont(EffectiveFont());
    canvas.SetFontColor(FontColor);
    const double lineHeight = canvas.LineHeight();
    double x = box.left();
    if (Alignment == TRLAlignment::Center)
        x = box.center().x();
    else if (Alignment == TRLAlignment::Right)
        x = box.right();
    const int last = qMin(int(lines.size()), first + count);
    for (int i = first; i < last; ++i)
        canvas.PrintText(x, box.top() + (i - first) * lineHeight, lines.at(i),
                         TextAlign(Alignment));
}

// Wraps the text itself from a box in millimetres; the engine instead calls DrawLines with the
// lines it has already laid out. A memo of fixed size prints whole lines only: a height of 40 with
// lines of 12 shows 3. The 1e-6 keeps a last line that fits exactly.
void TRLMemo::Draw(TReportCanvas &canvas, const QRectF &box) const
{
    const QStringList lines = WrappedLines(box.width() * PixelsPerMm);
    int count = int(lines.size());
    if (!AutoSize)
        count = qMin(count, int(box.height() * PixelsPerMm / LineHeight() + 1e-6));
    DrawLines(canvas, box, lines, 0, count);
}

// The text runs upwards, so its length becomes the height of the box and Left alignment means the
// bottom end. With Top 10, Height 100 and a text 60 long, the box starts at 50 for Left (bottom
// kept at 110), at 30 for Center and at 10 for Right.
QRectF TRLAngleLabel::PlacedBox() const
{
    if (!AutoSize)
        return TRLControl::PlacedBox();
    const QFont font = EffectiveFont();
    const double length = qCeil(TextWidthPx(font, Caption));
    double top = Top;
    if (Alignment == TRLAlignment::Left)
        top = Top + Height - length;
    else if (Alignment == TRLAlignment::Center)
        top = Top + (Height - length) / 2;
    return QRectF(Left, top, qCeil(LineHeightPx(font)), length);
}

void TRLAngleLabel::Draw(TReportCanvas &canvas, const QRectF &box) const
{
    if (qFuzzyIsNull(Angle)) {
        DrawText(canvas, box, Caption);
        return;
    }
    // Turned by 90 degrees: the text runs up the box, its line's top at the box's left side.
    Fill(canvas, box);
    // Alignment and Layout change axes here: Layout chooses x across the width of the box, while
    // Alignment chooses y, from the bottom for Left to the top for Right.
    canvas.SetFont(EffectiveFont());
    canvas.SetFontColor(FontColor);
    const double lineHeight = canvas.LineHeight();
    double x = box.left();
    if (Layout == TRLLayout::Center)
        x += (box.width() - lineHeight) / 2;
    else if (Layout == TRLLayout::Bottom)
        x = box.right() - lineHeight;
    double y = box.bottom();
    if (Alignment == TRLAlignment::Center)
        y = box.center().y();
    else if (Alignment == TRLAlignment::Right)
        y = box.top();
    canvas.SetTextAngle(Angle);
    canvas.PrintText(x, y, Caption, TextAlign(Alignment), box.height());
    // The angle stays set on the canvas, so without this reset the controls drawn next would be
    // turned too.
    canvas.SetTextAngle(0);
}

// Page and last page count from 1 within their numbering group. With the text "Pág. ", page 2 of 5
// gives "Pág. 2", "Pág. 5" or "Pág. 2/5", depending on Info.
QString TRLSystemInfo::TextAt(int page, int lastPage) const
{
    switch (Info) {
    case TRLInfoType::PageNumber:
        return Text + QString::number(page);
    case TRLInfoType::LastPageNumber:
        return Text + QString::number(lastPage);
    case TRLInfoType::PageAndLast:
        break;
    }
    return Text + QString::number(page) + QLatin1Char('/') + QString::number(lastPage);
}

void TRLDraw::Draw(TReportCanvas &canvas, const QRectF &box) const
{
    canvas.SetPen(PenWidth / PixelsPerMm, PenColor, Dotted ? Qt::DotLine : Qt::SolidLine);
    switch (Shape) {
    case TShape::Rectangle:
        canvas.SetBrush(Transparent ? QColor() : Color);
        canvas.Rectangle(box.left(), box.top(), box.width(), box.height());
        // Puts the brush back to no colour, so that the fill of this rectangle does not carry over
        // to later shapes.
        canvas.SetBrush(QColor());
        break;
    case TShape::HorizontalLine:
        canvas.Line(box.left(), box.center().y(), box.right(), box.center().y());
        break;
    case TShape::VerticalLine:
        canvas.Line(box.center().x(), box.top(), box.center().x(), box.bottom());
        break;
    }
}

void TRLImage::Draw(TReportCanvas &canvas, const QRectF &box) const
{
    Fill(canvas, box);
    if (Picture.isNull())
        return;
    // Stretch wins over Center when both are set; with neither, the picture is drawn in Scale
    // mode.
    const TImageMode mode = Stretch  ? TImageMode::Stretch
                            : Center ? TImageMode::Center
                                     : TImageMode::Scale;
    canvas.Image(box.left(), box.top(), box.width(), box.height(), Picture, mode);
}

void TRLBarcode::Draw(TReportCanvas &canvas, const QRectF &box) const
{
    // An empty value still paints the background, but no bars.
    Fill(canvas, box);
    if (!Value.isEmpty())
        canvas.PrintBarcode(Kind, Value, box.left(), box.top(), ModuleWidth / PixelsPerMm,
                            box.height());
}

// --- containers ----------------------------------------------------------------------------

TRLContainer::~TRLContainer() = default;

// Takes ownership of the control, which must not be null. The parent link set here is what
// EffectiveFont follows to the report's font and BringToFront to the list.
void TRLContainer::Adopt(std::unique_ptr<TRLControl> control)
{
    control->parent_ = this;
    Controls.push_back(std::move(control));
}

// The sub-detail owns the band. The returned pointer stays good when more bands are added, because
// the list holds pointers and not the bands themselves. The report link is copied from the
// sub-detail at this moment.
TRLBand *TRLSubDetail::AddBand(TRLBandType type)
{
    bands_.push_back(std::make_unique<TRLBand>(type));
    bands_.back()->report_ = report_;
    return bands_.back().get();
}

// --- the engine ----------------------------------------------------------------------------

namespace {

// A control as placed: its box in pixels from its container's top-left corner; a memo also
// has its wrapped lines and the range of them printed here.
struct Piece
{
    // Points into the report, which has to outlive the piece; nothing of the control is copied
    // except a memo's lines.
    const TRLControl *control = nullptr;
    // The same object as `control` when that is a memo, otherwise null.
    const TRLMemo *memo = nullptr;
    QRectF box;
    // The whole wrapped text, even in a piece that Split has cut; `first` and `count` say which
    // part of it is printed.
    QStringList lines;
    int first = 0;
    int count = 0;
};

// The placed form of a container.
struct Shape
{
    std::vector<Piece> pieces;
    double height = 0;
};

// Turns a container's visible controls into pieces, in list order, and takes the lowest bottom
// edge as the height. A control with a Holder follows it: it moves by as much as the holder moved
// from its designed place, and a control designed below the holder also moves by the holder's
// growth. Say a memo designed at Top 10 with Height 20 is placed 50 high: a control at Top 35 goes
// down by 30 to 65, while one at Top 15 beside it stays.
Shape Resolve(const TRLContainer &container)
{
    Shape shape;
    const auto &controls = container.Controls;
    std::vector<QRectF> boxes(controls.size());
    std::vector<int> state(controls.size(), 0); // 0 to do, 1 in progress, 2 done
    const auto indexOf = [&controls](const TRLControl *control) {
        for (size_t i = 0; i < controls.size(); ++i)
            if (controls[i].get() == control)
                return int(i);
        return -1;
    };
    bool held = false;
    for (const auto &control : controls)
        held = held || control->Holder;
    // Placed box of control i, working out its holder first, whatever the list order. Hidden
    // holders are worked out as well, so the controls that follow them still get a place.
    std::function<QRectF(int)> box = [&](int i) -> QRectF {
        if (!held)
            return controls[size_t(i)]->PlacedBox();
        // State 1 is met when holders form a circle. The box found so far, not yet moved, is
        // returned then, which ends the recursion.
        if (state[size_t(i)] != 0)
            return boxes[size_t(i)];
        const TRLControl &control = *controls[size_t(i)];
        QRectF b = control.PlacedBox();
        boxes[size_t(i)] = b;
        state[size_t(i)] = 1;
        // A holder that lives in another container is not found and is ignored, as is a control
        // that names itself.
        const int holder = control.Holder ? indexOf(control.Holder) : -1;
        if (holder >= 0 && holder != i) {
            const TRLControl &h = *control.Holder;
            const QRectF placed = box(holder);
            double dy = placed.top() - h.Top;
            // Only controls that start at or below the holder's designed bottom edge are pushed by
            // its growth; those beside it just follow its top.
            if (control.Top >= h.Top + h.Height)
                dy += placed.height() - h.Height;
            b.translate(placed.left() - h.Left, dy);
        }
        boxes[size_t(i)] = b;
        state[size_t(i)] = 2;
        return b;
    };
    for (size_t i = 0; i < controls.size(); ++i) {
        const TRLControl &control = *controls[i];
        // A hidden control gives no piece and adds nothing to the height, so an auto-sized band
        // closes up over it.
        if (!control.Visible)
            continue;
        Piece piece;
        piece.control = &control;
        piece.box = box(int(i));
        piece.memo = dynamic_cast<const TRLMemo *>(&control);
        if (piece.memo) {
            piece.lines = piece.memo->WrappedLines(piece.box.width());
            piece.count = int(piece.lines.size());
            // A memo of fixed size keeps its box and drops the lines that do not fit whole.
            if (!piece.memo->AutoSize)
                piece.count =
                    qMin(piece.count, int(piece.box.height() / piece.memo->LineHeight() + 1e-6));
        }
        shape.height = qMax(shape.height, piece.box.bottom());
        shape.pieces.push_back(std::move(piece));
    }
    return shape;
}

// Applies the band's sizing rule to the reach of its controls. For a Height of 40 and controls
// reaching 55.2, rounded up to 56, AutoSize and AutoExpand both give 56 and a fixed band 40. For a
// reach of 30, AutoSize shrinks to 30 while AutoExpand keeps 40. AutoSize wins when both are set.
Shape ResolveBand(const TRLBand &band)
{
    Shape shape = Resolve(band);
    const double reach = qCeil(shape.height - 1e-6);
    if (band.AutoSize)
        shape.height = reach;
    else if (band.AutoExpand)
        shape.height = qMax(double(band.Height), reach);
    else
        shape.height = band.Height;
    return shape;
}

// Cuts a band that does not fit in `room` pixels between whole lines of its first memo that
// crosses the limit: what lies above the cut stays in `shape`, the rest moves to `rest` (from
// its top). False when nothing can stay.
bool Split(Shape &shape, double room, Shape &rest)
{
    // Stays negative when no memo crosses the limit, which makes the split fail below.
    double cut = -1;
    for (const Piece &piece : shape.pieces) {
        if (!piece.memo || piece.box.top() >= room || piece.box.bottom() <= room ||
            piece.count == 0)
            continue;
        const double lineHeight = piece.memo->LineHeight();
        // Leaves at least one line for the next page. A memo at top 10 with ten lines of 12 and a
        // room of 100 fits 7 lines (90 / 12 = 7.5), so the cut falls at 10 + 84 = 94.
        const int fit =
            qMin(piece.count - 1, int(std::floor((room - piece.box.top()) / lineHeight + 1e-6)));
        cut = piece.box.top() + fit * lineHeight;
        break;
    }
    // A cut at zero means that the memo starts at the band's top and not even one line fits; going
    // on would leave an empty part above.
    if (cut <= 0)
        return false;

    Shape above;
    rest = Shape();
    for (Piece &piece : shape.pieces) {
        const QRectF b = piece.box;
        // The other memos are cut at the same height, but between their own lines. With lines of
        // 20 from top 0 and a cut at 94, 4 lines stay; the fifth would straddle the cut, so it
        // moves whole.
        if (piece.memo && b.top() < cut && piece.count > 0) {
            const double lineHeight = piece.memo->LineHeight();
            const int fit =
                qBound(0, int(std::floor((cut - b.top()) / lineHeight + 1e-6)), piece.count);
            if (fit > 0) {
                Piece part = piece;
                part.count = fit;
                part.box.setHeight(fit * lineHeight);
                above.pieces.push_back(part);
            }
            if (fit < piece.count) {
                Piece part = piece;
                // Counts on from the piece's own start, so a memo that runs over three or more
                // pages goes on where the last part ended.
                part.first = piece.first + fit;
                part.count = piece.count - fit;
                // The first moved line may have begun above the cut, which would give a negative
                // top; it is held at the top of the rest.
                part.box = QRectF(b.left(), qMax(0.0, b.top() + fit * lineHeight - cut), b.width(),
                                  part.count * lineHeight);
                rest.pieces.push_back(part);
            }
        } else if (b.top() >= cut) {
            Piece part = piece;
            part.box.translate(0, -cut);
            rest.pieces.push_back(part);
        } else if (b.bottom() > cut && dynamic_cast<const TRLDraw *>(piece.control)) {
            // A drawn shape that crosses the cut is continued in both parts, so that a frame
            // around a long memo goes on over the page break.
            Piece part = piece;
            part.box.setBottom(cut);
            above.pieces.push_back(part);
            part = piece;
            part.box = QRectF(b.left(), 0, b.width(), b.bottom() - cut);
            rest.pieces.push_back(part);
        } else {
            // Controls that end above the cut stay here, and so does a label, image or other
            // control that crosses it: it is not divided.
            above.pieces.push_back(piece);
        }
    }
    // The rest keeps what was left of the band's height, and grows if memo lines pushed down to
    // whole lines reach further. A band of 150 cut at 94 leaves at least 56.
    rest.height = shape.height - cut;
    for (const Piece &piece : rest.pieces)
        rest.height = qMax(rest.height, qCeil(piece.box.bottom() - 1e-6) * 1.0);
    above.height = cut;
    shape = std::move(above);
    return true;
}

} // namespace

// State of one run over a chain of reports. The page fields describe the page being filled and are
// set anew by StartPage; the numbering fields last over several reports, until FinishGroup.
struct TRLReport::Engine
{
    explicit Engine(TReportCanvas &canvas) : canvas(canvas) {}

    // A page-information text already in the document, found by its page and its item index there,
    // both from 0. Info and text are copied, since handlers may change the control before the
    // group ends. Items must not be removed or reordered on a page while it has entries here.
    struct Pending
    {
        int page;
        int item;
        TRLInfoType info;
        QString text;
    };

    TReportCanvas &canvas;
    TRLReport *report = nullptr;
    // The first page of the whole document is filled without a call to NewPage.
    bool firstPage = true;
    // Page numbering: the group of reports numbered together begins at page groupFirst of the
    // document; its page-information texts wait in `pending` until its last page is known.
    int groupFirst = 0;
    std::vector<Pending> pending;
    // Pages of the current report alone, whatever the numbering; Title bands are printed when it
    // is 1.
    int ownPages = 0;
    // The page being filled, in pixels of the model.
    double x0 = 0, top = 0, y = 0, limit = 0, bottom = 0;
    // Tells whether a flowing band has been drawn on this page. A page that holds only headers is
    // not broken again, which prevents blank pages and an endless run of breaks.
    bool flowPlaced = false;
    double longestPage = 0; // endless paper
    // The sub-detail being printed and whether its headings are out; StartPage uses both to repeat
    // its column headers after a break.
    TRLSubDetail *subDetail = nullptr;
    bool subDetailStarted = false;
    std::unique_ptr<QProgressDialog> progress;

    bool Endless() const { return report->PageHeight <= 0; }

    // Draws on the last page of the document, with the container's corner at x and `at` in pixels.
    // The item count before and after each control shows which items it added; the texts of a
    // page-information control are noted for FinishGroup, as the last page is not known yet.
    void Draw(const Shape &shape, double x, double at)
    {
        TReportDocument &document = canvas.EditDocument();
        const int page = document.PageCount() - 1;
        for (const Piece &piece : shape.pieces) {
            const QRectF box = ToMm(piece.box, x, at);
            const int before = int(document.Page(page).size());
            if (piece.memo)
                piece.memo->DrawLines(canvas, box, piece.lines, piece.first, piece.count);
            else
                piece.control->Draw(canvas, box);
            if (const auto *info = dynamic_cast<const TRLSystemInfo *>(piece.control)) {
                const TReportPage &items = document.Page(page);
                for (int i = before; i < int(items.size()); ++i)
                    if (items.at(i).kind == TReportItem::Kind::Text)
                        pending.push_back({page, i, info->Info, info->Text});
            }
        }
    }

    // A band at a fixed place (headers, footers): false when it is hidden or cancelled.
    bool PlaceAt(TRLBand &band, double at, double &height)
    {
        if (!band.Visible)
            return false;
        // BeforePrint comes before the band is resolved, so what it changes in the controls counts
        // for size and drawing. When the band is not printed, `height` is left untouched.
        bool print = true;
        if (band.BeforePrint)
            band.BeforePrint(band, print);
        if (!print)
            return false;
        const Shape shape = ResolveBand(band);
        Draw(shape, x0, at);
        height = shape.height;
        if (band.AfterPrint)
            band.AfterPrint(band);
        return true;
    }

    void PlaceAll(const std::vector<std::unique_ptr<TRLBand>> &bands, TRLBandType type)
    {
        for (const auto &band : bands) {
            double height = 0;
            if (band->BandType == type && PlaceAt(*band, y, height))
                y += height;
        }
    }

    // Opens a page and prints what stands at its top. The page number is set before any band, so
    // that handlers can read it. The order of drawing matters: the watermark comes first and lies
    // under the rest, then the side panels narrow the page, and the bands start at the edge they
    // leave.
    void StartPage()
    {
        if (!firstPage)
            canvas.NewPage();
        firstPage = false;
        ++ownPages;
        report->pageNumber_ = canvas.PageCount() - groupFirst;
        report->newPageAsked_ = false;
        flowPlaced = false;
        ShowProgress();

        top = report->MarginTop * PixelsPerMm;
        // Endless paper gets a bottom so far down that no band reaches it, so there a page ends
        // only on request.
        bottom = Endless() ? 1e9 : report->PageHeight - report->MarginBottom * PixelsPerMm;
        double footers = 0;
        for (const auto &band : report->bands_)
            if (band->BandType == TRLBandType::Footer && band->Visible)
                footers += band->Height;
        // Footer room is reserved by the designed Height before the footers' handlers run. On A4
        // with a bottom margin of 10 mm, the bottom is about 1085 and a footer of 40 puts the
        // limit at about 1045.
        limit = bottom - footers;

        double left = report->MarginLeft * PixelsPerMm;
        double right = report->PageWidth - report->MarginRight * PixelsPerMm;
        const TRLImage &watermark = report->Watermark;
        if (watermark.Visible && !watermark.Picture.isNull())
            watermark.Draw(canvas, ToMm(watermark.PlacedBox(), left, top));
        for (const auto &panel : report->panels_) {
            if (!panel->Visible)
                continue;
            double at = left;
            // Panels take their width in the order they were added: each left one pushes the start
            // of the next, and of the bands, to the right.
            if (panel->Align == TRLPanelAlign::Left) {
                left += panel->Width;
            } else {
                right -= panel->Width;
                at = right;
            }
            Draw(Resolve(*panel), at, top);
        }
        x0 = left;

        y = top;
        PlaceAll(report->bands_, TRLBandType::Header);
        if (ownPages == 1)
            PlaceAll(report->bands_, TRLBandType::Title);
        PlaceAll(report->bands_, TRLBandType::ColumnHeader);
        // Only when the page breaks inside a sub-detail whose headings are already printed;
        // otherwise RunSubDetail prints them itself.
        if (subDetail && subDetailStarted)
            PlaceAll(subDetail->bands_, TRLBandType::ColumnHeader);
    }

    // Prints the footers stacked so that their designed heights end at the bottom margin; on
    // endless paper they follow the last band. The length reached, margin included, is kept for
    // sizing endless paper.
    void EndPage()
    {
        double at = Endless() ? y : bottom;
        if (!Endless())
            for (const auto &band : report->bands_)
                if (band->BandType == TRLBandType::Footer && band->Visible)
                    at -= band->Height;
        for (const auto &band : report->bands_) {
            double height = 0;
            if (band->BandType == TRLBandType::Footer && PlaceAt(*band, at, height))
                at += height;
        }
        longestPage = qMax(longestPage, at + report->MarginBottom * PixelsPerMm);
    }

    void BreakPage()
    {
        EndPage();
        StartPage();
    }

    // Prints a band at y and moves y below it, breaking the page as needed. A band that does not
    // fit is cut within a memo if possible, otherwise moved whole to a new page. BeforePrint and
    // AfterPrint run once for each call, however many pages the band covers.
    void Flow(TRLBand &band)
    {
        if (!band.Visible)
            return;
        // A page asked for since the last band is honoured before BeforePrint, so the handler
        // already sees the new page number. On a page that has no flowing band yet, the request is
        // just dropped.
        if (report->newPageAsked_ || band.PageBreaking == TRLPageBreaking::BeforePrint) {
            if (flowPlaced)
                BreakPage();
            report->newPageAsked_ = false;
        }
        bool print = true;
        if (band.BeforePrint)
            band.BeforePrint(band, print);
        if (!print)
            return;
        // The band's own BeforePrint may have asked for a new page as well.
        if (report->newPageAsked_) {
            if (flowPlaced)
                BreakPage();
            report->newPageAsked_ = false;
        }
        Shape shape = ResolveBand(band);
        for (;;) {
            // Lowers the band so that it ends at the footers. A band too tall for the room left
            // keeps y and goes on to the fitting test.
            if (band.AlignToBottom && !Endless())
                y = qMax(y, limit - shape.height);
            if (y + shape.height <= limit + 1e-6)
                break;
            Shape rest;
            // The upper part is drawn before the break, because the break moves y to the new page.
            // The rest then goes round the loop, and may be cut again.
            if (Split(shape, limit - y, rest)) {
                Draw(shape, x0, y);
                flowPlaced = true;
                BreakPage();
                shape = std::move(rest);
                continue;
            }
            if (!flowPlaced)
                break; // taller than a page: printed as it is
            BreakPage();
            // Moved whole to the new page: laid out again, as the page's handlers left the
            // controls (a footer of the last page may have rearranged them).
            shape = ResolveBand(band);
        }
        Draw(shape, x0, y);
        y += shape.height;
        // Nothing may follow below a band aligned to the bottom, so the next band with any height
        // finds no room and goes to a new page.
        if (band.AlignToBottom && !Endless())
            y = qMax(y, limit);
        flowPlaced = true;
        if (band.AfterPrint)
            band.AfterPrint(band);
    }

    void FlowAll(const std::vector<std::unique_ptr<TRLBand>> &bands, TRLBandType type)
    {
        for (const auto &band : bands)
            if (band->BandType == type)
                Flow(*band);
    }

    // Prints one run of the sub-detail for the current main record. Its headings wait for the
    // first record, so an empty sub-detail prints neither headings nor summary.
    void RunSubDetail(TRLSubDetail &sub)
    {
        if (!sub.Visible)
            return;
        subDetail = &sub;
        subDetailStarted = false;
        sub.recordNumber_ = 0;
        const auto next = [&sub] {
            // The number is raised before the handler is asked, so the handler sees the record it
            // is to supply, counted from 1. Without a handler there is exactly one record.
            ++sub.recordNumber_;
            return sub.OnNeedData ? sub.OnNeedData(sub) : sub.recordNumber_ == 1;
        };
        while (next()) {
            if (!subDetailStarted) {
                FlowAll(sub.bands_, TRLBandType::Header);
                FlowAll(sub.bands_, TRLBandType::ColumnHeader);
                // Set after the headings have flowed, so that a page break among them does not
                // print the column headers twice.
                subDetailStarted = true;
            }
            FlowAll(sub.bands_, TRLBandType::Detail);
        }
        // Takes back the step of the call that found no more data, so the summary sees the number
        // of records printed.
        --sub.recordNumber_;
        if (subDetailStarted)
            FlowAll(sub.bands_, TRLBandType::Summary);
        subDetail = nullptr;
        subDetailStarted = false;
    }

    void Record()
    {
        FlowAll(report->bands_, TRLBandType::Detail);
        for (const auto &sub : report->subDetails_)
            RunSubDetail(*sub);
    }

    // Prints one report of the chain. One cancelled by its BeforePrint adds no page and leaves the
    // numbering as it was.
    void Run(TRLReport &r, bool first)
    {
        bool print = true;
        if (r.BeforePrint)
            r.BeforePrint(r, print);
        if (!print)
            return;
        report = &r;
        if (first || r.ResetPageNumber) {
            // The old group must be finished before groupFirst moves, since its numbers are
            // counted from there. After three pages, groupFirst becomes 3 and the next page, the
            // fourth, is numbered 1.
            FinishGroup();
            groupFirst = firstPage ? 0 : canvas.PageCount();
        }
        ownPages = 0;
        StartPage();
        // With a handler that has no data at all, the page still gets its headers, summary and
        // footers; without a handler, one record is printed.
        if (r.OnNeedData) {
            while (r.OnNeedData(r))
                Record();
        } else {
            Record();
        }
        FlowAll(r.bands_, TRLBandType::Summary);
        EndPage();
    }

    // Page information of the group that ends: its pages are numbered from 1 to its last.
    void FinishGroup()
    {
        TReportDocument &document = canvas.EditDocument();
        // With groupFirst 3 and five pages in the document, the last page is 2 and the page at
        // index 4 is also 2, so page and last read "2/2". Only the text of the item is replaced.
        const int last = document.PageCount() - groupFirst;
        for (const Pending &p : pending) {
            TRLSystemInfo info;
            info.Info = p.info;
            info.Text = p.text;
            document.EditPage(p.page)[p.item].text = info.TextAt(p.page - groupFirst + 1, last);
        }
        pending.clear();
    }

    void ShowProgress()
    {
        if (!report->ShowProgress)
            return;
        // A handler takes the place of the dialog, which also needs a QApplication: in a program
        // without widgets the report runs silently.
        if (report->OnProgress) {
            report->OnProgress(report->pageNumber_);
            return;
        }
        if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
            return;
        if (!progress) {
            progress = std::make_unique<QProgressDialog>();
            progress->setWindowTitle(report->Title);
            progress->setCancelButton(nullptr);
            progress->setRange(0, 0);
            progress->setMinimumDuration(0);
            progress->show();
        }
        progress->setLabelText(
            QStringLiteral("Preparando a página %1...").arg(report->pageNumber_));
        // The layout keeps the thread busy, so the dialog is painted only through this call. Other
        // waiting events are handled here as well, and their slots can run in the middle of a
        // report.
        QCoreApplication::processEvents();
    }
};

TRLReport::TRLReport()
{
    DefaultFont = QFont(QStringLiteral("Arial"));
    DefaultFont.setPointSizeF(8);
}

TRLReport::~TRLReport() = default;

// Sorts the two sides instead of swapping them, so asking twice for landscape does not turn the
// page back.
void TRLReport::SetLandscape(bool landscape)
{
    const int shorter = qMin(PageWidth, PageHeight);
    const int longer = qMax(PageWidth, PageHeight);
    PageWidth = landscape ? longer : shorter;
    PageHeight = landscape ? shorter : longer;
}

// A height of zero or less means endless paper and is stored as 0. A width of 80 mm becomes 302
// pixels.
void TRLReport::SetCustomPaper(double widthMm, double heightMm)
{
    PageWidth = qRound(widthMm * PixelsPerMm);
    PageHeight = heightMm > 0 ? qRound(heightMm * PixelsPerMm) : 0;
}

TRLBand *TRLReport::AddBand(TRLBandType type)
{
    bands_.push_back(std::make_unique<TRLBand>(type));
    bands_.back()->report_ = this;
    return bands_.back().get();
}

TRLPanel *TRLReport::AddPanel(TRLPanelAlign align)
{
    panels_.push_back(std::make_unique<TRLPanel>());
    panels_.back()->Align = align;
    panels_.back()->report_ = this;
    return panels_.back().get();
}

TRLSubDetail *TRLReport::AddSubDetail()
{
    subDetails_.push_back(std::make_unique<TRLSubDetail>());
    subDetails_.back()->report_ = this;
    return subDetails_.back().get();
}

// Scales positions, sizes and fonts in place, leaving paper and margins alone. Each call rounds to
// whole pixels, so scaling down and back may not restore a value: 15 halved is 8, doubled again
// 16.
void TRLReport::ScaleBy(int multiplier, int divider)
{
    if (multiplier <= 0 || divider <= 0 || multiplier == divider)
        return;
    const auto scaleFont = [&](QFont &font) {
        // A font sized in pixels reports a point size of -1 and is left as it is.
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * multiplier / divider);
    };
    const auto scaleControl = [&](TRLControl &control) {
        control.Left = Scaled(control.Left, multiplier, divider);
        control.Top = Scaled(control.Top, multiplier, divider);
        control.Width = Scaled(control.Width, multiplier, divider);
        control.Height = Scaled(control.Height, multiplier, divider);
        // A control without a font family prints in DefaultFont, which is scaled once below.
        if (!control.Font.family().isEmpty())
            scaleFont(control.Font);
    };
    const auto scaleBands = [&](const std::vector<std::unique_ptr<TRLBand>> &bands) {
        for (const auto &band : bands) {
            band->Height = Scaled(band->Height, multiplier, divider);
            for (const auto &control : band->Controls)
                scaleControl(*control);
        }
    };
    scaleFont(DefaultFont);
    scaleBands(bands_);
    for (const auto &sub : subDetails_)
        scaleBands(sub->bands_);
    for (const auto &panel : panels_) {
        panel->Width = Scaled(panel->Width, multiplier, divider);
        for (const auto &control : panel->Controls)
            scaleControl(*control);
    }
    scaleControl(Watermark);
}

TReportDocument TRLReport::Prepare()
{
    TReportCanvas canvas;
    // The rounded A4 pixel sizes are mapped to the named format, as converting them back would
    // give 210.08 mm instead of 210.
    if (PageWidth == 794 && PageHeight == 1123) {
        canvas.SetPageSize(QPageSize(QPageSize::A4));
    } else if (PageWidth == 1123 && PageHeight == 794) {
        canvas.SetPageSize(QPageSize(QPageSize::A4));
        canvas.SetOrientation(QPageLayout::Landscape);
    } else {
        canvas.SetPageSize(
            QPageSize(QSizeF(PageWidth / PixelsPerMm, qMax(PageHeight, PageWidth) / PixelsPerMm),
                      QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    }
    Engine engine(canvas);
    bool first = true;
    // The paper comes from this first report, also for those chained to it. The chain has to end:
    // a report that leads back to itself would never stop.
    for (TRLReport *report = this; report; report = report->NextReport) {
        engine.Run(*report, first);
        first = false;
    }
    // The title as the first report's BeforePrint left it.
    canvas.SetTitle(Title);
    // Fills in the page texts of the last group, which no later report closes; it has to come
    // before the document is taken from the canvas.
    engine.FinishGroup();
    TReportDocument document = canvas.Document();
    // The length of endless paper is known only now: that of the longest page, and at least one
    // pixel.
    if (PageHeight <= 0)
        document.SetPageSize(
            QPageSize(QSizeF(PageWidth / PixelsPerMm, qMax(1.0, engine.longestPage) / PixelsPerMm),
                      QPageSize::Millimeter, QString(), QPageSize::ExactMatch));
    return document;
}

// The report is laid out before the window exists, so its handlers have finished by the time it
// opens.
void TRLReport::Preview()
{
    TFormPreview preview(Prepare());
    preview.setWindowTitle(PreviewOptions.Caption.isEmpty() ? Title : PreviewOptions.Caption);
    if (PreviewOptions.StayOnTop)
        preview.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (SaveFilter) {
        // The filter is held by plain pointer and must live until the preview closes.
        const TRLPDFFilter *filter = SaveFilter;
        preview.SavePdf = [filter](const TReportDocument &document, const QString &fileName) {
            filter->Save(document, fileName);
        };
    }
    // The preview is a local object and is destroyed when this method returns, so ShowPreview must
    // not return while the window is still in use.
    if (ShowPreview)
        ShowPreview(preview);
    else
        preview.Execute();
}

// An exact match comes first, then one that ignores case, and then `current`. Wanting "laser" with
// "Laser" installed gives "Laser", spelled as the system has it.
QString TRLReport::ChoosePrinter(const QString &wanted, const QStringList &available,
                                 const QString &current)
{
    if (available.contains(wanted))
        return wanted;
    for (const QString &name : available)
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return name;
    return current;
}

// Returns false only when the printer dialog is cancelled. The report has been laid out by then,
// so its handlers have run even if nothing is printed.
bool TRLReport::Print()
{
    const TReportDocument document = Prepare();
    QPrinter printer(QPrinter::HighResolution);
    const QString name = ChoosePrinter(PrinterName, QPrinterInfo::availablePrinterNames(),
                                       QPrinterInfo::defaultPrinterName());
    // With no name found, the printer keeps the one it was created with.
    if (!name.isEmpty())
        printer.setPrinterName(name);
    printer.setCopyCount(qMax(1, Copies));
    printer.setDuplex(QPrinter::DuplexNone);
    printer.setDocName(Title);
    if (PrintDialog) {
        bool accepted = false;
        if (AskPrinter) {
            accepted = AskPrinter(printer);
        } else {
            QPrintDialog dialog(&printer);
            accepted = dialog.exec() == QDialog::Accepted;
        }
        if (!accepted)
            return false;
    }
    if (PrintDocument)
        PrintDocument(document, printer);
    else
        document.Print(printer);
    return true;
}

namespace {

// A PDF text string: UTF-16BE with its byte-order mark, in hexadecimal.
QByteArray PdfText(const QString &text)
{
    // "Aé" becomes <FEFF004100E9>. Hexadecimal needs no escaping of brackets or backslashes, and a
    // character beyond 16 bits is written as its two surrogates.
    QByteArray bytes("<FEFF");
    for (QChar c : text)
        bytes += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return bytes + '>';
}

// Reads up to the next '/' or '>', which suits numbers and references but not names or nested
// dictionaries. From "/Size 12 /Root 1 0 R >>" it takes "12" and "1 0 R". A missing key gives an
// empty result.
QByteArray TrailerValue(const QByteArray &trailer, const QByteArray &key)
{
    const qsizetype at = trailer.indexOf(key);
    if (at < 0)
        return QByteArray();
    qsizetype end = at + key.size();
    while (end < trailer.size() && trailer.at(end) != '/' && trailer.at(end) != '>')
        ++end;
    return trailer.mid(at + key.size(), end - at - key.size()).trimmed();
}

} // namespace

// Adds the document information as an incremental update: the existing bytes stay as they are, and
// a new object, a cross-reference section and a trailer that points back to the old one through
// /Prev follow them. A file whose trailer cannot be read is returned unchanged.
QByteArray TRLPDFFilter::WithInfo(const QByteArray &pdf, const QString &title,
                                  const QString &author, const QString &keywords)
{
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return pdf;
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    bool ok = false;
    // /Size is one more than the highest object number, so it is itself the next free one: with
    // /Size 12 the new object is 12 and the new /Size 13.
    const int size = TrailerValue(trailer, "/Size").toInt(&ok);
    const QByteArray root = TrailerValue(trailer, "/Root");
    // Skips the nine letters of "startxref" and takes the first line after them, the offset of the
    // old cross-reference table.
    const QByteArray previous = pdf.mid(startxrefAt + 9).trimmed().split('\n').value(0).trimmed();
    if (!ok || root.isEmpty() || previous.isEmpty())
        return pdf;

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    // Offsets count from the start of the file, so each is taken just before its section is
    // appended; text added ahead of it later would make it wrong.
    const qsizetype objectAt = out.size();
    out += QByteArray::number(size) + " 0 obj\n<< /Title " + PdfText(title) + " /Author " +
           PdfText(author) + " /Keywords " + PdfText(keywords) + " /Creator " +
           PdfText(QStringLiteral("Orvalek")) + " >>\nendobj\n";
    const qsizetype xrefAt = out.size();
    // An entry in this table is exactly 20 bytes long, which is why the offset is padded to ten
    // digits and a space stands before the line end.
    out += "xref\n" + QByteArray::number(size) + " 1\n" +
           QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(size + 1) + " /Root " + root + " /Info " +
           QByteArray::number(size) + " 0 R /Prev " + previous + " >>\nstartxref\n" +
           QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

QByteArray TRLPDFFilter::ToPdf(const TReportDocument &document) const
{
    // Owned here, so the dialog goes away on each return, and also when an exception is thrown.
    std::unique_ptr<QProgressDialog> progress;
    if (ShowProgress && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        progress = std::make_unique<QProgressDialog>();
        progress->setWindowTitle(QStringLiteral("Documento PDF"));
        progress->setLabelText(QStringLiteral("Gerando o arquivo PDF..."));
        progress->setCancelButton(nullptr);
        progress->setRange(0, 0);
        progress->setMinimumDuration(0);
        progress->show();
        QCoreApplication::processEvents();
    }
    if (Title.isEmpty())
        return WithInfo(document.ToPdf(), document.Title(), Author, KeyWords);
    // The filter's own title wins over the document's. It is set on a copy, so the caller's
    // document keeps its title.
    TReportDocument titled = document;
    titled.SetTitle(Title);
    return WithInfo(titled.ToPdf(), Title, Author, KeyWords);
}

void TRLPDFFilter::Save(const TReportDocument &document, const QString &fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an existing file as it was. The PDF is generated only after the file could be opened.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToPdf(document)) < 0 || !file.commit())
        throw EInOutError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

// The caller keeps ownership of the device and must have opened it for writing; it is not closed
// here. A null device is reported as a write failure.
void TRLPDFFilter::Save(const TReportDocument &document, QIODevice *device) const
{
    if (!device || device->write(ToPdf(document)) < 0)
        throw EInOutError(QStringLiteral("Não foi possível gravar o PDF."));
}
