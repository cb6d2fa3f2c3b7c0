/*
 * Runs small TRvSystem reports through Execute and checks where the output ends up: a preview, a
 * PDF file or a printer. The tests share one report, built by Relatorio, whose drawing callback
 * counts its calls, so a refused run can be told from one that drew. Callbacks assigned to the
 * report take the place of dialogs, preview and printing and record what reaches them. Positions
 * on the page are checked by reading the words back from the PDF.
 */
#include "platform/print/TRvSystem.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/PdfProbe.h"

#include <QPrinter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A report drawing one word in a box placed in the system's units.
TRvSystem Relatorio(int &chamadas)
{
    TRvSystem rv;
    rv.Title = QStringLiteral("Teste RV");
    // The counter is captured by reference, so the caller's variable must outlive the returned
    // report.
    rv.OnPrint = [&chamadas](TReportCanvas &canvas) {
        ++chamadas;
        canvas.SetFont(QStringLiteral("Arial"), 12);
        canvas.PrintText(1.0, 1.5, QStringLiteral("Polegada"));
        // With right alignment the x given is where the word ends, so "Direita" finishes 5 inches
        // from the left.
        canvas.PrintText(5.0, 1.5, QStringLiteral("Direita"), TTextAlign::Right);
    };
    return rv;
}

} // namespace

TEST(TRvSystem, OutputOptionsAnsweredByTheHook)
{
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("rv.pdf"));
    struct Caso
    {
        bool aceita;
        TRvDestination destino;
        int chamadas;
        int previas;
    };
    // Accepting a preview draws once and shows it once, accepting a file draws once without a
    // preview, and refusing does neither.
    for (const Caso &caso :
         {Caso{true, TRvDestination::Preview, 1, 1}, Caso{true, TRvDestination::File, 1, 0},
          Caso{false, TRvDestination::File, 0, 0}}) {
        int chamadas = 0;
        int previas = 0;
        TRvSystem rv = Relatorio(chamadas);
        // Differs from every destination the cases answer with, so the checks can tell the default
        // offered to the hook from the choice it makes.
        rv.DefaultDestination = TRvDestination::Printer;
        QList<TRvDestination> oferecidos;
        rv.AskOutputOptions = [&](TRvOutputOptions &opcoes) {
            oferecidos << opcoes.Destination;
            opcoes.Destination = caso.destino;
            opcoes.FileName = pdf;
            return caso.aceita;
        };
        rv.ShowPreview = [&](const TReportDocument &documento) {
            ++previas;
            EXPECT_EQ(documento.PageCount(), 1);
        };
        // The cases share one path; the PDF written by the File case would otherwise still be
        // there when the refused case expects none.
        QFile::remove(pdf);
        EXPECT_EQ(rv.Execute(), caso.aceita);
        EXPECT_EQ(oferecidos, QList<TRvDestination>{TRvDestination::Printer});
        EXPECT_EQ(chamadas, caso.chamadas);
        EXPECT_EQ(previas, caso.previas);
        // The refused case also names File as its destination, so both conditions are needed.
        EXPECT_EQ(QFile::exists(pdf), caso.aceita && caso.destino == TRvDestination::File);
    }

    // Without set-up the default destination holds and no dialog is asked.
    int chamadas = 0;
    TRvSystem rv = Relatorio(chamadas);
    rv.AllowSetup = false;
    rv.AskOutputOptions = [](TRvOutputOptions &) -> bool {
        ADD_FAILURE() << "dialog asked";
        return false;
    };
    int previas = 0;
    rv.ShowPreview = [&](const TReportDocument &) { ++previas; };
    EXPECT_TRUE(rv.Execute());
    // DefaultDestination was not set on this report, so one preview also shows that Preview is its
    // initial value.
    EXPECT_EQ(previas, 1);
}

