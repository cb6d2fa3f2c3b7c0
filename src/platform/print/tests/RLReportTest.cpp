/*
 * Prepares reports and checks the finished result: the text and properties of saved PDF files, the
 * pixels of a page rendered at 96 dpi, or the items of the document. The PDF tests save through
 * TRLPDFFilter and read the file back with PdfProbe and the pdfinfo tool. Pixel tests convert
 * margins from millimetres and allow small tolerances for pen width and rounding. The reports are
 * filled by handlers that count rows and return false at the end.
 */
#include "BandasTeste.h"
#include "platform/print/TRLReport.h"
#include "testsupport/PdfProbe.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Needs the pdfinfo program on the path and waits up to 30 seconds for it. If it cannot start, the
// result is empty and the checks on its text fail.
QString Pdfinfo(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Takes the text from "fl. " to the end of its line. A page without a footer gives an empty entry,
// so the list stays in step with the pages.
QStringList Folhas(const QString &pdf)
{
    QStringList folhas;
    for (int pagina = 1; pagina <= PdfProbe::PageCount(pdf); ++pagina) {
        const QString texto = PdfProbe::PageText(pdf, pagina);
        const qsizetype at = texto.indexOf(QStringLiteral("fl. "));
        folhas << (at < 0 ? QString() : texto.mid(at).section(QLatin1Char('\n'), 0, 0).trimmed());
    }
    return folhas;
}

} // namespace

TEST(TRLReport, BandsOverThreePagesWithPageNumbers)
{
    QTemporaryDir pasta;
    TRLReport report;
    report.Title = QStringLiteral("Listagem de teste");
    Banda(report, TRLBandType::Header, 40, QStringLiteral("CABECALHO"));
    Banda(report, TRLBandType::Title, 40, QStringLiteral("TITULO"));
    // Printed on the first page only: its handler cancels it afterwards.
    Banda(report, TRLBandType::Header, 20, QStringLiteral("AVISO"))->BeforePrint =
        [&report](TRLBand &, bool &imprime) { imprime = report.PageNumber() == 1; };
    Banda(report, TRLBandType::ColumnHeader, 30, QStringLiteral("COLUNAS"));
    int linha = 0;
    TRLLabel *detalhe = Rotulo(report.AddBand(TRLBandType::Detail), QString());
    report.OnNeedData = [&](TRLReport &) {
        // The count is tested before it is raised, so rows 1 to 120 print and the next call ends
        // the data without touching the label.
        if (linha == 120)
            return false;
        detalhe->Caption = QStringLiteral("Linha%1").arg(++linha);
        return true;
    };
    Banda(report, TRLBandType::Summary, 20, QStringLiteral("RESUMO"));
    Rodape(report);

    const QString pdf = pasta.filePath(QStringLiteral("bandas.pdf"));
    TRLPDFFilter().Save(report.Prepare(), pdf);
    ASSERT_EQ(PdfProbe::PageCount(pdf), 3);
    EXPECT_EQ(Folhas(pdf), (QStringList{"fl. 1/3", "fl. 2/3", "fl. 3/3"}));
    for (int pagina = 1; pagina <= 3; ++pagina) {
        SCOPED_TRACE(pagina);
        const QString texto = PdfProbe::PageText(pdf, pagina);
        EXPECT_TRUE(texto.contains(QStringLiteral("CABECALHO")));
        EXPECT_TRUE(texto.contains(QStringLiteral("COLUNAS")));
        EXPECT_EQ(texto.contains(QStringLiteral("TITULO")), pagina == 1);
        EXPECT_EQ(texto.contains(QStringLiteral("AVISO")), pagina == 1);
        EXPECT_EQ(texto.contains(QStringLiteral("RESUMO")), pagina == 3);
    }
    // Every row once, in order, the first page holding fewer (title and notice above them).
    EXPECT_TRUE(PdfProbe::PageText(pdf, 1).contains(QStringLiteral("Linha1\n")));
    // The line break in the check above keeps "Linha10" from passing for "Linha1"; this text needs
    // none, as no longer number begins with 120.
    EXPECT_TRUE(PdfProbe::PageText(pdf, 3).contains(QStringLiteral("Linha120")));
    const QString info = Pdfinfo(pdf);
    // A4 in points: 210 / 25.4 * 72 = 595.3 and 297 / 25.4 * 72 = 841.9, shown as whole numbers.
    EXPECT_TRUE(info.contains(QStringLiteral("595 x 842 pts (A4)"))) << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Listagem de teste"))) << info.toStdString();
}

