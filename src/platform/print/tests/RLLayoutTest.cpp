/*
 * Builds reports from bands, labels, memos and panels, prepares them and checks the resulting
 * document item by item: which page a text lands on, where it lies and in what order things are
 * drawn. Band and control sizes are pixels at 96 dpi while margins and document items are
 * millimetres, so the expected values convert through PxMm. Data handlers fill a label and return
 * true for a row, or false to end the data. A few tests go further, to a rendered image, a PDF, or
 * the preview and printer hooks.
 */
#include "BandasTeste.h"
#include "platform/print/TFormPreview.h"
#include "platform/print/TRLReport.h"
#include "testsupport/PdfProbe.h"
#include "testsupport/QtPrinters.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// About 3.78 pixels per millimetre: a margin of 10 mm takes 37.8 pixels.
constexpr double PxMm = 96.0 / 25.4;

// The text items of a page, in drawing order.
QStringList Textos(const TReportDocument &doc, int page)
{
    QStringList textos;
    for (const TReportItem &item : doc.Page(page))
        if (item.kind == TReportItem::Kind::Text)
            textos << item.text;
    return textos;
}

// The first text item with that text: its page and item; page -1 when none.
struct Achado
{
    // A miss still carries a default item, so X() and Y() say nothing unless the text was found.
    int page = -1;
    TReportItem item;
    double X() const { return item.rect.x() * PxMm; }
    double Y() const { return item.rect.y() * PxMm; }
};

// Compares the whole text, case included, and stops at the first hit, so for a repeated band it
// reports the earliest page.
Achado Acha(const TReportDocument &doc, const QString &texto)
{
    for (int p = 0; p < doc.PageCount(); ++p)
        for (const TReportItem &item : doc.Page(p))
            if (item.kind == TReportItem::Kind::Text && item.text == texto)
                return {p, item};
    return {};
}

// Gathers the footers of the document in page order. Comparing the whole list also catches a page
// with no footer or with two.
QStringList Folhas(const TReportDocument &doc)
{
    QStringList folhas;
    for (int p = 0; p < doc.PageCount(); ++p)
        for (const QString &t : Textos(doc, p))
            if (t.startsWith(QStringLiteral("fl. ")))
                folhas << t;
    return folhas;
}

} // namespace

