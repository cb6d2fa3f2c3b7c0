// A 10-page band report (header, column header, 500 detail rows of four labels, footer with
// "fl. n/last") prepared and written as PDF, against the same texts drawn with bare QPainter
// calls into a QPdfWriter. The engine may cost at most 1.5 times the bare drawing.
//     QT_QPA_PLATFORM=offscreen build/bench/bandreport/bandreport_bench

#include "platform/print/TRLReport.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <benchmark/benchmark.h>

namespace {

constexpr int Rows = 500;
constexpr int RowHeight = 20; // pixels of the 96-dpi model: 50 rows a page

// Both benchmarks build their cell text here, so the formatting costs the same on each side.
QString Cell(int row, int column)
{
    return QStringLiteral("Item %1 col %2").arg(row).arg(column);
}

// Bands, labels and callback are rebuilt in every iteration, so the time covers the setup of the
// report as well as Prepare and the PDF writing.
void BandReportToPdf(benchmark::State &state)
{
    for (auto _ : state) {
        TRLReport report;
        TRLBand *header = report.AddBand(TRLBandType::Header);
        header->Height = 40;
        header->Add<TRLLabel>()->Caption = QStringLiteral("RELATORIO DE TESTE");
        TRLBand *detail = report.AddBand(TRLBandType::Detail);
        detail->Height = RowHeight;
        TRLLabel *cells[4];
        for (int c = 0; c < 4; ++c) {
            cells[c] = detail->Add<TRLLabel>();
            // Lefts are 10, 190, 370 and 550; with a width of 170 each column ends 10 short of the
            // next.
            cells[c]->Left = 10 + c * 180;
            cells[c]->Width = 170;
        }
        TRLBand *footer = report.AddBand(TRLBandType::Footer);
        footer->Height = 40;
        TRLSystemInfo *page = footer->Add<TRLSystemInfo>();
        page->Info = TRLInfoType::PageAndLast;
        page->Text = QStringLiteral("fl. ");
        int row = 0;
        // Supplies one detail row per call by rewriting the same four labels, and returns false
        // once 500 rows were given. It captures locals by reference, so Prepare has to run while
        // they are in scope.
        report.OnNeedData = [&](TRLReport &) {
            if (row == Rows)
                return false;
            // Counting before filling makes the captions run from 1 to 500, as on the bare side.
            ++row;
            for (int c = 0; c < 4; ++c)
                cells[c]->Caption = Cell(row, c);
            return true;
        };
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        TRLPDFFilter().Save(report.Prepare(), &buffer);
        benchmark::DoNotOptimize(buffer.data().size());
    }
}

void BarePainterToPdf(benchmark::State &state)
{
    for (auto _ : state) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(1200);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        QFont font(QStringLiteral("Liberation Sans"));
        font.setPointSizeF(8);
        painter.setFont(font);
        // Turns 96-dpi pixels into writer units: 12.5 each, so the header baseline at y 20 lands
        // on 250.
        const double scale = 1200.0 / 96.0;
        // Rounds up so a partial page still counts: (500 + 49) / 50 gives 10.
        const int pages = (Rows + 49) / 50;
        for (int p = 0; p < pages; ++p) {
            // The writer already has its first page when painting begins, so a new one is needed
            // only between pages.
            if (p > 0)
                writer.newPage();
            painter.drawText(QPointF(10 * scale, 20 * scale), QStringLiteral("RELATORIO DE TESTE"));
            for (int r = 0; r < 50 && p * 50 + r < Rows; ++r)
                for (int c = 0; c < 4; ++c)
                    painter.drawText(
                        QPointF((10 + c * 180) * scale, (40 + r * RowHeight + 15) * scale),
                        Cell(p * 50 + r + 1, c));
            painter.drawText(QPointF(10 * scale, 1100 * scale),
                             QStringLiteral("fl. %1/%2").arg(p + 1).arg(pages));
        }
        // Ending the painter completes the PDF in the buffer, so it must come before the size is
        // read.
        painter.end();
        benchmark::DoNotOptimize(buffer.data().size());
    }
}

BENCHMARK(BandReportToPdf)->Unit(benchmark::kMillisecond);
BENCHMARK(BarePainterToPdf)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
