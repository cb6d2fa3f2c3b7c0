#include "platform/print/TReportDocument.h"

#include "platform/print/Printers.h"
#include "platform/rtl/Exceptions.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>
#include <QTextLayout>

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// Millimetres to device pixels for the painter's device.
struct Scale
{
    double x = 1, y = 1;
    explicit Scale(const QPaintDevice *device)
        : x(device->logicalDpiX() / 25.4), y(device->logicalDpiY() / 25.4)
    {
    }
    QPointF Point(const QPointF &mm) const { return {mm.x() * x, mm.y() * y}; }
    QRectF Rect(const QRectF &mm) const
    {
        return {mm.x() * x, mm.y() * y, mm.width() * x, mm.height() * y};
    }
};

Qt::Alignment HorizontalFlag(TTextAlign align)
{
    switch (align) {
    case TTextAlign::Center:
        return Qt::AlignHCenter;
    case TTextAlign::Right:
        return Qt::AlignRight;
    case TTextAlign::Left:
        break;
    }
    return Qt::AlignLeft;
}

// The metrics of the last font drawn in one page pass: reports draw long runs of items in one
// font, and building the metrics is the dearest part of a short text.
class TMetricasFonte
{
public:
    const QFontMetricsF &Metricas(const QFont &font, QPaintDevice *device)
    {
        if (!metrics_ || device_ != device || !(font_ == font) ||
            font_.resolveMask() != font.resolveMask()) {
            font_ = font;
            device_ = device;
            metrics_.emplace(font, device);
        }
        return *metrics_;
    }

private:
    QFont font_;
    QPaintDevice *device_ = nullptr;
    std::optional<QFontMetricsF> metrics_;
};

// The texts of one PDF, shaped once: a listing prints the same dates, names and values on
// many lines, and shaping a text (finding its glyphs and their places) is the dearest part of
// drawing it; it was done twice, once to measure the text and again to draw it. A text met again
// is laid out once and kept, and drawn from then on as its glyph runs, which the PDF writes as it
// writes the text itself. Laying a text out to keep it costs more than drawing it as a string,
// so a text met only once (most of a document of different texts) is drawn as before.
class TTextosFormados
{
public:
    struct TTexto
    {
        QList<QGlyphRun> runs; // the line's top at y 0
        double width = 0;      // the advance, trailing spaces included
        double ascent = 0;
        enum { Novo, Visto, Formado } estado = Novo; // Visto: met once, drawn as a string
    };

    // The text shaped in the font on the device; null for one drawn as a plain string (its
    // first time, or a line break or tab in it).
    const TTexto *Texto(const QString &text, const QFont &font, QPaintDevice *device)
    {
        for (const QChar c : text)
            if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
                return nullptr;
        if (device != device_) {
            fontes_.clear();
            device_ = device;
        }
        auto fonte = std::find_if(fontes_.begin(), fontes_.end(), [&](const TFonte &f) {
            return f.font == font && f.font.resolveMask() == font.resolveMask();
        });
        if (fonte == fontes_.end())
            fonte = fontes_.insert(fontes_.end(), TFonte{font, {}});
        // A document of many different texts keeps a bounded store.
        if (fonte->textos.size() >= kMaximo && !fonte->textos.contains(text))
            fonte->textos.clear();
        TTexto &texto = fonte->textos[text];
        if (texto.estado == TTexto::Formado)
            return &texto;
        if (texto.estado == TTexto::Novo) {
            texto.estado = TTexto::Visto;
            return nullptr;
        }
        QTextLayout layout(text, font, device);
        QTextOption opcao;
        opcao.setWrapMode(QTextOption::NoWrap);
        opcao.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(opcao);
        layout.beginLayout();
        QTextLine linha = layout.createLine();
        if (linha.isValid())
            linha.setLineWidth(1e6);
        layout.endLayout();
        if (!linha.isValid())
            return nullptr;
        texto.runs = linha.glyphRuns();
        texto.width = linha.horizontalAdvance();
        texto.ascent = linha.ascent();
        texto.estado = TTexto::Formado;
        return &texto;
    }

private:
    static constexpr qsizetype kMaximo = 4096;
    struct TFonte
    {
        QFont font;
        QHash<QString, TTexto> textos;
    };
    QPaintDevice *device_ = nullptr;
    std::vector<TFonte> fontes_;
};