// On page 1 the bands above the items take 30 + 40 + 20 + 25 + 20 = 135 pixels. Between the
// margins and above the footer there are 1017.4, so 44 items of 20 fit. Later pages repeat 30 + 20
// + 20 = 70 and hold 47. That gives 44 + 47 + 9 = 100 items on three pages, with room for the
// summary on the last.
TEST(TRLReportLayout, SubDetailOverThreePagesWithEveryBandKind)
{
    TRLReport report;
    report.MarginTop = 10;
    report.MarginBottom = 10;
    Banda(report, TRLBandType::Header, 30, QStringLiteral("CABECALHO"));
    Banda(report, TRLBandType::Title, 40, QStringLiteral("TITULO"));
    Banda(report, TRLBandType::ColumnHeader, 20, QStringLiteral("COLUNAS"));
    Banda(report, TRLBandType::Detail, 25, QStringLiteral("NOTA"));
    TRLSubDetail *itens = report.AddSubDetail();
    TRLBand *cabecalhoItens = itens->AddBand(TRLBandType::ColumnHeader);
    cabecalhoItens->Height = 20;
    Rotulo(cabecalhoItens, QStringLiteral("ITENS"));
    TRLBand *item = itens->AddBand(TRLBandType::Detail);
    item->Height = 20;
    TRLLabel *textoItem = Rotulo(item, QString());
    QList<int> numeros;
    // Asked before each item with the number of the record about to print, starting at 1. Number
    // 101 ends the data before it is noted, so numeros holds 100 entries. The caption has to be
    // set here, because the band prints right after.
    itens->OnNeedData = [&](TRLSubDetail &sub) {
        if (sub.RecordNumber() > 100)
            return false;
        numeros << sub.RecordNumber();
        textoItem->Caption = QStringLiteral("Item%1").arg(sub.RecordNumber());
        return true;
    };
    Banda(report, TRLBandType::Summary, 20, QStringLiteral("RESUMO"));
    Rodape(report);

    const TReportDocument doc = report.Prepare();
    ASSERT_EQ(doc.PageCount(), 3);
    // The picture is written only when an artefact folder is set; the checks below do not depend
    // on it.
    if (!PdfProbe::ArtefactFolder().isEmpty()) {
        TFormPreview preview(doc);
        preview.resize(900, 1000);
        preview.FitPage();
        preview.grab().save(PdfProbe::ArtefactFolder() +
                            QStringLiteral("/bandas-subdetalhe-visualizacao.png"));
    }
    EXPECT_EQ(Folhas(doc), (QStringList{"fl. 1/3", "fl. 2/3", "fl. 3/3"}));
    EXPECT_EQ(numeros.size(), 100);
    EXPECT_EQ(numeros.first(), 1);
    EXPECT_EQ(numeros.last(), 100);
    QStringList todos;
    for (int p = 0; p < 3; ++p) {
        SCOPED_TRACE(p);
        const QStringList textos = Textos(doc, p);
        EXPECT_EQ(textos.first(), QStringLiteral("CABECALHO"));
        // The band must be on page 1 and must be absent from the others; one comparison covers
        // both.
        EXPECT_EQ(textos.contains(QStringLiteral("TITULO")), p == 0);
        EXPECT_TRUE(textos.contains(QStringLiteral("COLUNAS")));
        EXPECT_TRUE(textos.contains(QStringLiteral("ITENS"))); // repeated while the items last
        EXPECT_EQ(textos.contains(QStringLiteral("NOTA")), p == 0);
        EXPECT_EQ(textos.contains(QStringLiteral("RESUMO")), p == 2);
        // The comparison is case-sensitive, so the heading "ITENS" is not taken for an item.
        for (const QString &t : textos)
            if (t.startsWith(QStringLiteral("Item")))
                todos << t;
    }
    QStringList esperados;
    for (int i = 1; i <= 100; ++i)
        esperados << QStringLiteral("Item%1").arg(i);
    // Comparing the full lists shows that no item was lost, doubled or reordered at a page break.
    EXPECT_EQ(todos, esperados);
    // Nothing flows into the footer: the last item of a page ends above it.
    const double limite = 1123 - 10 * PxMm - 30;
    for (int p = 0; p < 3; ++p)
        for (const TReportItem &i : doc.Page(p))
            if (i.kind == TReportItem::Kind::Text && i.text.startsWith(QStringLiteral("Item"))) {
                // The label sits at the top of its band, so adding the band height of 20 gives the
                // band's lower edge. The 0.01 absorbs rounding between millimetres and pixels.
                EXPECT_LE(i.rect.y() * PxMm + 20, limite + 0.01) << i.text.toStdString();
            }
}

// Two bands of 900 pixels do not fit on one page, so the rows make 2 + 1 = 3 pages.
// ResetPageNumber stays unset here, and the footers count through both reports.
TEST(TRLReportLayout, ChainedReportsNumberTogetherUnlessTheyReset)
{
    TRLReport relatorios[2];
    int linhas[2] = {2, 1};
    for (int i = 0; i < 2; ++i) {
        Banda(relatorios[i], TRLBandType::Detail, 900, QStringLiteral("R%1").arg(i));
        // Tests before decreasing: with 2 rows it returns true, true, then false. The index is
        // captured by value because the loop variable is gone when the handler runs.
        relatorios[i].OnNeedData = [&linhas, i](TRLReport &) { return linhas[i]-- > 0; };
        Rodape(relatorios[i]);
    }
    // The link is a plain pointer to the next element; preparing the first report follows it and
    // yields a single document.
    relatorios[0].NextReport = &relatorios[1];
    EXPECT_EQ(Folhas(relatorios[0].Prepare()), (QStringList{"fl. 1/3", "fl. 2/3", "fl. 3/3"}));
}

