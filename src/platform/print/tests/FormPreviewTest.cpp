/*
 * Drives the print preview form by clicking its tool buttons, found by object name, and checks the
 * page label, the image size and the PDF files that come out. Three of the tests start from
 * Preview, which shows the form with a three-page document and gathers error messages in a list.
 * Hooks set on the form answer the questions for a file name and a printer, so no user is needed.
 * The last test builds its form directly, because there Execute has to show it and wait.
 */
#include "platform/print/TFormPreview.h"
#include "platform/print/TReportCanvas.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"

#include <QLabel>
#include <QPrinter>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Positions are in millimetres. The last of the 40 rows lies at 28 + 39 * 5 = 223, clear of the
// barcode at 240.
TReportDocument ThreePages()
{
    TReportCanvas canvas;
    canvas.SetTitle(QStringLiteral("Listagem de Produtos"));
    for (int p = 1; p <= 3; ++p) {
        // The canvas already starts on a page; a break for p = 1 as well would give four pages.
        if (p > 1)
            canvas.NewPage();
        canvas.SetFont(QStringLiteral("DejaVu Sans"), 14, true);
        canvas.PrintLeft(15, 15, QStringLiteral("Listagem de Produtos"));
        canvas.SetFont(QStringLiteral("DejaVu Sans"), 9);
        canvas.PrintPageNumber(195, 17);
        canvas.SetPen(0.5);
        canvas.Line(15, 24, 195, 24);
        for (int i = 0; i < 40; ++i)
            canvas.PrintLeft(15, 28 + i * 5,
                             QStringLiteral("Produto %1 — folha %2").arg(i + 1).arg(p));
        canvas.PrintBarcode(TBarcodeKind::Code128, QStringLiteral("PROD-%1").arg(p), 140, 240, 0.4,
                            15, true);
    }
    return canvas.Document();
}

struct Preview
{
    TFormPreview form{ThreePages()};
    QStringList errors;
    Preview()
    {
        form.ShowError = [this](const QString &m) { errors << m; };
        form.resize(800, 700);
        form.show();
        // Waits until the window is really on screen, so that the viewport sizes the tests compare
        // with are final. A constructor cannot use the ASSERT macros, which return from the
        // function.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QToolButton *Button(const char *name)
    {
        return form.findChild<QToolButton *>(QLatin1String(name));
    }
    QString PageLabel() { return form.findChild<QLabel *>(QStringLiteral("LabelPagina"))->text(); }
    QSize ImageSize()
    {
        const QPixmap p = form.findChild<QLabel *>(QStringLiteral("ImagemPagina"))->pixmap();
        // On a screen with pixel ratio 2 the pixmap has twice the pixels; this size is comparable
        // with the widget sizes.
        return p.deviceIndependentSize().toSize();
    }
};

} // namespace

