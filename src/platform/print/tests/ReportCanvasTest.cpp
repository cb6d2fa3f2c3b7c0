/*
 * Checks report pages by measuring output rather than trusting the drawing calls. Each test prints
 * on a TReportCanvas, whose Document() collects the pages, and then renders them to an image,
 * saves a PDF or sends them to a QPrinter. PdfProbe reads words, page sizes and pictures back from
 * the PDFs, and InkIn finds where dark pixels fall. Positions are compared in millimetres, with
 * small tolerances for rounding and font metrics. Image and document pages are counted from 0,
 * PdfProbe pages from 1.
 */
#include "platform/print/TReportCanvas.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Horizontal extent (in millimetres) of the dark pixels of an image row band.
struct Ink
{
    // -1 means no ink yet. Measured positions start at 0, so a mark touching the page edge still
    // counts as found.
    double left = -1, right = -1, top = -1, bottom = -1;
    bool Found() const { return left >= 0; }
};

// Scans the full width of the rows between two heights, clamped to the image, and takes grey below
// 128 as ink, which leaves out faint antialiased edges. At 300 dpi there are about 11.8 pixels per
// millimetre, so the band from 20 to 26 mm covers rows 236 to 307. Neighbouring text must stay
// outside the band or it widens the result.
Ink InkIn(const QImage &image, double dpi, double topMm, double bottomMm)
{
    const double pxPerMm = dpi / 25.4;
    Ink ink;
    const int y0 = qMax(0, int(topMm * pxPerMm));
    const int y1 = qMin(image.height() - 1, int(bottomMm * pxPerMm));
    for (int y = y0; y <= y1; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 128) {
                const double xm = x / pxPerMm, ym = y / pxPerMm;
                if (!ink.Found() || xm < ink.left)
                    ink.left = xm;
                if (xm > ink.right)
                    ink.right = xm;
                if (ink.top < 0 || ym < ink.top)
                    ink.top = ym;
                ink.bottom = qMax(ink.bottom, ym);
            }
    return ink;
}

// Returns the first exact match, or null. The pointer refers into the caller's list, which must
// outlive it and stay unchanged.
const PdfProbe::Word *FindWord(const QList<PdfProbe::Word> &words, const QString &text)
{
    for (const auto &w : words)
        if (w.Text == text)
            return &w;
    return nullptr;
}

} // namespace

// Text placed left, centred or right of a position lands there in the PDF, whatever the units.
TEST(ReportCanvas, TextAlignmentInThePdf)
{
    // The last two columns are the same point in millimetres: 5 cm is 50 mm, 1 inch is 25.4 mm,
    // and 360 points are 5 inches or 127 mm. The words all differ, so each can be found again by
    // its text alone.
    const struct
    {
        TReportUnits units;
        double x, y; // in the units
        TTextAlign align;
        const char *word;
        double xMm, yMm;
    } cases[] = {
        {TReportUnits::Millimetre, 100, 40, TTextAlign::Left, "ESQUERDA", 100, 40},
        {TReportUnits::Millimetre, 100, 60, TTextAlign::Center, "CENTRO", 100, 60},
        {TReportUnits::Millimetre, 100, 80, TTextAlign::Right, "DIREITA", 100, 80},
        {TReportUnits::Centimetre, 5, 10, TTextAlign::Right, "CENTIMETROS", 50, 100},
        {TReportUnits::Inch, 1, 5, TTextAlign::Left, "POLEGADAS", 25.4, 127},
        {TReportUnits::Point, 360, 432, TTextAlign::Center, "PONTOS", 127, 152.4},
    };
    TReportCanvas canvas;
    canvas.SetFont(QStringLiteral("DejaVu Sans"), 12);
    QHash<QString, double> widthsMm;
    for (const auto &c : cases) {
        canvas.SetUnits(c.units);
        canvas.PrintText(c.x, c.y, QString::fromLatin1(c.word), c.align);
        // TextWidth answers in the units in force, so the conversion has to happen before the next
        // case changes them.
        widthsMm.insert(QString::fromLatin1(c.word),
                        canvas.ToMm(canvas.TextWidth(QString::fromLatin1(c.word))));
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("alinhamento.pdf"));
    canvas.Document().SaveToPdf(pdf);
    const QList<PdfProbe::Word> words = PdfProbe::Words(pdf, 1);
    // PDF coordinates are in points; dividing by this gives millimetres.
    constexpr double mm = PdfProbe::PointsPerMm;
    for (const auto &c : cases) {
        const QString text = QString::fromLatin1(c.word);
        const PdfProbe::Word *w = FindWord(words, text);
        ASSERT_TRUE(w) << c.word;
        // The edge that must sit on the requested x depends on the alignment: left edge, middle or
        // right edge of the word's box.
        double anchor = w->XMin;
        if (c.align == TTextAlign::Center)
            anchor = (w->XMin + w->XMax) / 2;
        else if (c.align == TTextAlign::Right)
            anchor = w->XMax;
        EXPECT_NEAR(anchor / mm, c.xMm, 0.5) << c.word;
        EXPECT_NEAR((w->XMax - w->XMin) / mm, widthsMm.value(text), 0.5) << c.word;
        // the word's box starts at the line's top (within the font's internal leading)
        EXPECT_NEAR(w->YMin / mm, c.yMm, 1.0) << c.word;
    }
}