TEST(TRLReportLayout, BeforePrintArrangesAReportBeforeItsFirstPageOrLeavesItOut)
{
    TRLReport relatorios[2];
    // Plain pointers to labels that belong to the bands, valid as long as the reports are.
    TRLLabel *rotulos[2];
    for (int i = 0; i < 2; ++i) {
        TRLBand *b = relatorios[i].AddBand(TRLBandType::Header);
        rotulos[i] = b->Add<TRLLabel>();
        rotulos[i]->Width = 300;
        Rodape(relatorios[i]);
    }
    relatorios[0].NextReport = &relatorios[1];
    int chamadas = 0;
    // Runs before the first page: the header already prints what it set, and the title too.
    relatorios[0].BeforePrint = [&](TRLReport &r, bool &) {
        // Counted to show that one Prepare calls the handler once, although the document also
        // needs its page totals.
        ++chamadas;
        rotulos[0]->Caption = QStringLiteral("PREPARADO");
        r.Title = QStringLiteral("TITULO");
        r.MarginTop = 20;
    };
    // Clearing the flag leaves the whole second report out, its footer included, which is why one
    // page remains. The first handler does not touch its flag and so prints.
    relatorios[1].BeforePrint = [](TRLReport &, bool &imprimir) { imprimir = false; };
    const TReportDocument doc = relatorios[0].Prepare();
    EXPECT_EQ(chamadas, 1);
    ASSERT_EQ(doc.PageCount(), 1);
    EXPECT_EQ(doc.Title(), QStringLiteral("TITULO"));
    EXPECT_TRUE(Textos(doc, 0).contains(QStringLiteral("PREPARADO")));
    for (const TReportItem &item : doc.Page(0))
        if (item.kind == TReportItem::Kind::Text && item.text == QLatin1String("PREPARADO")) {
            // The header lies at the 20 mm set in the handler, so the margin was read after the
            // handler had run.
            EXPECT_NEAR(item.rect.y(), 20, 0.5);
        }
}

// Five sizing rules in one flow, so each position depends on the bands before it. The expected
// values are built up from measured memo heights, since the line height depends on the font.
TEST(TRLReportLayout, BandsSizeExpandAlignToBottomAndBreakBefore)
{
    TRLReport report;
    report.MarginTop = 10;
    report.MarginBottom = 10;
    const double topo = 10 * PxMm;

    // Grows to its memo of five lines; the label held below the memo moves with it.
    TRLBand *expande = report.AddBand(TRLBandType::Detail);
    expande->Height = 30;
    expande->AutoExpand = true;
    TRLMemo *memo = expande->Add<TRLMemo>();
    memo->Left = 10;
    memo->Width = 400;
    memo->Height = 15;
    memo->Lines = QStringList{"um", "dois", "tres", "quatro", "cinco"};
    // Designed at 20, just under the memo's 15 pixels. When the memo grows to altura, the label
    // moves down by altura - 15 and keeps its gap.
    TRLLabel *abaixo = Rotulo(expande, QStringLiteral("ABAIXO"), 10, 20);
    abaixo->Holder = memo;
    // Shrinks to its label.
    TRLBand *ajusta = Banda(report, TRLBandType::Detail, 200, QStringLiteral("AJUSTA"));
    ajusta->AutoSize = true;
    // A fixed band after them.
    Banda(report, TRLBandType::Detail, 20, QStringLiteral("FIXA"));
    // At the bottom of page 1, above the footer; the next band goes to page 2.
    Banda(report, TRLBandType::Detail, 40, QStringLiteral("FUNDO"))->AlignToBottom = true;
    Banda(report, TRLBandType::Detail, 20, QStringLiteral("DEPOIS"));
    // Starts page 3 although page 2 has room.
    Banda(report, TRLBandType::Detail, 20, QStringLiteral("QUEBRA"))->PageBreaking =
        TRLPageBreaking::BeforePrint;
    Rodape(report);

    const TReportDocument doc = report.Prepare();
    ASSERT_EQ(doc.PageCount(), 3);
    const double altura = memo->MeasureHeight(400);
    // Heights are whole pixels, rounded up so that no line is cut. The small subtraction keeps
    // floating-point noise from adding a pixel: 75.0000000001 still gives 75, not 76.
    EXPECT_EQ(altura, std::ceil(5 * memo->LineHeight() - 1e-6));
    EXPECT_NEAR(Acha(doc, QStringLiteral("cinco")).Y(), topo + 4 * memo->LineHeight(), 0.01);
    EXPECT_NEAR(Acha(doc, QStringLiteral("ABAIXO")).Y(), topo + 20 + altura - 15, 0.01);
    // The band ends at the lower of two edges: the memo's, or that of the moved label, 15 high.
    // The label's works out as altura + 20, so it decides.
    const double ajustaEm = topo + qMax(altura, 20.0 + altura - 15 + 15);
    EXPECT_NEAR(Acha(doc, QStringLiteral("AJUSTA")).Y(), ajustaEm, 0.01);
    // Only the label's 15 pixels are left of the 200 the band was designed with.
    EXPECT_NEAR(Acha(doc, QStringLiteral("FIXA")).Y(), ajustaEm + 15, 0.01);
    const Achado fundo = Acha(doc, QStringLiteral("FUNDO"));
    EXPECT_EQ(fundo.page, 0);
    // Page height less the bottom margin, the footer's 30 and the band's own 40: about 1015.2.
    EXPECT_NEAR(fundo.Y(), 1123 - 10 * PxMm - 30 - 40, 0.01);
    const Achado depois = Acha(doc, QStringLiteral("DEPOIS"));
    EXPECT_EQ(depois.page, 1);
    EXPECT_NEAR(depois.Y(), topo, 0.01);
    EXPECT_EQ(Acha(doc, QStringLiteral("QUEBRA")).page, 2);
    // The footer at the bottom of every page, whatever the bands above it took.
    for (const QString &folha : QStringList{"fl. 1/3", "fl. 2/3", "fl. 3/3"})
        EXPECT_NEAR(Acha(doc, folha).Y(), 1123 - 10 * PxMm - 30, 0.01) << folha.toStdString();
}

