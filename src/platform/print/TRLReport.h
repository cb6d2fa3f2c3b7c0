#pragma once

#include "platform/print/TBarcode.h"
#include "platform/print/TReportDocument.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class QIODevice;
class QPrinter;
class TFormPreview;
class TRLBand;
class TRLContainer;
class TRLPDFFilter;
class TRLReport;
class TReportCanvas;

// The band report engine of the printed fiscal documents' layouts: a report designed in
// 96-dpi pixels (A4 is 794 x 1123, landscape 1123 x 794, or a custom paper in millimetres)
// with margins in millimetres, made of bands that are placed one below the other while the
// data lasts, and of controls placed in the bands and in panels along the page's edges. Pages
// are prepared first, so the last page number is known when they are shown; reports chained
// by NextReport make one job.

enum class TRLBandType { Header, Title, ColumnHeader, Detail, Summary, Footer };
enum class TRLAlignment { Left, Center, Right };
// Vertical place of a text in its box (for a rotated label: across the strip, left to right).
enum class TRLLayout { Top, Center, Bottom };
enum class TRLInfoType { PageNumber, LastPageNumber, PageAndLast };
enum class TRLPageBreaking { None, BeforePrint };
enum class TRLPanelAlign { Left, Right };

// A control of a band or panel: position and size in pixels of the design model, inside its
// container.
class TRLControl
{
public:
    virtual ~TRLControl() = default;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    int Tag = 0;
    bool Visible = true;
    TRLAlignment Alignment = TRLAlignment::Left;
    TRLLayout Layout = TRLLayout::Top;
    // An empty family: the report's default font.
    QFont Font = QFont(QString());
    QColor FontColor = Qt::black;
    // The box is filled with Color unless Transparent.
    QColor Color = Qt::white;
    bool Transparent = true;
    // Text controls take the size of their text (labels: width and height; memos: the height
    // their lines need at their width).
    bool AutoSize = false;
    // The control keeps its place relative to its holder (a control of the same band or
    // panel): it moves as far as the holder moved and, when it lies below the holder in the
    // design, also as far as the holder grew.
    TRLControl *Holder = nullptr;

    TRLContainer *Parent() const { return parent_; }
    // Draws the control after the others of its container.
    void BringToFront();
    // The font the control prints in: its own, else the report's default.
    QFont EffectiveFont() const;

    // The text the control prints (page information: known only at the end).
    virtual QString PrintedText() const { return QString(); }
    // The box the control takes when placed, in pixels inside its container (the design box,
    // or the one its AutoSize gives, anchored by its alignment).
    virtual QRectF PlacedBox() const;
    // Draws the control in its box (millimetres from the paper's top-left corner).
    virtual void Draw(TReportCanvas &canvas, const QRectF &box) const;

protected:
    void DrawText(TReportCanvas &canvas, const QRectF &box, const QString &text) const;
    void Fill(TReportCanvas &canvas, const QRectF &box) const;

private:
    friend class TRLContainer;
    TRLContainer *parent_ = nullptr;
};

class TRLLabel : public TRLControl
{
public:
    QString Caption;
    QString PrintedText() const override { return Caption; }
    QRectF PlacedBox() const override;
};

// Lines of text wrapped at the control's width (unless WordWrap is off). With AutoSize (the
// default) the memo grows to its lines; in a band that does not fit on the page it is split
// between whole lines and goes on at the top of the next page.
class TRLMemo : public TRLControl
{
public:
    TRLMemo() { AutoSize = true; }
    QStringList Lines;
    bool WordWrap = true;
    QString PrintedText() const override { return Lines.join(QLatin1Char('\n')); }
    QRectF PlacedBox() const override;
    // The lines as printed at `width` pixels, and the height they take.
    QStringList WrappedLines(double width) const;
    int MeasureHeight(double width) const;
    // Height of one line, in pixels.
    double LineHeight() const;
    void Draw(TReportCanvas &canvas, const QRectF &box) const override;
    // Draws `count` of the wrapped lines from `first` at the top of the box.
    void DrawLines(TReportCanvas &canvas, const QRectF &box, const QStringList &lines, int first,
                   int count) const;
};

// A label rotated by Angle degrees (90: read from bottom to top), aligned along the strip by
// Alignment (Left: from the bottom) and across it by Layout (Top: at its left side). With
// AutoSize the box becomes one line wide and as high as the text is long.
class TRLAngleLabel : public TRLControl
{
public:
    QString Caption;
    double Angle = 90;
    QString PrintedText() const override { return Caption; }
    QRectF PlacedBox() const override;
    void Draw(TReportCanvas &canvas, const QRectF &box) const override;
};

