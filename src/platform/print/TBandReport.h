#pragma once

#include "platform/print/TReportCanvas.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// A column of a band report: its heading, where it starts and how wide it is, in the
// canvas's units. Right- and centre-aligned cells are placed inside that width.
struct TReportColumn
{
    QString Title;
    double X = 0;
    double Width = 0;
    TTextAlign Align = TTextAlign::Left;
};

// A tabular report drawn on a TReportCanvas: a page header and the column headings on every
// page, one detail line per row, a page break when the page is full, a summary at the end and
// a footer at the bottom of every page. Rows come from a callback, so any data source fits.
//
//   TBandReport report(canvas);
//   report.Columns = {{"CÓDIGO", 10, 20}, {"NOME", 32, 90}};
//   report.PageHeader = [&](TReportCanvas &c, double &y) { c.PrintLeft(10, y, title); y += 6; };
//   report.NextRow = [&](QStringList &cells) { ...; return haveRow; };
//   report.Execute();
//
// The bands run in this order: PageHeader, column headings, rows; when the next row does not
// fit (or MaxRowsPerPage rows are on the page) OnPageBreak, PageFooter, a new page, PageHeader
// and the headings again; after the last row the Summary (on a new page when it does not fit
// above the footer), then the last PageFooter.
class TBandReport
{
public:
    explicit TBandReport(TReportCanvas &canvas);

    TReportCanvas &Canvas() { return canvas_; }

    QList<TReportColumn> Columns;
    // Fonts of the column headings (bold by default) and of the rows; by default the canvas's
    // font when the report is created.
    QFont HeadingFont;
    QFont DetailFont;
    // Height of a detail line; 0: the detail font's line height.
    double RowHeight = 0;
    // Rule under the column headings (pen of the canvas), and the space after the headings.
    bool HeadingRule = true;
    double HeadingSpacing = 1;
    // Most rows on a page; 0: as many as fit above the footer.
    int MaxRowsPerPage = 0;
    // Vertical limits of the bands; by default the canvas's top and bottom margins.
    double Top = -1;
    double Bottom = -1;

    // Draws the page header at y (the top) and moves y below it.
    std::function<void(TReportCanvas &canvas, double &y)> PageHeader;
    // Fills the cells of the next row (one per column) and returns true, or returns false
    // when there are no more rows.
    std::function<bool(QStringList &cells)> NextRow;
    // Draws a row itself (a group heading, a subtotal) and returns true; false leaves the row
    // to the columns. Called with the cells NextRow gave, at the row's y.
    std::function<bool(TReportCanvas &canvas, const QStringList &cells, double y)> DrawRow;
    // Called before each page break with y below the page's last row.
    std::function<void(TReportCanvas &canvas, double y)> OnPageBreak;
    // Draws the summary at y and moves y below it; SummaryHeight must cover what it draws.
    std::function<void(TReportCanvas &canvas, double &y)> Summary;
    double SummaryHeight = 0;
    // Draws the footer of every page in the FooterHeight above Bottom; y is its top.
    std::function<void(TReportCanvas &canvas, double y)> PageFooter;
    double FooterHeight = 0;

    // Runs the report on the canvas, starting on the current page when it is empty, else on
    // a new page. Returns the number of rows printed.
    int Execute();

    int RowCount() const { return rowCount_; }
    // Rows printed on the current page so far.
    int RowsOnPage() const { return rowsOnPage_; }

private:
    void StartPage(double &y);
    void FinishPage(double y, bool pageBreak);
    void PrintRow(const QStringList &cells, double y);
    double DetailHeight() const;
    double Limit() const;

    TReportCanvas &canvas_;
    int rowCount_ = 0;
    int rowsOnPage_ = 0;
};
