#pragma once

#include "platform/print/TBarcode.h"
#include "platform/print/TReportDocument.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QString>
#include <QStringList>

enum class TReportUnits { Millimetre, Centimetre, Inch, Point };

// The page canvas of code-drawn reports: positioned text, lines, boxes, images and barcodes on
// numbered pages, recorded into a TReportDocument that the preview, PDF files and printers
// render.
//
// Coordinates are measured from the top-left corner of the paper, in the canvas's units
// (millimetres by default); pen widths too; font sizes are points. The y of a text is the top
// of its line; the baseline lies one ascent below and the next line one LineHeight() below.
// Page 1 exists from the start; NewPage() adds the next one. The page set-up (size,
// orientation) is fixed once something has been drawn.
class TReportCanvas
{
public:
    TReportCanvas();

    // --- page set-up ---------------------------------------------------------------------
    TReportUnits Units() const { return units_; }
    void SetUnits(TReportUnits units) { units_ = units; }
    void SetPageSize(const QPageSize &size);
    void SetOrientation(QPageLayout::Orientation orientation);
    QPageLayout::Orientation Orientation() const { return document_.Orientation(); }
    double PageWidth() const;
    double PageHeight() const;
    // Margins are not a clip: they tell layouts (and the band report) where the printable
    // area is. Zero by default.
    void SetMargins(double left, double top, double right, double bottom);
    double MarginLeft() const { return FromMm(margins_.left()); }
    double MarginTop() const { return FromMm(margins_.top()); }
    double MarginRight() const { return FromMm(margins_.right()); }
    double MarginBottom() const { return FromMm(margins_.bottom()); }
    void SetTitle(const QString &title) { document_.SetTitle(title); }
    QString Title() const { return document_.Title(); }

    // --- fonts and colours ---------------------------------------------------------------
    // Family names go through ReportFontFamily ("Arial" is Liberation Sans), so what is
    // measured here is what every device draws.
    void SetFont(const QString &name, double size, bool bold = false, bool italic = false,
                 bool underline = false);
    void SetFont(const QFont &font);
    void SetFontName(const QString &name);
    void SetFontSize(double size);
    void SetBold(bool on);
    void SetItalic(bool on);
    void SetUnderline(bool on);
    QFont Font() const { return font_; }
    void SetFontColor(const QColor &color) { fontColor_ = color; }
    // Colour behind printed text; an invalid colour (the default) leaves it transparent.
    void SetTextBackground(const QColor &color) { background_ = color; }
    // Text printed from now on turns by that many degrees counter-clockwise around its
    // anchor (90: read from bottom to top); 0 by default.
    void SetTextAngle(double degrees) { angle_ = degrees; }

    // Metrics of the current font, in the canvas's units.
    double LineHeight() const;
    double TextWidth(const QString &text) const;
    // Height that PrintBox needs to show the whole text wrapped at `width`.
    double BoxHeight(double width, const QString &text) const;
    // The text broken into the lines it takes at `width`: at its line breaks and, with wrap,
    // between words (a word longer than the width is broken where it must).
    QStringList WrapLines(double width, const QString &text, bool wrap = true) const;

    // --- pen and brush -------------------------------------------------------------------
    // Width 0 is the thinnest line the device draws.
    void SetPen(double width, const QColor &color = Qt::black, Qt::PenStyle style = Qt::SolidLine);
    // Fill of rectangles; an invalid colour (the default) draws them hollow.
    void SetBrush(const QColor &color) { brush_ = color; }

    // --- drawing -------------------------------------------------------------------------
    // Text at (x, y): starting at x, centred on x or ending at x. A width above 0 clips the
    // text to that width (from x, around x, or up to x).
    void PrintText(double x, double y, const QString &text, TTextAlign align = TTextAlign::Left,
                   double width = 0);
    void PrintLeft(double x, double y, const QString &text) { PrintText(x, y, text); }
    void PrintCenter(double x, double y, const QString &text)
    {
        PrintText(x, y, text, TTextAlign::Center);
    }
    void PrintRight(double x, double y, const QString &text)
    {
        PrintText(x, y, text, TTextAlign::Right);
    }
    // Text inside a box, wrapped at word boundaries (unless wrap is false) and cut at the box.
    void PrintBox(double x, double y, double width, double height, const QString &text,
                  TTextAlign align = TTextAlign::Left, bool wrap = true);
    // Page numbering: "%1" becomes the page number and "%2" the page count, known only when
    // the document is complete; both are filled in when the pages are rendered.
    void PrintPageNumber(double x, double y,
                         const QString &format = QStringLiteral("Página %1 de %2"),
                         TTextAlign align = TTextAlign::Right);
    void Line(double x1, double y1, double x2, double y2);
    void Rectangle(double x, double y, double width, double height);
    void FillRect(double x, double y, double width, double height, const QColor &color);
    void Image(double x, double y, double width, double height, const QImage &image,
               TImageMode mode = TImageMode::Scale);
    // A barcode with its top-left corner at (x, y); moduleWidth is the narrowest bar. With
    // humanReadable, the value is printed centred under the bars in the current font. Returns
    // the symbol's width. Invalid values raise Exception before anything is drawn.
    double PrintBarcode(TBarcodeKind kind, const QString &value, double x, double y,
                        double moduleWidth, double height, bool humanReadable = false);

    // --- line/column grid ----------------------------------------------------------------
    // Layouts written in text lines and columns (as for a dot-matrix printer) place text on
    // a grid: column 1 starts at `left`, line 1 at `top`.
    void SetTextGrid(double left, double top, double columnWidth, double lineHeight);
    double GridX(int column) const;
    double GridY(int line) const;
    // Text at a line and column, clipped to `columns` columns when above 0; right and centre
    // alignment work inside those columns.
    void PrintAtGrid(int line, int column, const QString &text, int columns = 0,
                     TTextAlign align = TTextAlign::Left);

    // --- pages ---------------------------------------------------------------------------
    void NewPage();
    int PageNumber() const { return document_.PageCount(); }
    int PageCount() const { return document_.PageCount(); }
    bool PageIsEmpty() const;

    const TReportDocument &Document() const { return document_; }
    // For engines that finish their pages after drawing them (page totals, the length of an
    // endless paper).
    TReportDocument &EditDocument() { return document_; }

    double ToMm(double value) const;
    double FromMm(double mm) const;

private:
    TReportItem NewItem(TReportItem::Kind kind) const;
    void Add(const TReportItem &item);
    void RequireSetupOpen() const;

    TReportDocument document_;
    TReportUnits units_ = TReportUnits::Millimetre;
    QMarginsF margins_; // mm
    QFont font_;
    QColor fontColor_ = Qt::black;
    QColor background_;
    double angle_ = 0;
    double penWidth_ = 0.2; // mm
    QColor penColor_ = Qt::black;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    QColor brush_;
    double gridLeft_ = 0, gridTop_ = 0, gridColumn_ = 2.54, gridLine_ = 4.2333; // mm
};