// A band taller than the page is cut between memo lines. The wrapped lines serve as the reference,
// so the test does not depend on where the font breaks the text.
TEST(TRLReportLayout, MemoSplitsAtThePageBreakByWholeLines)
{
    TRLReport report;
    report.MarginTop = 10;
    report.MarginBottom = 10;
    Banda(report, TRLBandType::Header, 50, QStringLiteral("CABECALHO"));
    TRLBand *dados = report.AddBand(TRLBandType::Detail);
    dados->Height = 40;
    dados->AutoExpand = true;
    Rotulo(dados, QStringLiteral("INFORMACOES"));
    TRLMemo *memo = dados->Add<TRLMemo>();
    memo->Top = 20;
    memo->Left = 10;
    memo->Width = 250;
    QString texto;
    // One long string in a single entry, so the line breaks come from wrapping at the memo's
    // width.
    for (int i = 1; i <= 100; ++i)
        texto += QStringLiteral("Paragrafo %1 com texto bastante longo para quebrar. ").arg(i);
    memo->Lines = QStringList{texto};
    Rodape(report);

    // Uses the memo's own width of 250; another width would wrap differently and match nothing
    // printed.
    const QStringList linhas = memo->WrappedLines(250);
    // Makes sure that the memo is long enough to reach a second page.
    ASSERT_GT(linhas.size(), 80);
    for (const QString &linha : linhas)
        EXPECT_FALSE(linha.isEmpty());
    const TReportDocument doc = report.Prepare();
    ASSERT_GE(doc.PageCount(), 2);
    // Every line once, in order, none cut: each page's lines lie above its footer, and the
    // continuation starts right under the next page's header.
    const double lh = memo->LineHeight();
    const double limite = 1123 - 10 * PxMm - 30;
    QStringList impressas;
    for (int p = 0; p < doc.PageCount(); ++p) {
        bool primeira = true;
        for (const TReportItem &item : doc.Page(p)) {
            // Skips the header, the footer and the label, whose texts are not among the wrapped
            // lines.
            if (item.kind != TReportItem::Kind::Text || !linhas.contains(item.text))
                continue;
            EXPECT_LE(item.rect.y() * PxMm + lh, limite + 0.01);
            if (p > 0 && primeira) {
                // The first line of a continuation starts at 37.8 + 50 = 87.8 pixels; the memo's
                // Top of 20 applies only where the band begins.
                EXPECT_NEAR(item.rect.y() * PxMm, 10 * PxMm + 50, 0.01);
            }
            primeira = false;
            impressas << item.text;
        }
    }
    EXPECT_EQ(impressas, linhas);
    EXPECT_EQ(Acha(doc, QStringLiteral("INFORMACOES")).page, 0);
    EXPECT_EQ(Textos(doc, 1).count(QStringLiteral("INFORMACOES")), 0);
    // What is measured is what is drawn: the whole memo as tall as its lines.
    EXPECT_EQ(memo->MeasureHeight(250), std::ceil(linhas.size() * lh - 1e-6));
}

