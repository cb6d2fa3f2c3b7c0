/*
 * Checks that requested font names are replaced by fixed substitute families and that the
 * substitution holds all the way into the PDF. The first test covers the name mapping and the
 * canvas setters that use it. The second prints with several names, lists the PDF's fonts with the
 * external pdffonts tool, and compares the distance between printed lines with the height the
 * canvas reports.
 */
#include "platform/print/ReportFonts.h"
#include "platform/print/TReportCanvas.h"
#include "testsupport/PdfProbe.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Needs pdffonts on the PATH. If it can't start, the result is empty and the caller's font checks
// fail.
QString Pdffonts(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdf});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Uses a new canvas on each call, so the height depends on the font and size alone and can be
// measured again later to prove it is stable.
double AlturaLinha(const QString &fonte, double tamanho)
{
    TReportCanvas canvas;
    canvas.SetFont(fonte, tamanho);
    return canvas.LineHeight();
}

} // namespace

TEST(ReportFonts, NamesResolveToMetricTwins)
{
    // Lookup ignores letter case and surrounding spaces, and a family that is already a substitute
    // maps to itself.
    const QList<std::pair<QString, QString>> casos = {
        {"Times New Roman", "Liberation Serif"},
        {"arial", "Liberation Sans"},
        {" ARIAL ", "Liberation Sans"},
        {"Courier New", "Liberation Mono"},
        {"verdana", "DejaVu Sans"},
        {"Verdana", "DejaVu Sans"},
        {"DejaVu Serif", "DejaVu Serif"},
        {" Liberation Mono", "Liberation Mono"},
    };
    for (const auto &[nome, familia] : casos)
        EXPECT_EQ(ReportFontFamily(nome), familia) << nome.toStdString();

    // Every way of setting a font goes through the mapping; the default is Arial's twin.
    TReportCanvas canvas;
    EXPECT_EQ(canvas.Font().family(), QStringLiteral("Liberation Sans"));
    canvas.SetFontName(QStringLiteral("Courier New"));
    EXPECT_EQ(canvas.Font().family(), QStringLiteral("Liberation Mono"));
    canvas.SetFont(QFont(QStringLiteral("Times New Roman")));
    EXPECT_EQ(canvas.Font().family(), QStringLiteral("Liberation Serif"));
}

TEST(ReportFonts, PdfEmbedsTheTwinsAndVerdanaLinesKeepTheirHeight)
{
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    TReportCanvas canvas;
    double y = 20;
    for (const char *fonte : {"Times New Roman", "Arial", "Courier New", "verdana"}) {
        canvas.SetFont(QString::fromLatin1(fonte), 10);
        // The position goes into the text, giving Fonte20, Fonte30 and so on, so no two lines
        // share a word.
        canvas.PrintText(20, y, QStringLiteral("Fonte%1").arg(int(y)));
        y += 10;
    }
    // Two lines of "verdana" 7 and two of 8, each one LineHeight below the other.
    const double altura7 = AlturaLinha(QStringLiteral("verdana"), 7);
    const double altura8 = AlturaLinha(QStringLiteral("verdana"), 8);
    canvas.SetFont(QStringLiteral("verdana"), 7);
    canvas.PrintText(20, 100, QStringLiteral("SeteA"));
    canvas.PrintText(20, 100 + altura7, QStringLiteral("SeteB"));
    canvas.SetFont(QStringLiteral("verdana"), 8);
    canvas.PrintText(20, 150, QStringLiteral("OitoA"));
    canvas.PrintText(20, 150 + altura8, QStringLiteral("OitoB"));
    const QString pdf = pasta.filePath(QStringLiteral("fontes.pdf"));
    canvas.Document().SaveToPdf(pdf);

    const QString fontes = Pdffonts(pdf);
    for (const char *nome : {"LiberationSerif", "LiberationSans", "LiberationMono", "DejaVuSans"})
        EXPECT_TRUE(fontes.contains(QString::fromLatin1(nome))) << fontes.toStdString();

    // The same heights on every run, and the PDF's lines exactly that far apart.
    EXPECT_DOUBLE_EQ(AlturaLinha(QStringLiteral("verdana"), 7), altura7);
    // Asking for the substitute by its own name must give the same height as asking for "verdana".
    EXPECT_DOUBLE_EQ(AlturaLinha(QStringLiteral("DejaVu Sans"), 8), altura8);
    EXPECT_GT(altura8, altura7);
    const QList<PdfProbe::Word> palavras = PdfProbe::Words(pdf, 1);
    // A missing word is recorded as a failure and the test goes on with 0. It is written 0.0
    // because both returns must have the same type.
    const auto topo = [&palavras](const char *texto) {
        for (const PdfProbe::Word &p : palavras)
            if (p.Text == QLatin1String(texto))
                return p.YMin;
        ADD_FAILURE() << texto << " not in the PDF";
        return 0.0;
    };
    // Heights are in millimetres and word positions in points, hence the factor. The 0.05 point
    // tolerance is under 0.02 mm.
    EXPECT_NEAR(topo("SeteB") - topo("SeteA"), altura7 * PdfProbe::PointsPerMm, 0.05);
    EXPECT_NEAR(topo("OitoB") - topo("OitoA"), altura8 * PdfProbe::PointsPerMm, 0.05);
}
