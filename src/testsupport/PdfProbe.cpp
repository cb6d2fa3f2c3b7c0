/*
 * Inspects PDFs for tests by running command-line tools (pdfinfo, pdftotext, pdftoppm, zbarimg)
 * and reading what they print. Text queries go through Run, which gives an empty string on
 * failure, so a missing tool and an empty answer look alike to its callers. The golden comparison,
 * barcode search and saved artefacts all start from RenderPage. Nothing is cached: each query
 * starts a new process.
 */
#include "testsupport/PdfProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {
// The tools are waited for as long as they take: on a loaded machine a page rendered at 300 dpi
// or a barcode search can take long, and a failure must mean the PDF is wrong, not that the
// machine was busy (a tool that never ends is stopped by the test's own time-out).
bool Finished(QProcess &p)
{
    // A program that could not be started makes waitForFinished return false, and a crash shows in
    // exitStatus, so neither counts as finished.
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit;
}

QString Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!Finished(p) || p.exitCode() != 0)
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

namespace PdfProbe {

int PageCount(const QString &pdf)
{
    // The multiline option lets ^ match at the start of each output line. When pdfinfo fails the
    // text is empty, nothing matches and the count is -1.
    const QRegularExpression re(QStringLiteral("^Pages:\\s+(\\d+)"),
                                QRegularExpression::MultilineOption);
    const auto m = re.match(Run(QStringLiteral("pdfinfo"), {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString Info(const QString &pdf)
{
    return Run(QStringLiteral("pdfinfo"), {pdf});
}

QString PageSize(const QString &pdf)
{
    const QRegularExpression re(QStringLiteral("^Page size:\\s+(.*)$"),
                                QRegularExpression::MultilineOption);
    return re.match(Run(QStringLiteral("pdfinfo"), {pdf})).captured(1).trimmed();
}

QString Text(const QString &pdf)
{
    return Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
}

QString PageText(const QString &pdf, int page)
{
    return Run(QStringLiteral("pdftotext"),
               {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

QList<Word> Words(const QString &pdf, int page)
{
    const QString html =
        Run(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
    // Groups 1 to 4 are the box and group 5 the text, which is appended first. The text stays as
    // pdftotext wrote it, HTML escapes included.
    const QRegularExpression re(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    QList<Word> words;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        words.append({m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(),
                      m.captured(3).toDouble(), m.captured(4).toDouble()});
    }
    return words;
}

QImage RenderPage(const QString &pdf, int page, int dpi)
{
    // Run is not used here because its UTF-8 decoding would corrupt the PNG bytes.
    QProcess p;
    p.start(QStringLiteral("pdftoppm"),
            {QStringLiteral("-gray"), QStringLiteral("-png"), QStringLiteral("-r"),
             QString::number(dpi), QStringLiteral("-f"), QString::number(page),
             QStringLiteral("-l"), QString::number(page), QStringLiteral("-singlefile"), pdf});
    if (!Finished(p) || p.exitCode() != 0)
        return QImage();
    return QImage::fromData(p.readAllStandardOutput(), "PNG")
        .convertToFormat(QImage::Format_Grayscale8);
}

// An empty result means the page matches; otherwise the text says why it does not, ready to be
// shown by an assertion.
QString CompareWithGolden(const QString &pdf, int page, const QString &golden, double tolerance,
                          int dpi)
{
    const QImage atual = RenderPage(pdf, page, dpi);
    if (atual.isNull())
        return QStringLiteral("page %1 of %2 could not be rendered").arg(page).arg(pdf);
    // After writing the golden the function goes on to read it back and compare, so an update run
    // also checks the saved file.
    if (qEnvironmentVariable("ORV_UPDATE_GOLDEN") == QLatin1String("1")) {
        QDir().mkpath(QFileInfo(golden).path());
        if (!atual.save(golden, "PNG"))
            return QStringLiteral("golden %1 could not be written").arg(golden);
    }
    QImage esperada(golden);
    if (esperada.isNull())
        return QStringLiteral("golden %1 missing (ORV_UPDATE_GOLDEN=1 writes it)").arg(golden);
    esperada = esperada.convertToFormat(QImage::Format_Grayscale8);
    // The loop below indexes both images with the same coordinates, so different sizes must end
    // here.
    if (esperada.size() != atual.size())
        return QStringLiteral("size %1x%2, golden %3x%4")
            .arg(atual.width())
            .arg(atual.height())
            .arg(esperada.width())
            .arg(esperada.height());
    qint64 diferentes = 0;
    for (int y = 0; y < atual.height(); ++y) {
        const uchar *a = atual.constScanLine(y);
        const uchar *e = esperada.constScanLine(y);
        // A pixel counts as different when its grey level is off by more than 64: 200 against 136
        // still passes, 200 against 135 counts.
        for (int x = 0; x < atual.width(); ++x)
            if (qAbs(int(a[x]) - int(e[x])) > 64)
                ++diferentes;
    }
    // The tolerance is a fraction and not a percentage: on a page of 1000 by 1000 pixels, 0.001
    // lets up to 1000 pixels differ.
    const double fracao = double(diferentes) / (qint64(atual.width()) * atual.height());
    if (fracao <= tolerance)
        return QString();
    const QString folder = ArtefactFolder();
    if (!folder.isEmpty())
        atual.save(QDir(folder).filePath(QFileInfo(golden).completeBaseName() +
                                         QStringLiteral("-atual.png")));
    return QStringLiteral("%1 of the pixels differ from %2 (tolerance %3)")
        .arg(fracao)
        .arg(golden)
        .arg(tolerance);
}

QStringList Barcodes(const QString &pdf, int page)
{
    // The folder and the image in it are removed when the function returns.
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("page.png"));
    const QImage image = RenderPage(pdf, page, 300);
    if (image.isNull() || !image.save(png, "PNG"))
        return {};
    QProcess p;
    p.start(QStringLiteral("zbarimg"), {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    // The exit code is not looked at: zbarimg also ends with a non-zero code when it finds no
    // barcode, which here is just an empty list.
    if (!Finished(p))
        return {};
    QStringList codes;
    for (const QString &line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (!line.trimmed().isEmpty())
            codes << line.trimmed();
    return codes;
}

void SaveArtefact(const QString &pdf, int page, const QString &name)
{
    const QString folder = ArtefactFolder();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    RenderPage(pdf, page, 96).save(QDir(folder).filePath(name + QStringLiteral(".png")), "PNG");
}

// Empty when the variable is unset, which turns off the saving of images in SaveArtefact and
// CompareWithGolden.
QString ArtefactFolder()
{
    return qEnvironmentVariable("ORV_PRINT_ARTEFATOS");
}

} // namespace PdfProbe
