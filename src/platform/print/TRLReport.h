#pragma once

#include "platform/print/TBarcode.h"
#include "platform/print/TReportDocument.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class TRLBand;
class TReportCanvas;
class TRLReport;

// The band report engine of the printed fiscal documents' layouts: a report designed in
// 96-dpi pixels (A4 is 794 x 1123, landscape 1123 x 794) with margins in millimetres, made of
// bands that are placed one below the other while the data lasts, and of controls placed in
// the bands. Pages are prepared first, so the last page number is known when they are drawn;
// reports chained by NextReport make one job, each numbering its pages from 1.

enum class TRLBandType { Header, Title, ColumnHeader, Detail, Summary, Footer };
enum class TRLAlignment { Left, Center, Right };
enum class TRLInfoType { PageNumber, LastPageNumber, PageAndLast };

// A control of a band: position and size in pixels of the design model, inside the band.
class TRLControl
{
public:
    virtual ~TRLControl() = default;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Tag = 0;
    TRLAlignment Alignment = TRLAlignment::Left;
    // An empty family: the report's default font.
    QFont Font = QFont(QString());

    // The text printed when the band is placed (page and last page known only at drawing).
    virtual QString TextAt(int page, int lastPage) const = 0;
    // Draws the control in its box (millimetres from the paper's top-left corner); text
    // controls print `text` in their font (`font` when theirs has no family) and alignment.
    virtual void Draw(TReportCanvas &canvas, const QRectF &box, const QString &text,
                      const QFont &font) const;
    // Labels keep the text they had when their band was placed.
    virtual bool Snapshot() const { return true; }
};

class TRLLabel : public TRLControl
{
public:
    QString Caption;
    QString TextAt(int, int) const override { return Caption; }
};

// Page information: "fl. " + n, "/" + last, or both ("fl. n/last"), after Text.
class TRLSystemInfo : public TRLControl
{
public:
    TRLInfoType Info = TRLInfoType::PageNumber;
    QString Text;
    QString TextAt(int page, int lastPage) const override;
    bool Snapshot() const override { return false; }
};

// Rectangle or line in the control's box: pen width in pixels, colour, solid or dotted.
class TRLDraw : public TRLControl
{
public:
    enum class TShape { Rectangle, HorizontalLine, VerticalLine };
    TShape Shape = TShape::Rectangle;
    int PenWidth = 1;
    QColor PenColor = Qt::black;
    bool Dotted = false;
    QString TextAt(int, int) const override { return QString(); }
    void Draw(TReportCanvas &canvas, const QRectF &box, const QString &text,
              const QFont &font) const override;
};

// A picture in the control's box: Stretch fills it, Scaled keeps the aspect ratio as large as
// fits, Center shows the natural size (at 96 dpi) centred; Scaled when none is set.
class TRLImage : public TRLControl
{
public:
    QImage Picture;
    bool Center = false;
    bool Scaled = false;
    bool Stretch = false;
    bool LoadFromFile(const QString &fileName) { return Picture.load(fileName); }
    bool LoadFromBytes(const QByteArray &bytes) { return Picture.loadFromData(bytes); }
    QString TextAt(int, int) const override { return QString(); }
    void Draw(TReportCanvas &canvas, const QRectF &box, const QString &text,
              const QFont &font) const override;
};

// A Code 128 barcode of Value (Code128C: subset C only) filling the box's height, its
// narrowest bar ModuleWidth pixels wide.
class TRLBarcode : public TRLControl
{
public:
    TBarcodeKind Kind = TBarcodeKind::Code128;
    QString Value;
    double ModuleWidth = 1;
    QString TextAt(int, int) const override { return Value; }
    void Draw(TReportCanvas &canvas, const QRectF &box, const QString &text,
              const QFont &font) const override;
};

class TRLBand
{
public:
    explicit TRLBand(TRLBandType type) : BandType(type) {}
    TRLBandType BandType;
    int Height = 20;
    bool Visible = true;
    // Runs before the band is placed; setting `print` false leaves it out.
    std::function<void(TRLBand &band, bool &print)> BeforePrint;
    std::function<void(TRLBand &band)> AfterPrint;

    template <class T> T *Add()
    {
        auto control = std::make_unique<T>();
        T *raw = control.get();
        Controls.push_back(std::move(control));
        return raw;
    }
    std::vector<std::unique_ptr<TRLControl>> Controls;
};

class TRLReport
{
public:
    TRLReport();
    ~TRLReport();
    TRLReport(const TRLReport &) = delete;
    TRLReport &operator=(const TRLReport &) = delete;

    // Page model in 96-dpi pixels; SetLandscape swaps A4's sides.
    int PageWidth = 794;
    int PageHeight = 1123;
    void SetLandscape(bool landscape);
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0; // mm
    QFont DefaultFont;
    QString Title;

    // Data-record event: true when a record is ready for the detail bands, false at the end.
    // Without it the detail bands print once.
    std::function<bool(TRLReport &report)> OnNeedData;
    // The next report of the same job; it numbers its pages from 1.
    TRLReport *NextReport = nullptr;

    TRLBand *AddBand(TRLBandType type);

    // While pages are prepared: the page being filled (from 1), and a request for a new page
    // before the next band.
    int PageNumber() const { return pageNumber_; }
    void NewPage() { newPageAsked_ = true; }

    // Prepares this report and the chained ones into one document.
    TReportDocument Prepare();

private:
    struct Placed;
    struct Page;
    void Layout(std::vector<Page> &pages);
    void Emit(TReportCanvas &canvas, const std::vector<Page> &pages, bool first);

    std::vector<std::unique_ptr<TRLBand>> bands_;
    int pageNumber_ = 0;
    bool newPageAsked_ = false;
};

// PDF output of a prepared report, to a file (written whole or not at all) or a device. The
// document's title, Author and KeyWords go into the file's information dictionary (an update
// appended to the PDF, which Qt's writer leaves without author and keywords).
class TRLPDFFilter
{
public:
    QString Author;
    QString KeyWords;
    void Save(const TReportDocument &document, const QString &fileName) const;
    void Save(const TReportDocument &document, QIODevice *device) const;
    QByteArray ToPdf(const TReportDocument &document) const;

    // The PDF with an incremental update whose information dictionary holds these values;
    // unchanged when its trailer cannot be read.
    static QByteArray WithInfo(const QByteArray &pdf, const QString &title, const QString &author,
                               const QString &keywords);
};