// Bands of 500 pixels go two to a page, so 4, 3 and 1 rows give 2, 2 and 1 pages. With
// ResetPageNumber both the number and the total start afresh in each report.
TEST(TRLReport, ChainedReportsNumberTheirPagesFromOne)
{
    QTemporaryDir pasta;
    TRLReport relatorios[3];
    int linhas[3] = {4, 3, 1};
    for (int i = 0; i < 3; ++i) {
        TRLReport &r = relatorios[i];
        Banda(r, TRLBandType::Detail, 500, QStringLiteral("Relatorio%1").arg(i + 1));
        r.OnNeedData = [&linhas, i](TRLReport &) { return linhas[i]-- > 0; };
        Rodape(r);
        r.ResetPageNumber = true;
        if (i > 0)
            relatorios[i - 1].NextReport = &r;
    }
    // The title of the first report becomes that of the whole chained document.
    relatorios[0].Title = QStringLiteral("Encadeados");
    const TReportDocument documento = relatorios[0].Prepare();
    const QString pdf = pasta.filePath(QStringLiteral("encadeados.pdf"));
    TRLPDFFilter filtro;
    filtro.Author = QStringLiteral("Distribuidora Orvalho");
    filtro.KeyWords = QStringLiteral("NF-e; DANFE; série 1");
    filtro.Save(documento, pdf);
    EXPECT_EQ(Folhas(pdf), (QStringList{"fl. 1/2", "fl. 2/2", "fl. 1/2", "fl. 2/2", "fl. 1/1"}));

    // The same document to a buffer: the same pages and title.
    QBuffer buffer;
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    filtro.Save(documento, &buffer);
    const QString copia = pasta.filePath(QStringLiteral("buffer.pdf"));
    QFile arquivo(copia);
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write(buffer.data());
    // Closing writes out what is still buffered, before other readers open the file by name.
    arquivo.close();
    EXPECT_EQ(Folhas(copia), Folhas(pdf));
    for (const QString &arquivoPdf : {pdf, copia}) {
        const QString info = Pdfinfo(arquivoPdf);
        EXPECT_TRUE(info.contains(QStringLiteral("Encadeados"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("NF-e; DANFE; série 1"))) << info.toStdString();
        EXPECT_TRUE(info.contains(QStringLiteral("Distribuidora Orvalho"))) << info.toStdString();
    }
}

// Each row asks for a new page after it prints. Three rows must still give three pages, so the
// request after the last one leaves no blank page behind.
TEST(TRLReport, HandlerAsksForANewPageAndLandscapeSwapsTheSides)
{
    TRLReport report;
    report.SetLandscape(true);
    EXPECT_EQ(report.PageWidth, 1123);
    EXPECT_EQ(report.PageHeight, 794);
    int linha = 0;
    TRLBand *detalhe = Banda(report, TRLBandType::Detail, 20, QStringLiteral("x"));
    detalhe->AfterPrint = [&report](TRLBand &) { report.NewPage(); };
    report.OnNeedData = [&linha](TRLReport &) { return ++linha <= 3; };
    const TReportDocument documento = report.Prepare();
    EXPECT_EQ(documento.PageCount(), 3);
    EXPECT_EQ(documento.Orientation(), QPageLayout::Landscape);
}

TEST(TRLReport, MarginsPlaceAPageWideRectangleAndDottedLinesAlternate)
{
    TRLReport report;
    report.MarginLeft = 8;
    report.MarginTop = 8;
    report.MarginRight = 6;
    report.MarginBottom = 5.1;
    const double pxMm = 96.0 / 25.4;
    // The margins take 14 mm, or 52.9 pixels, of 794, which leaves a frame 741 wide.
    const int largura = qRound(report.PageWidth - (8 + 6) * pxMm);
    TRLBand *band = report.AddBand(TRLBandType::Header);
    band->Height = 100;
    TRLDraw *moldura = band->Add<TRLDraw>();
    moldura->Width = largura;
    moldura->Height = 80;
    TRLDraw *pontilhada = band->Add<TRLDraw>();
    pontilhada->Shape = TRLDraw::TShape::HorizontalLine;
    pontilhada->Dotted = true;
    pontilhada->Top = 90;
    pontilhada->Width = 400;
    pontilhada->Height = 2;
    pontilhada->PenWidth = 2;
    const QImage pagina = report.Prepare().PageImage(0, 96);
    ASSERT_EQ(pagina.size(), QSize(794, 1123));

    int esquerda = -1, direita = -1, topo = -1;
    // Searches downwards for the first row with a dark pixel; setting topo ends the outer loop as
    // well.
    for (int y = 0; y < 200 && topo < 0; ++y)
        for (int x = 0; x < pagina.width(); ++x)
            if (qGray(pagina.pixel(x, y)) < 128) {
                topo = y;
                break;
            }
    // Halfway down the 80-pixel frame, where its two upright sides are the dark pixels to find.
    const int meio = qRound(8 * pxMm) + 40;
    for (int x = 0; x < pagina.width(); ++x)
        if (qGray(pagina.pixel(x, meio)) < 128) {
            if (esquerda < 0)
                esquerda = x;
            direita = x;
        }
    EXPECT_NEAR(topo, 8 * pxMm, 1.0);
    EXPECT_NEAR(esquerda, 8 * pxMm, 1.0);
    EXPECT_NEAR(direita, 794 - 6 * pxMm, 1.5);

    // Along the dotted line ink and paper alternate.
    const int linha = qRound(8 * pxMm + 91);
    int trocas = 0;
    bool antes = qGray(pagina.pixel(qRound(8 * pxMm) + 2, linha)) < 128;
    for (int x = qRound(8 * pxMm) + 2; x < qRound(8 * pxMm) + 390; ++x) {
        const bool tinta = qGray(pagina.pixel(x, linha)) < 128;
        // Adds one at each change between ink and paper; a solid line would give 0.
        trocas += tinta != antes;
        antes = tinta;
    }
    EXPECT_GT(trocas, 20);
}

// A picture of 20 by 10 in boxes of 100 by 100. Centred it covers x 40 to 60 and y 45 to 55.
// Scaled by 5 it is 100 by 50 and covers y 25 to 75. Stretched it loses its proportions and fills
// the box. The points tested lie just inside or outside these edges.
TEST(TRLReport, ImagesCentredScaledAndStretched)
{
    QImage vermelho(20, 10, QImage::Format_RGB32);
    vermelho.fill(Qt::red);
    TRLReport report;
    TRLBand *band = report.AddBand(TRLBandType::Header);
    band->Height = 120;
    // The last argument sets the one property in which the three images differ; it is auto because
    // each lambda has its own type.
    const auto imagem = [&](int left, auto ajuste) {
        TRLImage *img = band->Add<TRLImage>();
        img->Left = left;
        img->Width = 100;
        img->Height = 100;
        img->Picture = vermelho;
        ajuste(*img);
    };
    imagem(0, [](TRLImage &i) { i.Center = true; });
    imagem(200, [](TRLImage &i) { i.Scaled = true; });
    imagem(400, [](TRLImage &i) { i.Stretch = true; });
    const QImage pagina = report.Prepare().PageImage(0, 96);
    const auto vermelhoEm = [&pagina](int x, int y) {
        const QRgb p = pagina.pixel(x, y);
        // White paper is strong in red too, so green has to be low as well.
        return qRed(p) > 200 && qGreen(p) < 80;
    };
    // Centred: natural size in the middle only.
    EXPECT_TRUE(vermelhoEm(50, 50));
    EXPECT_FALSE(vermelhoEm(50, 40));
    EXPECT_FALSE(vermelhoEm(35, 50));
    // Scaled: full width, half the height, centred.
    EXPECT_TRUE(vermelhoEm(203, 50));
    EXPECT_TRUE(vermelhoEm(297, 30));
    EXPECT_FALSE(vermelhoEm(250, 20));
    // Stretched: the whole box.
    EXPECT_TRUE(vermelhoEm(403, 3));
    EXPECT_TRUE(vermelhoEm(496, 96));
}

// Subset C packs two digits into one symbol, so "1234" becomes the pairs 12 and 34 after the start
// code.
TEST(TRLReport, ForcedSubsetCBarcodeKeepsItsBars)
{
    TRLReport report;
    TRLBand *band = report.AddBand(TRLBandType::Detail);
    band->Height = 60;
    TRLBarcode *barras = band->Add<TRLBarcode>();
    barras->Kind = TBarcodeKind::Code128C;
    barras->Left = 10;
    barras->Width = 300;
    barras->Height = 40;
    barras->ModuleWidth = 2;
    barras->Value = QStringLiteral("1234");
    const TReportDocument documento = report.Prepare();
    ASSERT_EQ(documento.PageCount(), 1);
    const TReportPage &pagina = documento.Page(0);
    // A single item means that no readable text is printed with the bars.
    ASSERT_EQ(pagina.size(), 1);
    const TReportItem &item = pagina.first();
    EXPECT_EQ(item.kind, TReportItem::Kind::Bars);
    EXPECT_EQ(item.text, TBarcode::Code128Modules(QStringLiteral("1234"), true));
    EXPECT_EQ(TBarcode::Code128Values(QStringLiteral("1234"), true).first(), 105); // start C
    EXPECT_NEAR(item.rect.height(), 40 * 25.4 / 96, 1e-9);
    // The item's width is that of one module, 2 pixels or 0.53 mm, not of the whole barcode; the
    // pattern of modules is in its text.
    EXPECT_NEAR(item.rect.width(), 2 * 25.4 / 96, 1e-9);
}