TEST(FormPreview, NavigatesAndZooms)
{
    Preview p;
    EXPECT_EQ(p.form.windowTitle(), QStringLiteral("Listagem de Produtos"));
    EXPECT_EQ(p.PageLabel(), QStringLiteral("Página 1 de 3"));
    EXPECT_FALSE(p.Button("tbAnterior")->isEnabled());
    QTest::mouseClick(p.Button("tbProxima"), Qt::LeftButton);
    // CurrentPage counts from 0, the label from 1.
    EXPECT_EQ(p.form.CurrentPage(), 1);
    EXPECT_EQ(p.PageLabel(), QStringLiteral("Página 2 de 3"));
    QTest::mouseClick(p.Button("tbUltima"), Qt::LeftButton);
    EXPECT_EQ(p.PageLabel(), QStringLiteral("Página 3 de 3"));
    EXPECT_FALSE(p.Button("tbProxima")->isEnabled());
    QTest::mouseClick(p.Button("tbPrimeira"), Qt::LeftButton);
    EXPECT_EQ(p.form.CurrentPage(), 0);

    // Whole page fits the view; zoom steps scale the page image.
    const QSize view = p.form.findChild<QScrollArea *>()->viewport()->size();
    QSize size = p.ImageSize();
    EXPECT_LE(size.width(), view.width());
    EXPECT_LE(size.height(), view.height());
    // The lower bound shows that the page was fitted to the height, not merely small enough.
    EXPECT_GT(size.height(), view.height() - 40);
    p.form.SetZoom(1.0);
    // An A4 width of 210 mm at 96 dpi is 793.7 pixels; one zoom step of 1.25 makes it 992.1.
    EXPECT_NEAR(p.ImageSize().width(), 210 / 25.4 * 96, 2);
    QTest::mouseClick(p.Button("tbZoomMais"), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(p.form.Zoom(), 1.25);
    EXPECT_NEAR(p.ImageSize().width(), 210 / 25.4 * 96 * 1.25, 2);
    QTest::mouseClick(p.Button("tbLarguraPagina"), Qt::LeftButton);
    EXPECT_LE(p.ImageSize().width(), view.width());
    EXPECT_GT(p.ImageSize().width(), view.width() - 40);

    const QString artefacts = PdfProbe::ArtefactFolder();
    p.form.FitPage();
    const QPixmap shot = p.form.grab();
    EXPECT_FALSE(shot.isNull());
    if (!artefacts.isEmpty())
        shot.save(artefacts + QStringLiteral("/visualizacao.png"));
}

TEST(FormPreview, SavesPdfThroughTheFileHook)
{
    Preview p;
    QTemporaryDir dir;
    QString suggested;
    QString answer = dir.filePath(QStringLiteral("produtos")); // no suffix: ".pdf" is added
    // Captures answer by reference, so the later assignments change what the next save receives.
    p.form.AskPdfFileName = [&](const QString &s) {
        suggested = s;
        return answer;
    };
    QTest::mouseClick(p.Button("tbSalvarPDF"), Qt::LeftButton);
    EXPECT_TRUE(suggested.endsWith(QStringLiteral("/Listagem de Produtos.pdf")));
    const QString pdf = dir.filePath(QStringLiteral("produtos.pdf"));
    EXPECT_EQ(PdfProbe::PageCount(pdf), 3);
    EXPECT_TRUE(PdfProbe::PageText(pdf, 3).contains(QStringLiteral("Página 3 de 3")));

    answer.clear(); // cancelled: nothing happens
    p.form.tbSalvarPDFClick();
    EXPECT_TRUE(p.errors.isEmpty());

    answer = dir.filePath(QStringLiteral("nao-existe/produtos.pdf"));
    p.form.tbSalvarPDFClick();
    // Exactly one error also shows that the cancelled save added none; first() needs a non-empty
    // list.
    ASSERT_EQ(p.errors.size(), 1);
    EXPECT_TRUE(p.errors.first().startsWith(QStringLiteral("Não foi possível criar o arquivo")));
}

TEST(FormPreview, PrintsThroughThePrinterHook)
{
    Preview p;
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("impressora.pdf"));
    bool accept = false;
    // Sends the job to a PDF file and limits it to pages 2 to 3. The hook does this even when it
    // refuses, so a missing file proves that the refusal counts.
    p.form.AskPrinter = [&](QPrinter &printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(2, 3);
        return accept;
    };
    QTest::mouseClick(p.Button("tbImprimir"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(out)); // cancelled
    accept = true;
    QTest::mouseClick(p.Button("tbImprimir"), Qt::LeftButton);
    EXPECT_EQ(PdfProbe::PageCount(out), 2);
    EXPECT_TRUE(PdfProbe::PageText(out, 1).contains(QStringLiteral("folha 2")));
    EXPECT_TRUE(p.errors.isEmpty());
}

TEST(FormPreview, ExecuteReturnsWhenClosed)
{
    TFormPreview form(ThreePages());
    // Must be queued before Execute, which does not return until the form closes; the click runs
    // once its event loop is turning.
    QTimer::singleShot(0, &form, [&form] {
        QTest::mouseClick(form.findChild<QToolButton *>(QStringLiteral("tbFechar")),
                          Qt::LeftButton);
    });
    form.Execute(false);
    EXPECT_FALSE(form.isVisible());
}
