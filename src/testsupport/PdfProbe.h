#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>

// Reads PDFs back with poppler-utils (pdfinfo, pdftotext), as a user's viewer would.
namespace PdfProbe {

struct Word
{
    QString Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0; // points from the top-left corner
};

// Number of pages; -1 when the file cannot be read.
int PageCount(const QString &pdf);
// Whole output of pdfinfo.
QString Info(const QString &pdf);
// "Page size" line of pdfinfo, e.g. "595.276 x 841.89 pts (A4)".
QString PageSize(const QString &pdf);
// Plain text of the whole document, laid out as on the page.
QString Text(const QString &pdf);
// Plain text of one page (1-based).
QString PageText(const QString &pdf, int page);
// Words of one page with their boxes.
QList<Word> Words(const QString &pdf, int page);

constexpr double PointsPerMm = 72.0 / 25.4;

// One page rendered by pdftoppm at `dpi`, in grey levels; a null image when it fails.
QImage RenderPage(const QString &pdf, int page, int dpi);

// Compares one page, rendered at `dpi`, with the PNG `golden` committed beside the test: a
// pixel differs when its grey level is more than 64 away; the page matches when the sizes are
// equal and at most `tolerance` of the pixels differ. With ORV_UPDATE_GOLDEN=1 in the
// environment the golden file is written from the page first (review it in the diff). Empty
// when it matches, else what differs.
QString CompareWithGolden(const QString &pdf, int page, const QString &golden,
                          double tolerance = 0.003, int dpi = 60);

// The data of every barcode zbarimg finds on one page rendered at 300 dpi, top to bottom.
QStringList Barcodes(const QString &pdf, int page);

// Leaves the page as "<name>.png" in the artefact folder (nothing when it is not set).
void SaveArtefact(const QString &pdf, int page, const QString &name);

// Folder where tests leave pictures for a person to look at (environment variable
// ORV_PRINT_ARTEFATOS); empty when not set.
QString ArtefactFolder();

} // namespace PdfProbe
