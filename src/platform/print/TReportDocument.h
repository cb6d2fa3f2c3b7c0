#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QIODevice;
class QPainter;
class QPrinter;

enum class TTextAlign { Left, Center, Right };
enum class TImageMode {
    Stretch, // fills the rectangle, aspect ratio ignored
    Center,  // natural size (at 96 dpi) centred in the rectangle, cut at its edges
    Scale    // as large as fits, aspect ratio kept, centred
};

// One drawing operation recorded on a page. Lengths are millimetres from the paper's top-left
// corner whatever units the canvas used; font sizes are points.
struct TReportItem
{
    enum class Kind { Text, PageNumber, TextBox, Line, Rect, Image, Bars };
    Kind kind = Kind::Text;
    // Text and PageNumber: x of the anchor, y of the line's top, width of the clip (0: none).
    // TextBox, Rect, Image, Bars: the rectangle (Bars: the height of the bars and the module
    // width in width()).
    QRectF rect;
    QPointF p1, p2;  // Line
    QString text;    // Text, TextBox; the format of PageNumber; the modules of Bars
    QString caption; // Bars: the text printed under them (empty: none)
    TTextAlign align = TTextAlign::Left;
    double angle = 0; // Text: degrees counter-clockwise around the anchor
    bool wrap = true; // TextBox
    QFont font;
    QColor color = Qt::black;
    QColor background; // invalid: transparent
    double penWidth = 0.2;
    QColor penColor = Qt::black;
    Qt::PenStyle penStyle = Qt::SolidLine;
    QColor brush; // Rect fill; invalid: none
    QImage image;
    TImageMode imageMode = TImageMode::Stretch;
};

using TReportPage = QList<TReportItem>;

// The pages drawn by a TReportCanvas, in a form that renders on any device: the preview
// (page images), PDF files and printers. Page numbers ("Página 1 de 3") are resolved while
// rendering, so the total is always the final page count.
class TReportDocument
{
public:
    TReportDocument();

    QPageSize PageSize() const { return pageSize_; }
    void SetPageSize(const QPageSize &size) { pageSize_ = size; }
    QPageLayout::Orientation Orientation() const { return orientation_; }
    void SetOrientation(QPageLayout::Orientation o) { orientation_ = o; }
    // The paper as it is drawn on (width and height swapped in landscape), in millimetres.
    QSizeF PaperSize() const;

    // Title of the PDF and name of the print job.
    QString Title() const { return title_; }
    void SetTitle(const QString &title) { title_ = title; }

    int PageCount() const { return int(pages_.size()); }
    const TReportPage &Page(int index) const { return pages_.at(index); }
    TReportPage &AddPage();
    TReportPage &EditPage(int index) { return pages_[index]; }
    TReportPage &LastPage() { return pages_.last(); }
    bool IsEmpty() const;

    // Text of a text or page-number item as it prints on page `index` (0-based): "%1" in a
    // page-number format is the page number, "%2" the page count.
    QString ItemText(const TReportItem &item, int index) const;

    // Draws page `index` with the painter, whose device's resolution gives the scale.
    void PaintPage(QPainter &painter, int index) const;
    // The page as an image of the given resolution (white paper).
    QImage PageImage(int index, double dpi) const;

    // PDF of every page. The file is written whole or not at all; a failure raises
    // EInOutError.
    void SaveToPdf(const QString &fileName) const;
    void SaveToPdf(QIODevice *device) const;
    QByteArray ToPdf() const;

    // Prints on a printer set up by the caller (name, copies, or an output file); the page
    // size and orientation are the document's.
    void Print(QPrinter &printer) const;
    // Prints on the system printer of that name (case-insensitive; empty: the default).
    void Print(const QString &printerName, int copies = 1, bool duplex = false) const;

private:
    QPageSize pageSize_;
    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    QString title_;
    QList<TReportPage> pages_;
};
