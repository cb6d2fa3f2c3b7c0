#pragma once

#include <QList>
#include <QString>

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

// Folder where tests leave pictures for a person to look at (environment variable
// ORV_PRINT_ARTEFATOS); empty when not set.
QString ArtefactFolder();

} // namespace PdfProbe