void PaintText(QPainter &painter, const Scale &s, const TReportItem &item, const QString &text,
               TMetricasFonte &metricas, TTextosFormados *formados = nullptr)
{
    if (!(painter.font() == item.font))
        painter.setFont(item.font);
    const QFontMetricsF &fm = metricas.Metricas(item.font, painter.device());
    double anchor = item.rect.x() * s.x;
    double top = item.rect.y() * s.y;
    double clip = item.rect.width() * s.x;
    const TTextosFormados::TTexto *formado =
        formados ? formados->Texto(text, item.font, painter.device()) : nullptr;
    const bool medir = item.align != TTextAlign::Left || item.background.isValid() || clip > 0;
    const double width = formado ? formado->width : medir ? fm.horizontalAdvance(text) : 0;
    // A text that fits its clip needs none: a clip costs a saved painter and, on a PDF, the
    // clip path and the whole graphics state written again around every cell of a listing.
    if (clip > 0 && width <= clip)
        clip = 0;
    // Plain text (no turn, no clip): drawn where it stands, without saving the painter.
    const bool simples = item.angle == 0 && clip <= 0;
    if (!simples) {
        painter.save();
        if (item.angle != 0) {
            // Rotated text: laid out as usual in a frame turned around the anchor.
            painter.translate(anchor, top);
            painter.rotate(-item.angle);
            anchor = 0;
            top = 0;
        }
    }
    double left = anchor;
    if (item.align == TTextAlign::Right)
        left = anchor - width;
    else if (item.align == TTextAlign::Center)
        left = anchor - width / 2;
    if (clip > 0) {
        double clipLeft = anchor;
        if (item.align == TTextAlign::Right)
            clipLeft = anchor - clip;
        else if (item.align == TTextAlign::Center)
            clipLeft = anchor - clip / 2;
        painter.setClipRect(QRectF(clipLeft, top, clip, fm.lineSpacing()), Qt::IntersectClip);
    }
    if (item.background.isValid())
        painter.fillRect(QRectF(left, top, width, fm.lineSpacing()), item.background);
    if (painter.pen() != QPen(item.color))
        painter.setPen(item.color);
    if (formado) {
        const QPointF origem(left, top + fm.ascent() - formado->ascent);
        for (const QGlyphRun &run : formado->runs)
            painter.drawGlyphRun(origem, run);
    } else {
        painter.drawText(QPointF(left, top + fm.ascent()), text);
    }
    if (!simples)
        painter.restore();
}

QPen MakePen(const Scale &s, const TReportItem &item)
{
    if (item.penWidth <= 0 || item.penStyle == Qt::NoPen)
        return item.penStyle == Qt::NoPen ? QPen(Qt::NoPen) : QPen(item.penColor, 0);
    QPen pen(item.penColor, item.penWidth * (s.x + s.y) / 2, item.penStyle, Qt::FlatCap,
             Qt::MiterJoin);
    return pen;
}