TEST(TRvSystem, InchesLandInTheirBoxes)
{
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath(QStringLiteral("polegadas.pdf"));
    int chamadas = 0;
    TRvSystem rv = Relatorio(chamadas);
    rv.AllowSetup = false;
    rv.DefaultDestination = TRvDestination::File;
    rv.OutputFileName = pdf;
    // Stops the test here on failure, since the rest reads the PDF this run writes.
    ASSERT_TRUE(rv.Execute());
    EXPECT_EQ(rv.Document().PageSize().id(), QPageSize::A4);
    const QList<PdfProbe::Word> palavras = PdfProbe::Words(pdf, 1);
    // Tolerance of half a millimetre in PDF points, about 1.4 at 72 points to the inch.
    const double meioMm = 0.5 * PdfProbe::PointsPerMm;
    bool esquerda = false, direita = false;
    for (const PdfProbe::Word &p : palavras) {
        if (p.Text == u"Polegada") {
            esquerda = true;
            EXPECT_NEAR(p.XMin, 72.0, meioMm);
            EXPECT_NEAR(p.YMin, 1.5 * 72.0, 2 * meioMm); // the line's top, glyphs a little lower
        } else if (p.Text == u"Direita") {
            direita = true;
            EXPECT_NEAR(p.XMax, 5 * 72.0, meioMm);
        }
    }
    // Without these flags a PDF missing either word would pass, because its position check would
    // never run.
    EXPECT_TRUE(esquerda && direita);
}

TEST(TRvSystem, PrinterGetsPaperOrientationAndCopies)
{
    QTemporaryDir pasta;
    int chamadas = 0;
    TRvSystem rv = Relatorio(chamadas);
    rv.AllowSetup = false;
    rv.DefaultDestination = TRvDestination::Printer;
    rv.PrinterName = QStringLiteral("Laser");
    rv.Copies = 3;
    rv.Orientation = QPageLayout::Landscape;
    // Lower case on purpose: the printer lists "Letter", and the match has to succeed whatever the
    // case.
    rv.PaperName = QStringLiteral("letter");
    rv.PrinterPapers = [](const QString &impressora) {
        EXPECT_EQ(impressora, QStringLiteral("Laser"));
        return QStringList{QStringLiteral("A4"), QStringLiteral("Letter")};
    };
    QString criada;
    rv.CreatePrinter = [&](const QString &impressora) {
        criada = impressora;
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // Output goes to a PDF in the temporary folder, so no installed printer is involved.
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pasta.filePath(QStringLiteral("laser.pdf")));
        return printer;
    };
    int impressos = 0;
    // By the time this is called the printer must already carry the chosen paper, which is why it
    // is checked here.
    rv.PrintDocument = [&](const TReportDocument &documento, QPrinter &printer) {
        ++impressos;
        EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::Letter);
        EXPECT_EQ(documento.Orientation(), QPageLayout::Landscape);
    };
    ASSERT_TRUE(rv.Execute());
    EXPECT_EQ(criada, QStringLiteral("Laser"));
    EXPECT_EQ(impressos, 1);
    EXPECT_EQ(rv.DeviceCopies(), 3);
    EXPECT_EQ(rv.DeviceOrientation(), QPageLayout::Landscape);

    // A paper the printer does not have: refused, nothing drawn or printed.
    rv.PaperName = QStringLiteral("A3");
    QStringList erros;
    rv.ShowError = [&](const QString &mensagem) { erros << mensagem; };
    EXPECT_FALSE(rv.Execute());
    EXPECT_EQ(erros, QStringList{QStringLiteral(
                         "O papel \"A3\" não está disponível na impressora \"Laser\".")});
    // Both counters still hold the 1 from the successful run, which shows that the paper is
    // checked before any drawing.
    EXPECT_EQ(chamadas, 1);
    EXPECT_EQ(impressos, 1);

    // Without a handler the refusal is raised; an unknown standard paper is refused too.
    TRvSystem padrao = Relatorio(chamadas);
    // This report has no PrinterPapers list and no ShowError handler, so the name itself has to be
    // refused and the refusal arrives as an exception.
    padrao.AllowSetup = false;
    padrao.PaperName = QStringLiteral("Papel de Pão");
    EXPECT_THROW(padrao.Execute(), Exception);
    EXPECT_EQ(chamadas, 1);
}
