#include "platform/print/TRLReport.h"

#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"

#include <QIODevice>
#include <QSaveFile>

namespace {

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

} // namespace

struct TRLReport::Placed
{
    const TRLBand *band;
    int y;                      // pixels from the paper's top
    std::vector<QString> texts; // the controls' texts when the band was placed
};

struct TRLReport::Page
{
    std::vector<Placed> placed;
};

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

void TRLControl::Draw(TReportCanvas &canvas, const QRectF &box, const QString &text,
                      const QFont &font) const
{
    canvas.SetFont(Font.family().isEmpty() ? font : Font);
    double x = box.left();
    if (Alignment == TRLAlignment::Center)
        x = box.center().x();
    else if (Alignment == TRLAlignment::Right)
        x = box.right();
    canvas.PrintText(x, box.top(), text, TextAlign(Alignment));
}

void TRLDraw::Draw(TReportCanvas &canvas, const QRectF &box, const QString &, const QFont &) const
{
    canvas.SetPen(PenWidth / PixelsPerMm, PenColor, Dotted ? Qt::DotLine : Qt::SolidLine);
    switch (Shape) {
    case TShape::Rectangle:
        canvas.Rectangle(box.left(), box.top(), box.width(), box.height());
        break;
    case TShape::HorizontalLine:
        canvas.Line(box.left(), box.center().y(), box.right(), box.center().y());
        break;
    case TShape::VerticalLine:
        canvas.Line(box.center().x(), box.top(), box.center().x(), box.bottom());
        break;
    }
}

void TRLImage::Draw(TReportCanvas &canvas, const QRectF &box, const QString &, const QFont &) const
{
    if (Picture.isNull())
        return;
    const TImageMode mode = Stretch  ? TImageMode::Stretch
                            : Center ? TImageMode::Center
                                     : TImageMode::Scale;
    canvas.Image(box.left(), box.top(), box.width(), box.height(), Picture, mode);
}

void TRLBarcode::Draw(TReportCanvas &canvas, const QRectF &box, const QString &text,
                      const QFont &) const
{
    if (!text.isEmpty())
        canvas.PrintBarcode(Kind, text, box.left(), box.top(), ModuleWidth / PixelsPerMm,
                            box.height());
}

TRLReport::TRLReport()
{
    DefaultFont = QFont(QStringLiteral("Arial"));
    DefaultFont.setPointSizeF(8);
}

TRLReport::~TRLReport() = default;

void TRLReport::SetLandscape(bool landscape)
{
    const int shorter = qMin(PageWidth, PageHeight);
    const int longer = qMax(PageWidth, PageHeight);
    PageWidth = landscape ? longer : shorter;
    PageHeight = landscape ? shorter : longer;
}

TRLBand *TRLReport::AddBand(TRLBandType type)
{
    bands_.push_back(std::make_unique<TRLBand>(type));
    return bands_.back().get();
}

void TRLReport::Layout(std::vector<Page> &pages)
{
    pageNumber_ = 0;
    newPageAsked_ = false;
    const int top = qRound(MarginTop * PixelsPerMm);
    const int bottom = PageHeight - qRound(MarginBottom * PixelsPerMm);
    int footerHeight = 0;
    for (const auto &band : bands_)
        if (band->BandType == TRLBandType::Footer && band->Visible)
            footerHeight += band->Height;
    int y = top;

    const auto place = [&](TRLBand &band, int at) {
        if (!band.Visible)
            return false;
        bool print = true;
        if (band.BeforePrint)
            band.BeforePrint(band, print);
        if (!print)
            return false;
        Placed placed{&band, at, {}};
        for (const auto &control : band.Controls)
            placed.texts.push_back(control->Snapshot() ? control->TextAt(0, 0) : QString());
        pages.back().placed.push_back(std::move(placed));
        if (band.AfterPrint)
            band.AfterPrint(band);
        return true;
    };
    const auto placeAll = [&](TRLBandType type) {
        for (const auto &band : bands_)
            if (band->BandType == type && place(*band, y))
                y += band->Height;
    };
    const auto startPage = [&] {
        pages.emplace_back();
        ++pageNumber_;
        y = top;
        placeAll(TRLBandType::Header);
        if (pageNumber_ == 1)
            placeAll(TRLBandType::Title);
        placeAll(TRLBandType::ColumnHeader);
    };
    const auto endPage = [&] {
        int at = bottom - footerHeight;
        for (const auto &band : bands_)
            if (band->BandType == TRLBandType::Footer && place(*band, at))
                at += band->Height;
    };
    const auto flow = [&](TRLBandType type) {
        for (const auto &band : bands_) {
            if (band->BandType != type || !band->Visible)
                continue;
            if (newPageAsked_ || y + band->Height > bottom - footerHeight) {
                newPageAsked_ = false;
                endPage();
                startPage();
            }
            if (place(*band, y))
                y += band->Height;
        }
    };

    startPage();
    if (OnNeedData) {
        while (OnNeedData(*this))
            flow(TRLBandType::Detail);
    } else {
        flow(TRLBandType::Detail);
    }
    flow(TRLBandType::Summary);
    endPage();
}