// A width clips the text on the side the alignment points to; a box wraps its text.
TEST(ReportCanvas, ClippingAndWrappedBoxes)
{
    const QString longText = QStringLiteral("MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM");
    TReportCanvas canvas;
    canvas.SetFont(QStringLiteral("DejaVu Sans"), 12);
    // The x given is the alignment's anchor, not always the left edge: with a width of 20, left at
    // 50 covers 50 to 70, right at 50 covers 30 to 50, and centred at 100 covers 90 to 110. The
    // bands further down hold these numbers.
    canvas.PrintText(50, 20, longText, TTextAlign::Left, 20);
    canvas.PrintText(50, 40, longText, TTextAlign::Right, 20);
    canvas.PrintText(100, 60, longText, TTextAlign::Center, 20);
    // A text that fits its width prints whole, where the same text without a width prints.
    const QString shortText = QStringLiteral("Curto 1,00");
    // Each pair prints the same text with and without a width, 10 mm apart, so the comparison
    // below can look at one band and the band 10 mm under it.
    canvas.PrintText(50, 250, shortText, TTextAlign::Left, 30);
    canvas.PrintText(50, 260, shortText, TTextAlign::Left);
    canvas.PrintText(150, 270, shortText, TTextAlign::Right, 30);
    canvas.PrintText(150, 280, shortText, TTextAlign::Right);
    const QString paragraph = QStringLiteral(
        "Texto longo que não cabe numa linha só e precisa quebrar em palavras dentro da caixa.");
    // The height is asked for first and then given to PrintBox, so this also checks that measuring
    // and drawing break the lines alike. More than 2.5 line heights means at least three lines.
    const double needed = canvas.BoxHeight(40, paragraph);
    EXPECT_GT(needed, 2.5 * canvas.LineHeight());
    canvas.PrintBox(20, 100, 40, needed, paragraph);
    // The final false turns wrapping off: the same paragraph must stay on one line, cut at 60 mm,
    // although the box has room for more.
    canvas.PrintBox(20, 200, 40, 20, paragraph, TTextAlign::Left, false);

    constexpr double dpi = 300;
    const QImage page = canvas.Document().PageImage(0, dpi);
    const struct
    {
        double top, bottom, left, right;
    } bands[] = {{20, 26, 50, 70}, {40, 46, 30, 50}, {60, 66, 90, 110}};
    for (const auto &b : bands) {
        const Ink ink = InkIn(page, dpi, b.top, b.bottom);
        ASSERT_TRUE(ink.Found());
        EXPECT_GE(ink.left, b.left - 0.2);
        EXPECT_LE(ink.right, b.right + 0.2);
        EXPECT_GT(ink.right - ink.left, 19); // cut at the edge, not shortened
    }
    for (const double top : {250.0, 270.0}) {
        const Ink clipped = InkIn(page, dpi, top, top + 6);
        const Ink free = InkIn(page, dpi, top + 10, top + 16);
        // Both bands need ink first; two empty ones would both give -1 and compare as equal.
        ASSERT_TRUE(clipped.Found() && free.Found());
        EXPECT_NEAR(clipped.left, free.left, 0.05) << top;
        EXPECT_NEAR(clipped.right, free.right, 0.05) << top;
    }
    // The band reaches 5 mm past the box so that a line spilling out of the bottom would be seen.
    const Ink box = InkIn(page, dpi, 100, 100 + needed + 5);
    EXPECT_GE(box.left, 19.8);
    EXPECT_LE(box.right, 60.2);
    EXPECT_GT(box.bottom - box.top, 2 * canvas.LineHeight()); // several lines
    EXPECT_LE(box.bottom, 100 + needed + 0.2);
    const Ink oneLine = InkIn(page, dpi, 200, 220);
    EXPECT_LE(oneLine.right, 60.2);
    EXPECT_LT(oneLine.bottom - oneLine.top, canvas.LineHeight());
}