void PaintImage(QPainter &painter, const Scale &s, const TReportItem &item)
{
    if (item.image.isNull())
        return;
    const QRectF target = s.Rect(item.rect);
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    QRectF drawn = target;
    if (item.imageMode == TImageMode::Center) {
        // natural size: the image's own resolution, 96 dpi when it has none
        const double dpmX = item.image.dotsPerMeterX() > 0 ? item.image.dotsPerMeterX() : 3780;
        const double dpmY = item.image.dotsPerMeterY() > 0 ? item.image.dotsPerMeterY() : 3780;
        const QSizeF size(item.image.width() / dpmX * 1000 * s.x,
                          item.image.height() / dpmY * 1000 * s.y);
        drawn = QRectF(QPointF(), size);
        drawn.moveCenter(target.center());
    } else if (item.imageMode == TImageMode::Scale) {
        QSizeF size = QSizeF(item.image.size());
        size.scale(target.size(), Qt::KeepAspectRatio);
        drawn = QRectF(QPointF(), size);
        drawn.moveCenter(target.center());
    }
    painter.drawImage(drawn, item.image);
    painter.restore();
}

void PaintBars(QPainter &painter, const Scale &s, const TReportItem &item)
{
    const double module = item.rect.width();
    const double x0 = item.rect.x();
    const QString &modules = item.text;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    qsizetype i = 0;
    while (i < modules.size()) {
        if (modules.at(i) != QLatin1Char('1')) {
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (i + run < modules.size() && modules.at(i + run) == QLatin1Char('1'))
            ++run;
        painter.fillRect(
            s.Rect(QRectF(x0 + i * module, item.rect.y(), run * module, item.rect.height())),
            item.color);
        i += run;
    }
    painter.restore();
    if (!item.caption.isEmpty()) {
        TReportItem caption = item;
        caption.rect = QRectF(x0 + modules.size() * module / 2, item.rect.bottom(), 0, 0);
        caption.align = TTextAlign::Center;
        caption.background = QColor();
        TMetricasFonte metricas;
        PaintText(painter, s, caption, item.caption, metricas);
    }
}

} // namespace

TReportDocument::TReportDocument() : pageSize_(QPageSize::A4)
{
    pages_.append(TReportPage());
}

QSizeF TReportDocument::PaperSize() const
{
    const QSizeF size = pageSize_.size(QPageSize::Millimeter);
    return orientation_ == QPageLayout::Landscape ? size.transposed() : size;
}

TReportPage &TReportDocument::AddPage()
{
    pages_.append(TReportPage());
    return pages_.last();
}

bool TReportDocument::IsEmpty() const
{
    for (const TReportPage &page : pages_)
        if (!page.isEmpty())
            return false;
    return true;
}

QString TReportDocument::ItemText(const TReportItem &item, int index) const
{
    if (item.kind != TReportItem::Kind::PageNumber)
        return item.text;
    QString text = item.text;
    text.replace(QLatin1String("%1"), QString::number(index + 1));
    text.replace(QLatin1String("%2"), QString::number(PageCount()));
    return text;
}

namespace {

// A page's items drawn with the painter; `formados` keeps the shaped texts of a PDF across its
// pages (null: each text drawn as a string).
void PaintItems(const TReportDocument &document, QPainter &painter, int index,
                TTextosFormados *formados)
{
    const Scale s(painter.device());
    TMetricasFonte metricas;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    for (const TReportItem &item : document.Page(index)) {
        switch (item.kind) {
        case TReportItem::Kind::Text:
        case TReportItem::Kind::PageNumber:
            PaintText(painter, s, item, document.ItemText(item, index), metricas, formados);
            break;
        case TReportItem::Kind::TextBox: {
            const QRectF box = s.Rect(item.rect);
            painter.save();
            painter.setClipRect(box, Qt::IntersectClip);
            if (item.background.isValid())
                painter.fillRect(box, item.background);
            painter.setFont(item.font);
            painter.setPen(item.color);
            painter.drawText(box,
                             int(HorizontalFlag(item.align) | Qt::AlignTop) |
                                 (item.wrap ? Qt::TextWordWrap : 0),
                             item.text);
            painter.restore();
            break;
        }
        case TReportItem::Kind::Line:
            painter.setPen(MakePen(s, item));
            painter.drawLine(s.Point(item.p1), s.Point(item.p2));
            break;
        case TReportItem::Kind::Rect:
            painter.setPen(MakePen(s, item));
            painter.setBrush(item.brush.isValid() ? QBrush(item.brush) : QBrush(Qt::NoBrush));
            painter.drawRect(s.Rect(item.rect));
            painter.setBrush(Qt::NoBrush);
            break;
        case TReportItem::Kind::Image:
            PaintImage(painter, s, item);
            break;
        case TReportItem::Kind::Bars:
            PaintBars(painter, s, item);
            break;
        }
    }
    painter.restore();
}

} // namespace