// Checked on the words of the finished PDF, because the turn shows in the shape and order of their
// boxes. Y grows downwards there, so the word read first has the larger values.
TEST(TRLReportLayout, RotatedLabelReadsFromBottomToTop)
{
    QTemporaryDir pasta;
    TRLReport report;
    TRLBand *band = report.AddBand(TRLBandType::Header);
    band->Height = 400;
    TRLAngleLabel *rotulo = band->Add<TRLAngleLabel>();
    rotulo->Left = 100;
    rotulo->Top = 20;
    rotulo->Width = 30;
    rotulo->Height = 350;
    rotulo->Caption = QStringLiteral("PRIMEIRA SEGUNDA");
    rotulo->Font = QFont(QStringLiteral("Arial"));
    rotulo->Font.setPointSizeF(12);
    const QString pdf = pasta.filePath(QStringLiteral("rotulo.pdf"));
    TRLPDFFilter().Save(report.Prepare(), pdf);
    const QList<PdfProbe::Word> palavras = PdfProbe::Words(pdf, 1);
    ASSERT_EQ(palavras.size(), 2);
    const PdfProbe::Word &a = palavras.at(0);
    const PdfProbe::Word &b = palavras.at(1);
    EXPECT_EQ(a.Text, QStringLiteral("PRIMEIRA"));
    EXPECT_EQ(b.Text, QStringLiteral("SEGUNDA"));
    // Upright strips in the box, the first word below the second, starting at the box's bottom.
    const double pt = 72.0 / 96;
    // Level text of eight letters is wider than tall; a box more than three times as tall as wide
    // has to be turned.
    EXPECT_GT(a.YMax - a.YMin, 3 * (a.XMax - a.XMin));
    EXPECT_GT(a.YMin, b.YMax - 1);
    // PDF positions are points, 0.75 to a pixel: the lower edge lies at 370 * 0.75 = 277.5 and the
    // sides at 75 and 97.5.
    EXPECT_NEAR(a.YMax, (20 + 350) * pt, 2);
    EXPECT_GE(a.XMin, 100 * pt - 1);
    EXPECT_LE(a.XMax, 130 * pt + 1);
}