// Barcodes drawn on the page read back as the encoder's modules.
TEST(ReportCanvas, BarcodeBarsFollowTheModules)
{
    TReportCanvas canvas;
    const double module = 0.5;
    const double width = canvas.PrintBarcode(TBarcodeKind::Ean13, QStringLiteral("789100031550"),
                                             10, 10, module, 20, true);
    const QString modules = TBarcode::Ean13Modules(QStringLiteral("789100031550"));
    EXPECT_DOUBLE_EQ(width, module * modules.size());
    constexpr double dpi = 600;
    const QImage page = canvas.Document().PageImage(0, dpi);
    // 20 mm down is the middle of bars that start at 10 mm and are 20 mm tall, clear of the digits
    // below.
    const int y = int(20 / 25.4 * dpi);
    QString read;
    for (int i = 0; i < modules.size(); ++i) {
        // Samples the centre of each module, where rounding to a pixel can't slip into its
        // neighbour: module 0 is read at 10.25 mm, pixel 242, and a module is about 11.8 pixels
        // wide at 600 dpi.
        const int x = int((10 + (i + 0.5) * module) / 25.4 * dpi);
        read.append(qGray(page.pixel(x, y)) < 128 ? QLatin1Char('1') : QLatin1Char('0'));
    }
    EXPECT_EQ(read, modules);
    EXPECT_TRUE(InkIn(page, dpi, 30.5, 35).Found()); // digits under the bars
    // Three digits can't form an EAN-13 code, so the call must throw instead of drawing something
    // unreadable.
    EXPECT_THROW(canvas.PrintBarcode(TBarcodeKind::Ean13, QStringLiteral("123"), 0, 0, 1, 1),
                 Exception);
}