// Page information: "fl. " + n, "/" + last, or both ("fl. n/last"), after Text.
class TRLSystemInfo : public TRLControl
{
public:
    TRLInfoType Info = TRLInfoType::PageNumber;
    QString Text;
    QString TextAt(int page, int lastPage) const;
    // Until the page numbers are known: a stand-in of the same form.
    QString PrintedText() const override { return TextAt(0, 0); }
};

// Rectangle or line in the control's box: pen width in pixels, colour, solid or dotted; a
// rectangle is filled with Color unless Transparent.
class TRLDraw : public TRLControl
{
public:
    enum class TShape { Rectangle, HorizontalLine, VerticalLine };
    TShape Shape = TShape::Rectangle;
    int PenWidth = 1;
    QColor PenColor = Qt::black;
    bool Dotted = false;
    void Draw(TReportCanvas &canvas, const QRectF &box) const override;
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
    void Draw(TReportCanvas &canvas, const QRectF &box) const override;
};

// A Code 128 barcode of Value (Code128C: subset C only) filling the box's height, its
// narrowest bar ModuleWidth pixels wide.
class TRLBarcode : public TRLControl
{
public:
    TBarcodeKind Kind = TBarcodeKind::Code128;
    QString Value;
    double ModuleWidth = 1;
    QString PrintedText() const override { return Value; }
    void Draw(TReportCanvas &canvas, const QRectF &box) const override;
};

// What holds controls: bands and panels.
class TRLContainer
{
public:
    virtual ~TRLContainer();
    TRLContainer() = default;
    TRLContainer(const TRLContainer &) = delete;
    TRLContainer &operator=(const TRLContainer &) = delete;

    template <class T> T *Add()
    {
        auto control = std::make_unique<T>();
        T *raw = control.get();
        Adopt(std::move(control));
        return raw;
    }
    // In drawing order: later controls print over earlier ones.
    std::vector<std::unique_ptr<TRLControl>> Controls;
    TRLReport *Report() const { return report_; }

private:
    friend class TRLReport;
    friend class TRLSubDetail;
    friend class TRLControl;
    void Adopt(std::unique_ptr<TRLControl> control);
    TRLReport *report_ = nullptr;
};

class TRLBand : public TRLContainer
{
public:
    explicit TRLBand(TRLBandType type) : BandType(type) {}
    TRLBandType BandType;
    int Height = 20;
    bool Visible = true;
    // AutoSize: as high as its visible controls reach; AutoExpand: grows to them, never
    // shrinks below Height.
    bool AutoSize = false;
    bool AutoExpand = false;
    // Placed at the bottom of the page (above the footers); what follows goes to the next page.
    bool AlignToBottom = false;
    // BeforePrint: starts a new page first, unless nothing flowed onto the current one yet.
    TRLPageBreaking PageBreaking = TRLPageBreaking::None;
    // Runs before the band is placed; setting `print` false leaves it out.
    std::function<void(TRLBand &band, bool &print)> BeforePrint;
    std::function<void(TRLBand &band)> AfterPrint;
};

// A panel along the left or right edge of the page's printable area, from the top margin to
// the bottom one; the bands flow beside the visible panels. Its visibility is read when a page
// begins, so hiding it from a band's handler takes effect on the next page.
class TRLPanel : public TRLContainer
{
public:
    TRLPanelAlign Align = TRLPanelAlign::Left;
    int Width = 50;
    bool Visible = true;
    int Tag = 0;
};

// Bands repeated once per record of their own data (the items of a document), run after each
// record of the report's detail bands. Its header and column header print before its first
// record (the column header again at the top of each page it continues on), its summary after
// the last.
class TRLSubDetail
{
public:
    TRLSubDetail() = default;
    TRLSubDetail(const TRLSubDetail &) = delete;
    TRLSubDetail &operator=(const TRLSubDetail &) = delete;
    bool Visible = true;
    // Data-record event: true when record RecordNumber() (from 1) is ready, false at the end.
    // Without it the detail bands print once.
    std::function<bool(TRLSubDetail &subDetail)> OnNeedData;
    int RecordNumber() const { return recordNumber_; }
    TRLBand *AddBand(TRLBandType type);

private:
    friend class TRLReport;
    std::vector<std::unique_ptr<TRLBand>> bands_;
    TRLReport *report_ = nullptr;
    int recordNumber_ = 0;
};

class TRLReport
{
public:
    TRLReport();
    ~TRLReport();
    TRLReport(const TRLReport &) = delete;
    TRLReport &operator=(const TRLReport &) = delete;

