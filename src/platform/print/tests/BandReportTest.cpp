/*
 * Checks the band report by running a client listing and looking at the pages it leaves, both as
 * recorded items and as text extracted from a PDF. Listing wires the callbacks of a TBandReport to
 * a canvas of its own and generates numbered rows, so a test only picks the row count and the row
 * limit, may adjust the report, and then calls Execute(). The row numbers embedded in the text let
 * RowsByPage() tell afterwards which row landed on which page. One test follows 120 rows into a
 * PDF; the other covers where pages break.
 */
#include "platform/print/TBandReport.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A client listing in the shape of the registration screens' listing: title and page number
// on every page, column headings, rows, a rule at each page break and the record total.
struct Listing
{
    // Must be declared before the report, which is constructed with a reference to it.
    TReportCanvas canvas;
    TBandReport report{canvas};
    // Rows handed out so far; it is never reset, so a Listing serves for one run.
    int next = 0;
    int rows = 0;
    int breaks = 0;

    // The callbacks capture this, so a Listing must stay where it was built: a copy's callbacks
    // would still count in the original. A maxRowsPerPage of 0 leaves the breaks to the space on
    // the page.
    explicit Listing(int rowCount, int maxRowsPerPage = 0) : rows(rowCount)
    {
        canvas.SetTitle(QStringLiteral("Listagem de Clientes"));
        canvas.SetMargins(10, 10, 10, 10);
        canvas.SetFont(QStringLiteral("DejaVu Sans"), 8);
        report.DetailFont = canvas.Font();
        report.HeadingFont = canvas.Font();
        report.HeadingFont.setBold(true);
        report.MaxRowsPerPage = maxRowsPerPage;
        report.Columns = {{QStringLiteral("CÓDIGO"), 10, 20, TTextAlign::Right},
                          {QStringLiteral("RAZÃO SOCIAL"), 35, 100},
                          {QStringLiteral("LIMITE"), 140, 40, TTextAlign::Right}};
        // Moves y past the title line and the rule plus 2 mm, which tells the report where the
        // header ends.
        report.PageHeader = [](TReportCanvas &c, double &y) {
            c.SetFont(QStringLiteral("DejaVu Sans"), 10, true);
            c.PrintLeft(10, y, QStringLiteral("Listagem de Clientes"));
            c.SetBold(false);
            // The format is stored as it is and filled in while rendering, so page 1 can show a
            // total that is not yet known when it is drawn.
            c.PrintPageNumber(200, y, QStringLiteral("Página %1 de %2"));
            y += c.LineHeight();
            c.SetPen(0.4);
            c.Line(10, y, 200, y);
            y += 2;
        };
        // Returning false ends the rows. Row 7 gives "7", "Cliente 007 Ltda" and "700,00"; the
        // padding to three digits is what RowsByPage() relies on.
        report.NextRow = [this](QStringList &cells) {
            if (next >= rows)
                return false;
            ++next;
            cells << QString::number(next)
                  << QStringLiteral("Cliente %1 Ltda").arg(next, 3, 10, QLatin1Char('0'))
                  << QStringLiteral("%1,00").arg(next * 100);
            return true;
        };
        report.OnPageBreak = [this](TReportCanvas &c, double y) {
            ++breaks;
            c.Line(10, y, 200, y);
        };
        report.SummaryHeight = 12;
        // The row count is read when the summary is drawn, after the last row. y advances by the
        // line height plus 2 mm in total.
        report.Summary = [this](TReportCanvas &c, double &y) {
            c.Line(10, y, 200, y);
            y += 1;
            c.SetBold(true);
            c.PrintLeft(10, y, QStringLiteral("Total de registros: %1").arg(report.RowCount()));
            c.SetBold(false);
            y += c.LineHeight() + 1;
            c.Line(10, y, 200, y);
        };
    }

    // Rows ("Cliente nnn") printed on each page.
    QList<QList<int>> RowsByPage() const
    {
        // "Cliente " is 8 characters long, so the three digits after it are the row number; this
        // holds up to row 999. A page without rows adds an empty list, keeping one entry per page.
        QList<QList<int>> pages;
        const TReportDocument &doc = canvas.Document();
        for (int p = 0; p < doc.PageCount(); ++p) {
            QList<int> list;
            for (const TReportItem &item : doc.Page(p))
                if (item.text.startsWith(QStringLiteral("Cliente ")))
                    list << item.text.mid(8, 3).toInt();
            pages << list;
        }
        return pages;
    }
};

} // namespace