TEST(ReportCanvas, PageSetupUnitsAndGrid)
{
    TReportCanvas canvas;
    canvas.SetOrientation(QPageLayout::Landscape);
    canvas.SetUnits(TReportUnits::Centimetre);
    EXPECT_NEAR(canvas.PageWidth(), 29.7, 0.01);
    EXPECT_NEAR(canvas.PageHeight(), 21.0, 0.01);
    // Margins are given in the current units but keep their physical size: 2 cm reads back as 20
    // once the units are millimetres.
    canvas.SetMargins(1, 2, 1, 2);
    EXPECT_DOUBLE_EQ(canvas.MarginTop(), 2);
    canvas.SetUnits(TReportUnits::Millimetre);
    EXPECT_DOUBLE_EQ(canvas.MarginTop(), 20);

    // column 1 / line 1 at the grid's origin; right alignment inside the columns given
    canvas.SetTextGrid(10, 20, 2.5, 5);
    canvas.PrintAtGrid(3, 5, QStringLiteral("X"));
    canvas.PrintAtGrid(1, 1, QStringLiteral("12"), 4, TTextAlign::Right);
    const TReportPage &page = canvas.Document().Page(0);
    ASSERT_EQ(page.size(), 2);
    EXPECT_EQ(page.at(0).rect.topLeft(), QPointF(20, 30));
    // For right alignment the stored corner is the anchor, not the left edge: four columns from x
    // = 10 end at 10 + 4 × 2.5 = 20, and the width is kept as 10.
    EXPECT_EQ(page.at(1).rect.topLeft(), QPointF(20, 20));
    EXPECT_DOUBLE_EQ(page.at(1).rect.width(), 10);

    // The canvas already holds printed text here, and changing the paper size must be refused.
    EXPECT_THROW(canvas.SetPageSize(QPageSize(QPageSize::Letter)), Exception);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("paisagem.pdf"));
    canvas.NewPage();
    canvas.PrintText(10, 10, QStringLiteral("segunda"));
    canvas.Document().SaveToPdf(pdf);
    EXPECT_EQ(PdfProbe::PageCount(pdf), 2);
    // The size reads as width, a separator, then height, so the numbers are items 0 and 2; the
    // size check keeps at(2) within range.
    const QStringList size = PdfProbe::PageSize(pdf).split(QLatin1Char(' '));
    ASSERT_GE(size.size(), 3);
    EXPECT_NEAR(size.at(0).toDouble(), 841.9, 1); // A4 landscape, in points
    EXPECT_NEAR(size.at(2).toDouble(), 595.3, 1);
}

TEST(ReportCanvas, PrintsThroughAPrinterWithPageRange)
{
    TReportCanvas canvas;
    for (int i = 1; i <= 3; ++i) {
        if (i > 1)
            canvas.NewPage();
        canvas.PrintText(20, 20, QStringLiteral("Conteúdo da folha %1").arg(i));
        // On the first sheet the total isn't known yet, so the "de 3" part can only be filled in
        // when the document is output.
        canvas.PrintPageNumber(190, 280);
    }
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("impresso.pdf")));
    printer.setPrintRange(QPrinter::PageRange);
    // Sheets 2 and 3 become pages 1 and 2 of the output, but the printed numbers stay those of the
    // whole document: the last one still says 3 of 3.
    printer.setFromTo(2, 3);
    canvas.Document().Print(printer);
    const QString pdf = printer.outputFileName();
    ASSERT_EQ(PdfProbe::PageCount(pdf), 2);
    EXPECT_TRUE(PdfProbe::PageText(pdf, 1).contains(QStringLiteral("Conteúdo da folha 2")));
    EXPECT_TRUE(PdfProbe::PageText(pdf, 2).contains(QStringLiteral("Página 3 de 3")));

    try {
        // An unknown printer name must raise an error, not fall back to another printer.
        canvas.Document().Print(QStringLiteral("fila-que-nao-existe"));
        ADD_FAILURE();
    } catch (const Exception &e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Impressora \"fila-que-nao-existe\" não encontrada."));
    }
}