// A left panel pushes the bands aside by its width for as long as it is visible. Bands of 400
// pixels go two to a page, so the four rows fill two pages.
TEST(TRLReportLayout, LeftPanelOnlyOnTheFirstPage)
{
    TRLReport report;
    report.MarginLeft = 5;
    TRLPanel *canhoto = report.AddPanel(TRLPanelAlign::Left);
    canhoto->Width = 57;
    TRLDraw *moldura = canhoto->Add<TRLDraw>();
    moldura->Width = 57;
    moldura->Height = 1000;
    TRLAngleLabel *texto = canhoto->Add<TRLAngleLabel>();
    texto->Left = 5;
    texto->Top = 10;
    texto->Width = 20;
    texto->Height = 300;
    texto->Caption = QStringLiteral("CANHOTO");
    int linha = 0;
    TRLBand *detalhe = Banda(report, TRLBandType::Detail, 400, QString());
    // Relies on Banda putting its label first among the band's controls.
    TRLLabel *rotulo = static_cast<TRLLabel *>(detalhe->Controls.front().get());
    report.OnNeedData = [&](TRLReport &) {
        rotulo->Caption = QStringLiteral("Linha%1").arg(++linha);
        // The fifth call still changes the caption, but returning false keeps that row from
        // printing.
        return linha <= 4;
    };
    // Once the first page is full the stub goes away.
    detalhe->BeforePrint = [&](TRLBand &, bool &) {
        // Runs before the second row prints. The panel is already part of page 1 by then, so
        // hiding it takes effect from page 2, where rows start 57 pixels further left: 28.9
        // instead of 85.9.
        if (report.PageNumber() == 1 && linha == 2)
            canhoto->Visible = false;
    };
    const TReportDocument doc = report.Prepare();
    ASSERT_EQ(doc.PageCount(), 2);
    if (!PdfProbe::ArtefactFolder().isEmpty())
        doc.PageImage(0, 96).save(PdfProbe::ArtefactFolder() +
                                  QStringLiteral("/bandas-canhoto-pagina1.png"));
    EXPECT_TRUE(Textos(doc, 0).contains(QStringLiteral("CANHOTO")));
    EXPECT_FALSE(Textos(doc, 1).contains(QStringLiteral("CANHOTO")));
    EXPECT_NEAR(Acha(doc, QStringLiteral("Linha1")).X(), 5 * PxMm + 57 + 10, 0.01);
    EXPECT_NEAR(Acha(doc, QStringLiteral("Linha3")).X(), 5 * PxMm + 10, 0.01);
}

// Controls are drawn in list order, so BringToFront moves the label to the end of the list. Each
// page then holds four items: watermark, box, label fill and text. A band of 600 pixels allows one
// row per page, and the watermark has to appear on both.
TEST(TRLReportLayout, LabelSizeColourFillOrderAndWatermark)
{
    TRLReport report;
    report.MarginLeft = 10;
    report.MarginTop = 10;
    QImage marca(40, 40, QImage::Format_RGB32);
    marca.fill(Qt::gray);
    report.Watermark.Picture = marca;
    report.Watermark.Left = 100;
    report.Watermark.Top = 200;
    report.Watermark.Width = 300;
    report.Watermark.Height = 300;
    report.Watermark.Stretch = true;
    TRLBand *band = Banda(report, TRLBandType::Detail, 600, QStringLiteral("Destaque"));
    // Taken while the label is still the first control; after BringToFront the first one is the
    // box.
    TRLLabel *rotulo = static_cast<TRLLabel *>(band->Controls.front().get());
    rotulo->AutoSize = true;
    // With AutoSize the box shrinks to its text. Right alignment keeps the right edge at 10 + 300
    // = 310 and moves the left one.
    rotulo->Alignment = TRLAlignment::Right;
    rotulo->FontColor = Qt::red;
    rotulo->Transparent = false;
    rotulo->Color = Qt::yellow;
    // A filled box over the label, then the label brought in front of it.
    TRLDraw *caixa = band->Add<TRLDraw>();
    caixa->Left = 0;
    caixa->Width = 400;
    caixa->Height = 30;
    caixa->Transparent = false;
    caixa->Color = Qt::cyan;
    rotulo->BringToFront();
    EXPECT_EQ(band->Controls.back().get(), rotulo);
    int linhas = 0;
    report.OnNeedData = [&linhas](TRLReport &) { return ++linhas <= 2; };

    const TReportDocument doc = report.Prepare();
    ASSERT_EQ(doc.PageCount(), 2);
    for (int p = 0; p < 2; ++p) {
        SCOPED_TRACE(p);
        const TReportPage &itens = doc.Page(p);
        ASSERT_EQ(itens.size(), 4);
        EXPECT_EQ(itens.at(0).kind, TReportItem::Kind::Image); // the watermark under all
        EXPECT_NEAR(itens.at(0).rect.x() * PxMm, 10 * PxMm + 100, 0.01);
        EXPECT_NEAR(itens.at(0).rect.y() * PxMm, 10 * PxMm + 200, 0.01);
        EXPECT_EQ(itens.at(1).brush, QColor(Qt::cyan));
        // The label's fill, then its text in its colour, right-aligned at its design edge.
        EXPECT_EQ(itens.at(2).kind, TReportItem::Kind::Rect);
        EXPECT_EQ(itens.at(2).brush, QColor(Qt::yellow));
        EXPECT_EQ(itens.at(3).text, QStringLiteral("Destaque"));
        EXPECT_EQ(itens.at(3).color, QColor(Qt::red));
        // For right-aligned text the item's x is the right edge, not the start of the text.
        EXPECT_NEAR(itens.at(3).rect.x() * PxMm, 10 * PxMm + 310, 0.01);
        const double largura = itens.at(2).rect.width() * PxMm;
        EXPECT_LT(largura, 100);
        EXPECT_NEAR(itens.at(2).rect.right() * PxMm, 10 * PxMm + 310, 0.01);
    }
    const QImage pagina = doc.PageImage(0, 96);
    // A point two pixels inside the label's right edge and one below its top, where the box lies
    // too. Yellow has full red and cyan has none, so the colour tells which of them is in front.
    const QRgb fundo = pagina.pixel(qRound(10 * PxMm + 308), qRound(10 * PxMm + 1));
    EXPECT_TRUE(qRed(fundo) > 200 && qGreen(fundo) > 200 && qBlue(fundo) < 80);
}