void TReportDocument::PaintPage(QPainter &painter, int index) const
{
    PaintItems(*this, painter, index, nullptr);
}

QImage TReportDocument::PageImage(int index, double dpi) const
{
    const QSizeF paper = PaperSize();
    QImage image(qMax(1, qRound(paper.width() / 25.4 * dpi)),
                 qMax(1, qRound(paper.height() / 25.4 * dpi)), QImage::Format_RGB32);
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintPage(painter, index);
    painter.end();
    return image;
}

QByteArray TReportDocument::ToPdf() const
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setCreator(QStringLiteral("Orvalek"));
        writer.setTitle(title_);
        writer.setPageLayout(QPageLayout(pageSize_, orientation_, QMarginsF(0, 0, 0, 0)));
        QPainter painter;
        if (!painter.begin(&writer))
            throw EInOutError(QStringLiteral("Não foi possível gerar o PDF."));
        TTextosFormados formados;
        for (int i = 0; i < PageCount(); ++i) {
            if (i > 0)
                writer.newPage();
            PaintItems(*this, painter, i, &formados);
        }
        painter.end();
    }
    return bytes;
}

void TReportDocument::SaveToPdf(const QString &fileName) const
{
    const QByteArray pdf = ToPdf();
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EInOutError(QStringLiteral("Não foi possível criar o arquivo \"%1\": %2")
                              .arg(fileName, file.errorString()));
    if (file.write(pdf) != pdf.size() || !file.commit())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2")
                              .arg(fileName, file.errorString()));
}

void TReportDocument::SaveToPdf(QIODevice *device) const
{
    const QByteArray pdf = ToPdf();
    if (!device || device->write(pdf) != pdf.size())
        throw EInOutError(QStringLiteral("Não foi possível gravar o PDF: %1")
                              .arg(device ? device->errorString() : QString()));
}

void TReportDocument::Print(QPrinter &printer) const
{
    printer.setFullPage(true);
    printer.setPageSize(pageSize_);
    printer.setPageOrientation(orientation_);
    if (!title_.isEmpty())
        printer.setDocName(title_);
    QPainter painter;
    if (!painter.begin(&printer))
        throw EInOutError(QStringLiteral("Não foi possível iniciar a impressão em \"%1\".")
                              .arg(printer.outputFileName().isEmpty() ? printer.printerName()
                                                                      : printer.outputFileName()));
    int first = 0;
    int last = PageCount() - 1;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qMin(printer.fromPage() - 1, last);
        last = qBound(first, printer.toPage() - 1, last);
    }
    for (int i = first; i <= last; ++i) {
        if (i > first && !printer.newPage()) {
            painter.end();
            throw EInOutError(QStringLiteral("A impressão em \"%1\" foi interrompida.")
                                  .arg(printer.printerName()));
        }
        PaintPage(painter, i);
    }
    if (!painter.end())
        throw EInOutError(
            QStringLiteral("A impressão em \"%1\" falhou.").arg(printer.printerName()));
}

void TReportDocument::Print(const QString &printerName, int copies, bool duplex) const
{
    const QPrinterInfo info = FindSystemPrinter(printerName);
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setCopyCount(qMax(1, copies));
    printer.setDuplex(duplex ? QPrinter::DuplexAuto : QPrinter::DuplexNone);
    Print(printer);
}