// A PDF draws its texts as they are drawn one by one on any other device (here a printer writing
// a PDF file), each in its own font, on every page: a text repeated in another font, aligned
// otherwise, cut by its width, underlined, with trailing spaces or on a later page lands in the
// same place with the same ink, and reads back as its characters.
TEST(ReportCanvas, PdfTextsAsOnAPrinter)
{
    const QString text = QStringLiteral("Relatório de Vendas — Ação");
    TReportCanvas canvas;
    for (int page = 0; page < 2; ++page) {
        if (page > 0)
            canvas.NewPage();
        // Name and size are set again on each page because the previous one ended at size 8. The
        // nine lines sit 15 mm apart from 20 to 140, which lets the loop below measure each in a
        // band of its own.
        canvas.SetFont(QStringLiteral("Arial"), 12);
        canvas.PrintText(20, 20, text, TTextAlign::Left, 150);
        canvas.SetBold(true);
        canvas.PrintText(20, 35, text);
        canvas.SetBold(false);
        canvas.PrintText(190, 50, text, TTextAlign::Right);
        canvas.PrintText(50, 65, QStringLiteral("MMMMMMMMMMMMMMMMMMMM"), TTextAlign::Left, 20);
        canvas.PrintText(105, 80, text, TTextAlign::Center);
        canvas.SetUnderline(true);
        canvas.PrintText(20, 95, text);
        canvas.SetUnderline(false);
        // The trailing spaces may or may not shift the word from the right edge; what is required
        // is that both outputs treat them alike.
        canvas.PrintText(190, 110, QStringLiteral("Total   "), TTextAlign::Right);
        canvas.SetFont(QStringLiteral("Arial"), 8);
        canvas.PrintText(190, 125, QStringLiteral("12.345,67"), TTextAlign::Right, 18);
        canvas.PrintPageNumber(190, 140);
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("textos.pdf"));
    canvas.Document().SaveToPdf(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("impressora.pdf")));
    canvas.Document().Print(printer);
    const QString printed = printer.outputFileName();

    constexpr int dpi = 150;
    constexpr double mm = PdfProbe::PointsPerMm;
    for (int page = 1; page <= 2; ++page) {
        const QList<PdfProbe::Word> words = PdfProbe::Words(pdf, page);
        const QList<PdfProbe::Word> reference = PdfProbe::Words(printed, page);
        // Must stop the test on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(words.size(), reference.size()) << page;
        for (qsizetype i = 0; i < words.size(); ++i) {
            EXPECT_EQ(words[i].Text, reference[i].Text);
            EXPECT_NEAR(words[i].XMin / mm, reference[i].XMin / mm, 0.05)
                << words[i].Text.toStdString();
            EXPECT_NEAR(words[i].XMax / mm, reference[i].XMax / mm, 0.05)
                << words[i].Text.toStdString();
            EXPECT_NEAR(words[i].YMin / mm, reference[i].YMin / mm, 0.05)
                << words[i].Text.toStdString();
        }
        // Word boxes say nothing about underlines, clipping or weight, so the rendered pages are
        // compared as well.
        const QImage a = PdfProbe::RenderPage(pdf, page, dpi);
        const QImage b = PdfProbe::RenderPage(printed, page, dpi);
        ASSERT_FALSE(a.isNull() || b.isNull());
        for (double top = 20; top <= 140; top += 15) {
            const Ink x = InkIn(a, dpi, top - 1, top + 8);
            const Ink y = InkIn(b, dpi, top - 1, top + 8);
            ASSERT_TRUE(x.Found() && y.Found()) << page << " " << top;
            EXPECT_NEAR(x.left, y.left, 0.1) << page << " " << top;
            EXPECT_NEAR(x.right, y.right, 0.1) << page << " " << top;
            EXPECT_NEAR(x.top, y.top, 0.1) << page << " " << top;
            EXPECT_NEAR(x.bottom, y.bottom, 0.1) << page << " " << top;
        }
        // The cut text ends at its width; the bold line is the bold face's, wider than the
        // regular one.
        EXPECT_LE(InkIn(a, dpi, 64, 73).right, 70.2);
        // Both lines start at x = 20, so comparing right edges compares widths; the bold one must
        // be more than 3 mm longer.
        EXPECT_GT(InkIn(a, dpi, 34, 43).right, InkIn(a, dpi, 19, 28).right + 3);
        const QString read = PdfProbe::PageText(pdf, page);
        // Five lines on each page carry this text: those at 20, 35, 50, 80 and 95 mm.
        EXPECT_EQ(read.count(text), 5) << read.toStdString();
        EXPECT_TRUE(read.contains(QStringLiteral("Página %1 de 2").arg(page)));
    }
}

TEST(ReportCanvas, PdfIsWrittenWholeOrNotAtAll)
{
    TReportCanvas canvas;
    canvas.PrintText(10, 10, QStringLiteral("x"));
    QTemporaryDir dir;
    // The parent folders don't exist, and saving is expected to fail with an error rather than
    // create them.
    const QString missing = dir.filePath(QStringLiteral("nao/existe/relatorio.pdf"));
    EXPECT_THROW(canvas.Document().SaveToPdf(missing), EInOutError);
    EXPECT_FALSE(QFile::exists(missing));
}