// A paper height of 0 means a roll, whose page grows with its content instead of breaking.
TEST(TRLReportLayout, ScaleByAndEndlessCustomPaper)
{
    TRLReport report;
    report.SetCustomPaper(80, 0);
    report.MarginTop = 5;
    report.MarginBottom = 5;
    TRLBand *band = Banda(report, TRLBandType::Detail, 20, QStringLiteral("x"));
    TRLLabel *rotulo = static_cast<TRLLabel *>(band->Controls.front().get());
    rotulo->Font = QFont(QStringLiteral("Arial"));
    rotulo->Font.setPointSizeF(8);
    // A factor of 1.25: the height goes from 20 to 25, the left edge from 10 to 12.5, rounded to
    // 13, the width from 300 to 375 and the font from 8 to 10 points.
    report.ScaleBy(120, 96);
    EXPECT_EQ(band->Height, 25);
    EXPECT_EQ(rotulo->Left, 13);
    EXPECT_EQ(rotulo->Width, 375);
    EXPECT_DOUBLE_EQ(rotulo->Font.pointSizeF(), 10);
    EXPECT_DOUBLE_EQ(report.DefaultFont.pointSizeF(), 10);

    int linhas = 0;
    report.OnNeedData = [&linhas](TRLReport &) { return ++linhas <= 60; };
    const TReportDocument doc = report.Prepare();
    ASSERT_EQ(doc.PageCount(), 1); // a roll: one page as long as what is printed
    EXPECT_NEAR(doc.PaperSize().width(), 80, 0.2);
    // Sixty bands of 25 pixels make 396.9 mm; with the two margins, which ScaleBy leaves at 5 mm,
    // the roll is 406.9 mm long.
    EXPECT_NEAR(doc.PaperSize().height(), 5 + 60 * 25 / PxMm + 5, 0.01);
}