void TRLReport::Emit(TReportCanvas &canvas, const std::vector<Page> &pages, bool first)
{
    const int last = int(pages.size());
    for (int i = 0; i < last; ++i) {
        if (!(first && i == 0))
            canvas.NewPage();
        for (const Placed &placed : pages[size_t(i)].placed) {
            for (size_t k = 0; k < placed.band->Controls.size(); ++k) {
                const TRLControl &control = *placed.band->Controls[k];
                const QString text =
                    control.Snapshot() ? placed.texts[k] : control.TextAt(i + 1, last);
                const QRectF box(MarginLeft + control.Left / PixelsPerMm,
                                 (placed.y + control.Top) / PixelsPerMm,
                                 control.Width / PixelsPerMm, control.Height / PixelsPerMm);
                control.Draw(canvas, box, text, DefaultFont);
            }
        }
    }
}

TReportDocument TRLReport::Prepare()
{
    TReportCanvas canvas;
    if (PageWidth == 794 && PageHeight == 1123) {
        canvas.SetPageSize(QPageSize(QPageSize::A4));
    } else if (PageWidth == 1123 && PageHeight == 794) {
        canvas.SetPageSize(QPageSize(QPageSize::A4));
        canvas.SetOrientation(QPageLayout::Landscape);
    } else {
        canvas.SetPageSize(QPageSize(QSizeF(PageWidth / PixelsPerMm, PageHeight / PixelsPerMm),
                                     QPageSize::Millimeter));
    }
    canvas.SetTitle(Title);
    bool first = true;
    for (TRLReport *report = this; report; report = report->NextReport) {
        std::vector<Page> pages;
        report->Layout(pages);
        report->Emit(canvas, pages, first);
        first = false;
    }
    return canvas.Document();
}

namespace {

// A PDF text string: UTF-16BE with its byte-order mark, in hexadecimal.
QByteArray PdfText(const QString &text)
{
    QByteArray bytes("<FEFF");
    for (QChar c : text)
        bytes += QByteArray::number(c.unicode(), 16).rightJustified(4, '0').toUpper();
    return bytes + '>';
}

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

QByteArray TRLPDFFilter::WithInfo(const QByteArray &pdf, const QString &title,
                                  const QString &author, const QString &keywords)
{
    const qsizetype trailerAt = pdf.lastIndexOf("trailer");
    const qsizetype startxrefAt = pdf.lastIndexOf("startxref");
    if (trailerAt < 0 || startxrefAt < trailerAt)
        return pdf;
    const QByteArray trailer = pdf.mid(trailerAt, startxrefAt - trailerAt);
    bool ok = false;
    const int size = TrailerValue(trailer, "/Size").toInt(&ok);
    const QByteArray root = TrailerValue(trailer, "/Root");
    const QByteArray previous = pdf.mid(startxrefAt + 9).trimmed().split('\n').value(0).trimmed();
    if (!ok || root.isEmpty() || previous.isEmpty())
        return pdf;

    QByteArray out = pdf;
    if (!out.endsWith('\n'))
        out += '\n';
    const qsizetype objectAt = out.size();
    out += QByteArray::number(size) + " 0 obj\n<< /Title " + PdfText(title) + " /Author " +
           PdfText(author) + " /Keywords " + PdfText(keywords) + " /Creator " +
           PdfText(QStringLiteral("Orvalek")) + " >>\nendobj\n";
    const qsizetype xrefAt = out.size();
    out += "xref\n" + QByteArray::number(size) + " 1\n" +
           QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    out += "trailer\n<< /Size " + QByteArray::number(size + 1) + " /Root " + root + " /Info " +
           QByteArray::number(size) + " 0 R /Prev " + previous + " >>\nstartxref\n" +
           QByteArray::number(xrefAt) + "\n%%EOF\n";
    return out;
}

QByteArray TRLPDFFilter::ToPdf(const TReportDocument &document) const
{
    return WithInfo(document.ToPdf(), document.Title(), Author, KeyWords);
}

void TRLPDFFilter::Save(const TReportDocument &document, const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(ToPdf(document)) < 0 || !file.commit())
        throw EInOutError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\".").arg(fileName));
}

void TRLPDFFilter::Save(const TReportDocument &document, QIODevice *device) const
{
    if (!device || device->write(ToPdf(document)) < 0)
        throw EInOutError(QStringLiteral("Não foi possível gravar o PDF."));
}
