/*
 * Prints rows from a callback as pages of a table. Execute drives it all: StartPage draws the
 * header and headings and sets y to where rows begin, PrintRow draws at y, and FinishPage closes
 * the page. The position y is passed along, while rowsOnPage_ is kept in the object and reset by
 * StartPage.
 */
#include "platform/print/TBandReport.h"

TBandReport::TBandReport(TReportCanvas &canvas) : canvas_(canvas)
{
    DetailFont = canvas.Font();
    HeadingFont = canvas.Font();
    HeadingFont.setBold(true);
}

double TBandReport::DetailHeight() const
{
    if (RowHeight > 0)
        return RowHeight;
    // Measures on a separate canvas, so the font of the real one stays untouched; the units must
    // match, as the height is returned in them.
    TReportCanvas probe;
    probe.SetUnits(canvas_.Units());
    probe.SetFont(DetailFont);
    return probe.LineHeight();
}

double TBandReport::Limit() const
{
    // A negative Bottom means the margin. A page 297 high with a margin of 10 and a footer of 8
    // gives 279.
    const double bottom = Bottom >= 0 ? Bottom : canvas_.PageHeight() - canvas_.MarginBottom();
    return bottom - FooterHeight;
}

void TBandReport::StartPage(double &y)
{
    rowsOnPage_ = 0;
    y = Top >= 0 ? Top : canvas_.MarginTop();
    if (PageHeader)
        PageHeader(canvas_, y);
    if (Columns.isEmpty())
        return;
    const QFont saved = canvas_.Font();
    canvas_.SetFont(HeadingFont);
    for (const TReportColumn &col : Columns) {
        // PrintText is given the anchor of the text: for X 10 and Width 20 that is 10, 30 or 20
        // for left, right and centre.
        double x = col.X;
        if (col.Align == TTextAlign::Right)
            x += col.Width;
        else if (col.Align == TTextAlign::Center)
            x += col.Width / 2;
        canvas_.PrintText(x, y, col.Title, col.Align, col.Width);
    }
    // Must come before the font is restored, since the height is that of the heading font.
    y += canvas_.LineHeight();
    canvas_.SetFont(saved);
    if (HeadingRule) {
        const TReportColumn &last = Columns.last();
        canvas_.Line(Columns.first().X, y, last.X + last.Width, y);
    }
    y += HeadingSpacing;
}

void TBandReport::FinishPage(double y, bool pageBreak)
{
    if (pageBreak && OnPageBreak)
        OnPageBreak(canvas_, y);
    if (PageFooter)
        PageFooter(canvas_, Limit());
}

void TBandReport::PrintRow(const QStringList &cells, double y)
{
    if (DrawRow && DrawRow(canvas_, cells, y))
        return;
    const QFont saved = canvas_.Font();
    canvas_.SetFont(DetailFont);
    // Missing cells stay blank and surplus ones are ignored.
    for (qsizetype i = 0; i < Columns.size() && i < cells.size(); ++i) {
        const TReportColumn &col = Columns.at(i);
        double x = col.X;
        if (col.Align == TTextAlign::Right)
            x += col.Width;
        else if (col.Align == TTextAlign::Center)
            x += col.Width / 2;
        canvas_.PrintText(x, y, cells.at(i), col.Align, col.Width);
    }
    canvas_.SetFont(saved);
}

int TBandReport::Execute()
{
    rowCount_ = 0;
    if (!canvas_.PageIsEmpty())
        canvas_.NewPage();
    const double rowHeight = DetailHeight();
    double y = 0;
    StartPage(y);
    QStringList cells;
    while (NextRow) {
        cells.clear();
        if (!NextRow(cells))
            break;
        const bool pageFull = MaxRowsPerPage > 0 && rowsOnPage_ >= MaxRowsPerPage;
        // A row always goes on a page that has none yet, even if it overflows.
        if (rowsOnPage_ > 0 && (pageFull || y + rowHeight > Limit() + 1e-9)) {
            FinishPage(y, true);
            canvas_.NewPage();
            StartPage(y);
        }
        PrintRow(cells, y);
        y += rowHeight;
        ++rowsOnPage_;
        ++rowCount_;
    }
    if (Summary) {
        // Breaks at most once: a summary taller than a page is still drawn on the new one.
        if (y + SummaryHeight > Limit() + 1e-9) {
            FinishPage(y, true);
            canvas_.NewPage();
            StartPage(y);
        }
        Summary(canvas_, y);
    }
    FinishPage(y, false);
    return rowCount_;
}