    // Page model in 96-dpi pixels; SetLandscape swaps the sides. A custom paper is given in
    // millimetres; a height of 0 is an endless roll, as long as what is printed on it.
    int PageWidth = 794;
    int PageHeight = 1123;
    void SetLandscape(bool landscape);
    void SetCustomPaper(double widthMm, double heightMm);
    double MarginLeft = 0, MarginTop = 0, MarginRight = 0, MarginBottom = 0; // mm
    QFont DefaultFont;
    QString Title;
    // A picture under everything else on every page; Left and Top from the printable area's
    // top-left corner.
    TRLImage Watermark;

    // Runs once before the first page of this report is laid out (the layouts fill and arrange
    // their bands here); setting `print` false leaves the report out of the document.
    std::function<void(TRLReport &report, bool &print)> BeforePrint;
    // Data-record event: true when a record is ready for the detail bands, false at the end.
    // Without it the detail bands print once.
    std::function<bool(TRLReport &report)> OnNeedData;
    // The next report of the same job. A report with ResetPageNumber numbers its pages from 1
    // (and its last page number is its own); otherwise it goes on with the previous report's.
    TRLReport *NextReport = nullptr;
    bool ResetPageNumber = false;

    TRLBand *AddBand(TRLBandType type);
    TRLPanel *AddPanel(TRLPanelAlign align);
    TRLSubDetail *AddSubDetail();

    // Multiplies every band height, panel width, control position, size and font by
    // multiplier / divider (a layout drawn at one screen resolution printed at another).
    void ScaleBy(int multiplier, int divider);

    // While pages are prepared: the page being filled (from 1), and a request for a new page
    // before the next band.
    int PageNumber() const { return pageNumber_; }
    void NewPage() { newPageAsked_ = true; }

    // Progress while pages are prepared, given the page being filled. Default (when
    // ShowProgress is set): a small progress window.
    bool ShowProgress = false;
    std::function<void(int page)> OnProgress;

    // Prepares this report and the chained ones into one document.
    TReportDocument Prepare();

    // Shows the prepared pages in the preview window. ShowPreview receives the window, set
    // up; default: TFormPreview::Execute.
    // The preview window: its caption (empty: the report's Title) and whether it stays over
    // the other windows. It is always modal.
    struct TPreviewOptions
    {
        QString Caption;
        bool StayOnTop = false;
    } PreviewOptions;
    // The preview's "Salvar PDF" writes through SaveFilter when one is set (its title, author
    // and key words go into the file).
    void Preview();
    std::function<void(TFormPreview &preview)> ShowPreview;
    const TRLPDFFilter *SaveFilter = nullptr;

    // Prints the prepared pages as one job: on PrinterName (exact, else the first that matches
    // it ignoring case, else the default printer), Copies copies, single-sided. With
    // PrintDialog the printer dialog comes first (AskPrinter; false cancels: nothing printed,
    // false returned). PrintDocument does the printing (default: TReportDocument::Print).
    QString PrinterName;
    int Copies = 1;
    bool PrintDialog = false;
    std::function<bool(QPrinter &printer)> AskPrinter;
    std::function<void(const TReportDocument &document, QPrinter &printer)> PrintDocument;
    bool Print();

    // The printer a name selects among `available`: the same name, else the first equal to it
    // ignoring case, else `current`.
    static QString ChoosePrinter(const QString &wanted, const QStringList &available,
                                 const QString &current);

private:
    struct Engine;
    friend class TRLSubDetail;
    std::vector<std::unique_ptr<TRLBand>> bands_;
    std::vector<std::unique_ptr<TRLPanel>> panels_;
    std::vector<std::unique_ptr<TRLSubDetail>> subDetails_;
    int pageNumber_ = 0;
    bool newPageAsked_ = false;
};

// PDF output of a prepared report, to a file (written whole or not at all) or a device. The
// document's title, Author and KeyWords go into the file's information dictionary (an update
// appended to the PDF, which Qt's writer leaves without author and keywords).
class TRLPDFFilter
{
public:
    // Empty: the document's title.
    QString Title;
    QString Author;
    QString KeyWords;
    QString FileName;
    // A small window tells that the PDF is being written (when there is a screen to show it).
    bool ShowProgress = false;
    // To FileName.
    void Save(const TReportDocument &document) const { Save(document, FileName); }
    void Save(const TReportDocument &document, const QString &fileName) const;
    void Save(const TReportDocument &document, QIODevice *device) const;
    QByteArray ToPdf(const TReportDocument &document) const;

    // The PDF with an incremental update whose information dictionary holds these values;
    // unchanged when its trailer cannot be read.
    static QByteArray WithInfo(const QByteArray &pdf, const QString &title, const QString &author,
                               const QString &keywords);
};