TEST(BandReport, ListingOf120RowsToPdf)
{
    // With 66 rows to a page, 120 rows make pages of 66 and 54, hence two pages and a single
    // break.
    Listing listing(120, 66);
    EXPECT_EQ(listing.report.Execute(), 120);
    QTemporaryDir dir;
    const QString artefacts = PdfProbe::ArtefactFolder();
    const QString pdf =
        (artefacts.isEmpty() ? dir.path() : artefacts) + QStringLiteral("/listagem-120.pdf");
    listing.canvas.Document().SaveToPdf(pdf);

    // Stops the test on a wrong count, since the texts of both pages are read next.
    ASSERT_EQ(PdfProbe::PageCount(pdf), 2);
    const QString page1 = PdfProbe::PageText(pdf, 1);
    const QString page2 = PdfProbe::PageText(pdf, 2);
    for (const QString &page : {page1, page2}) {
        EXPECT_TRUE(page.contains(QStringLiteral("Listagem de Clientes")));
        EXPECT_TRUE(page.contains(QStringLiteral("CÓDIGO")));
        EXPECT_TRUE(page.contains(QStringLiteral("RAZÃO SOCIAL")));
    }
    EXPECT_TRUE(page1.contains(QStringLiteral("Página 1 de 2")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Página 2 de 2")));
    // Rows 66 and 67 sit on either side of the break, and 12000,00 is the amount of row 120, so
    // the last row is covered too.
    EXPECT_TRUE(page1.contains(QStringLiteral("Cliente 066 Ltda")));
    EXPECT_FALSE(page1.contains(QStringLiteral("Cliente 067 Ltda")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Cliente 067 Ltda")));
    EXPECT_TRUE(page2.contains(QStringLiteral("12000,00")));
    EXPECT_FALSE(page1.contains(QStringLiteral("Total de registros")));
    EXPECT_TRUE(page2.contains(QStringLiteral("Total de registros: 120")));
    EXPECT_EQ(listing.breaks, 1);

    // Makes an image of page 1 for viewing, only when an artefact folder is set. The result is not
    // checked, so a missing pdftoppm does not fail the test.
    if (!artefacts.isEmpty())
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QStringLiteral("1"), pdf, artefacts + QStringLiteral("/listagem-120")});
}

// Where pages break: by a row limit, by the space left above the footer, and the summary
// going to a page of its own when it does not fit.
TEST(BandReport, PageBreaks)
{
    const auto split = [](int rows, int maxRows) {
        Listing l(rows, maxRows);
        l.report.Execute();
        QList<int> counts;
        for (const QList<int> &page : l.RowsByPage())
            counts << int(page.size());
        return counts;
    };
    // One row over the limit opens a second page, an exact multiple adds no empty third one, and a
    // report without rows still gets its page.
    EXPECT_EQ(split(67, 66), (QList<int>{66, 1}));
    EXPECT_EQ(split(132, 66), (QList<int>{66, 66}));
    EXPECT_EQ(split(0, 66), (QList<int>{0}));

    // By space: every row's line ends above the footer and the pages are filled up.
    Listing bySpace(200);
    bySpace.report.FooterHeight = 15;
    int footers = 0;
    bySpace.report.PageFooter = [&footers](TReportCanvas &c, double y) {
        ++footers;
        c.PrintLeft(10, y + 5, QStringLiteral("rodapé"));
    };
    bySpace.report.Execute();
    const TReportDocument &doc = bySpace.canvas.Document();
    // The bottom of the row area: the page height less the 10 mm margin and the 15 mm footer.
    const double limit = bySpace.canvas.PageHeight() - 10 - 15;
    // Measured on a separate canvas, so the document under test is left alone.
    const double lineHeight = [&] {
        TReportCanvas probe;
        probe.SetFont(bySpace.report.DetailFont);
        return probe.LineHeight();
    }();
    // The y of a text item is the top of its line, so the line height is added to get its bottom
    // edge.
    double lowest = 0;
    for (const TReportItem &item : doc.Page(0))
        if (item.text.startsWith(QStringLiteral("Cliente ")))
            lowest = qMax(lowest, item.rect.y() + lineHeight);
    EXPECT_LE(lowest, limit + 1e-6);
    EXPECT_GT(lowest, limit - lineHeight); // no room for one more row
    EXPECT_EQ(footers, doc.PageCount());
    int total = 0;
    for (const QList<int> &page : bySpace.RowsByPage())
        total += int(page.size());
    // No row is lost or printed twice at a break.
    EXPECT_EQ(total, 200);

    // The summary does not fit under the last row of a full page: it gets a new page.
    const int perPage = int(bySpace.RowsByPage().first().size());
    // The count comes from the previous report because it depends on the font's metrics. The
    // footer height must be the same 15, or this page would not be exactly full.
    Listing full(perPage);
    full.report.FooterHeight = 15;
    full.report.Execute();
    ASSERT_EQ(full.canvas.PageCount(), 2);
    EXPECT_EQ(full.RowsByPage().at(1).size(), 0);
    bool totalOnPage2 = false;
    for (const TReportItem &item : full.canvas.Document().Page(1))
        totalOnPage2 |= item.text == QStringLiteral("Total de registros: %1").arg(perPage);
    EXPECT_TRUE(totalOnPage2);
}