TEST(TRLReportLayout, PreviewShowsThePreparedPagesAndPrintGoesThroughItsHooks)
{
    TRLReport report;
    report.Title = QStringLiteral("Relatorio visualizado");
    int linhas = 0;
    Banda(report, TRLBandType::Detail, 500, QStringLiteral("Detalhe"));
    // Three rows of 500 pixels go two to a page. The counter ends at 4, so it must return to 0
    // before each later run; otherwise Print would prepare a report without rows.
    report.OnNeedData = [&linhas](TRLReport &) { return ++linhas <= 3; };
    Rodape(report);
    QList<int> progresso;
    report.ShowProgress = true;
    report.OnProgress = [&progresso](int pagina) { progresso << pagina; };

    int paginas = 0;
    QTemporaryDir pasta;
    TRLPDFFilter filtro;
    filtro.Title = QStringLiteral("DANFE - Nota fiscal nº 000.000.123");
    filtro.KeyWords = QStringLiteral("Número:000.000.123");
    // The report keeps a plain pointer, so the filter has to outlive the preview that saves
    // through it.
    report.SaveFilter = &filtro;
    const QString salvo = pasta.filePath(QStringLiteral("salvo.pdf"));
    report.PreviewOptions.Caption = QStringLiteral("DANFe");
    report.PreviewOptions.StayOnTop = true;
    filtro.ShowProgress = true;
    // Receives the finished preview form in place of the user, so all clicks and checks on it
    // happen inside this call.
    report.ShowPreview = [&](TFormPreview &preview) {
        paginas = preview.Document().PageCount();
        EXPECT_EQ(preview.windowTitle(), QStringLiteral("DANFe"));
        EXPECT_TRUE(preview.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        preview.AskPdfFileName = [&salvo](const QString &) { return salvo; };
        preview.tbSalvarPDFClick();
        preview.resize(900, 700);
        preview.FitPage();
        const QImage primeira = preview.Document().PageImage(0, 96);
        EXPECT_EQ(primeira.size(), QSize(794, 1123));
        const QString artefatos = PdfProbe::ArtefactFolder();
        if (!artefatos.isEmpty()) {
            primeira.save(artefatos + QStringLiteral("/bandas-pagina1.png"));
            preview.grab().save(artefatos + QStringLiteral("/bandas-visualizacao.png"));
        }
    };
    report.Preview();
    // paginas starts at 0, so this also fails when the hook was never called.
    EXPECT_EQ(paginas, 2);
    // Saved from the preview through the report's filter: its title and key words.
    EXPECT_EQ(PdfProbe::PageCount(salvo), 2);
    const QString info = PdfProbe::Info(salvo);
    EXPECT_TRUE(info.contains(QStringLiteral("DANFE - Nota fiscal nº 000.000.123")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral("Número:000.000.123"))) << info.toStdString();
    // One call per prepared page. Saving adds no entries, although the filter has its own
    // ShowProgress set.
    EXPECT_EQ(progresso, (QList<int>{1, 2}));

    // The printer dialog cancelled: nothing printed.
    linhas = 0;
    report.PrintDialog = true;
    int impressos = 0;
    report.AskPrinter = [](QPrinter &) { return false; };
    // Takes the place of the real print job and counts how often one would be sent.
    report.PrintDocument = [&](const TReportDocument &, QPrinter &) { ++impressos; };
    EXPECT_FALSE(report.Print());
    EXPECT_EQ(impressos, 0);

    // Straight to the printer: copies, single-sided, the job named after the title.
    linhas = 0;
    report.PrintDialog = false;
    report.Copies = 2;
    report.PrintDocument = [&](const TReportDocument &doc, QPrinter &printer) {
        ++impressos;
        EXPECT_EQ(doc.PageCount(), 2);
        EXPECT_EQ(printer.copyCount(), 2);
        EXPECT_EQ(printer.duplex(), QPrinter::DuplexNone);
        EXPECT_EQ(printer.docName(), QStringLiteral("Relatorio visualizado"));
    };
    EXPECT_TRUE(report.Print());
    EXPECT_EQ(impressos, 1);
}

// An exact match wins over one that ignores case: "balcao" picks the second entry although
// "Balcao" comes first. "BALCAO" has no exact match and takes the first that fits, and an unknown
// name falls back to the default printer.
TEST(TRLReportLayout, PrinterChosenByName)
{
    const QStringList impressoras{"Balcao", "balcao", "Deposito"};
    struct Caso
    {
        QString pedida, esperada;
    };
    for (const Caso &c :
         {Caso{"balcao", "balcao"}, Caso{"DEPOSITO", "Deposito"}, Caso{"BALCAO", "Balcao"},
          Caso{"Escritorio", "Padrao"}, Caso{"", "Padrao"}})
        EXPECT_EQ(TRLReport::ChoosePrinter(c.pedida, impressoras, QStringLiteral("Padrao")),
                  c.esperada)
            << c.pedida.toStdString();
}
