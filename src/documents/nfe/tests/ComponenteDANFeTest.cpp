/*
 * Exercises the DANFE component from layout choice to finished output, without a real printer or a
 * preview window. The fixture registers small test forms under the layout names the component
 * looks up, so its own calls create them, hand them the note and run them. What comes out is
 * caught in gImpressao for print jobs, in PDF files under a temporary folder, or in a preview
 * handler, and is then read back with PdfProbe. The registered forms and the printer hooks are
 * shared by the whole process, so they have to be replaced again when a test ends.
 */
#include "documents/core/nfe_model/EventoNFe.h"
#include "documents/core/nfe_model/FisNFeClasses.h"
#include "documents/core/nfe_model/InutNFe.h"
#include "documents/nfe/component/FisNFe.h"
#include "documents/nfe/danfe/FisNFeDANFeRL.h"
#include "platform/print/TFormPreview.h"
#include "platform/print/TReportDocument.h"
#include "platform/rtl/Exceptions.h"
#include "testsupport/PdfProbe.h"

#include <QBuffer>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The message of the error the call raises (a test failure when it raises none).
template <typename F> QString MensagemErroDANFe(F &&chamada)
{
    // Only errors derived from std::exception are turned into text; anything else passes through
    // to the test framework.
    try {
        chamada();
    } catch (const std::exception &e) {
        return MensagemExcecao(e);
    }
    ADD_FAILURE() << "nenhuma exceção";
    return QString();
}

// What the test printer received.
struct ImpressaoTeste
{
    int trabalhos = 0;
    int copias = 0;
    QPrinter::DuplexMode duplex = QPrinter::DuplexAuto;
    QString pdf;
};
// Global because the print handler of the test forms captures nothing; SetUp resets it so that
// counts do not carry over between tests.
ImpressaoTeste gImpressao;

// Header with the note number, one 400-pixel band per item (two per page) and the page
// information in the footer.
void MontarFormularioTeste(TFormularioRL &form, const QString &titulo)
{
    TRLReport &r = form.Relatorio;
    TRLBand *banda = r.AddBand(TRLBandType::Header);
    TRLLabel *cabecalho = banda->Add<TRLLabel>();
    cabecalho->Width = 600;
    cabecalho->Height = 20;
    TRLBand *detalhe = r.AddBand(TRLBandType::Detail);
    // This height sets the page counts the tests expect: one item fills one page, and three items
    // take two.
    detalhe->Height = 400;
    TRLLabel *item = detalhe->Add<TRLLabel>();
    item->Width = 300;
    item->Height = 20;
    TRLBand *rodape = r.AddBand(TRLBandType::Footer);
    rodape->Height = 30;
    TRLSystemInfo *folha = rodape->Add<TRLSystemInfo>();
    folha->Info = TRLInfoType::PageAndLast;
    folha->Text = QStringLiteral("fl. ");
    folha->Width = 100;
    folha->Height = 20;
    // Shared so that the counter outlives this function inside the data handler. It is never set
    // back to 0, so a form delivers its items once and each print needs a new form.
    auto registro = std::make_shared<int>(0);
    // The note is read when the band prints, not here, because the form has no note yet while it
    // is being built. The header text is how the tests tell which note, if any, a page belongs to.
    banda->BeforePrint = [&form, cabecalho, titulo](TRLBand &, bool &) {
        const TNFe *n = form.NotaImpressa;
        cabecalho->Caption = titulo + (n ? QStringLiteral(" NF ") + QString::number(n->ide.nNF)
                                         : QStringLiteral(" SEM NOTA"));
    };
    // Called once per detail band: it fills the caption and answers true, or false when the items
    // are used up. For three items it gives ITEM 1 to ITEM 3 and ends on the fourth call. Without
    // a note it still delivers one record, so the form has a page to show.
    r.OnNeedData = [&form, registro, item](TRLReport &) {
        const TNFe *n = form.NotaImpressa;
        const int itens = n ? n->det.Count() : 1;
        if (*registro >= itens)
            return false;
        item->Caption = QStringLiteral("ITEM ") + QString::number(++*registro);
        return true;
    };
    // Takes the place of sending the pages to the device: it counts the job, notes the printer
    // settings and saves the pages as a PDF. A later job in the same test writes to the same path.
    r.PrintDocument = [](const TReportDocument &documento, QPrinter &printer) {
        ++gImpressao.trabalhos;
        gImpressao.copias = printer.copyCount();
        gImpressao.duplex = printer.duplex();
        documento.SaveToPdf(gImpressao.pdf);
    };
}

// Each call of the returned factory makes a new form with its own item counter. The title is
// captured by copy, so the factory stays usable after this function returns.
template <class TForm> TFisNFeDANFeRL::TFabricaFormulario Fabrica(const QString &titulo)
{
    return [titulo]() -> std::unique_ptr<TFormularioRL> {
        auto form = std::make_unique<TForm>();
        MontarFormularioTeste(*form, titulo);
        return form;
    };
}

// Gives each test an empty component, a DANFE component attached to it and a temporary folder.
// With status and preview off, the print calls go straight to the test printer unless a test turns
// the preview on.
class ComponenteDANFe : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qputenv("ORVALEK_HOME", pasta.path().toUtf8());
        gImpressao = ImpressaoTeste();
        gImpressao.pdf = pasta.filePath(QStringLiteral("impressora.pdf"));
        TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLRetrato"),
                                            Fabrica<TfrlDANFeRL>(QStringLiteral("RETRATO")));
        TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLEtiqueta"),
                                            Fabrica<TfrlDANFeRL>(QStringLiteral("ETIQUETA")));
        TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeEventoRLRetrato"),
                                            Fabrica<TfrlDANFeEventoRL>(QStringLiteral("EVENTO")));
        TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrmNFeDAInutRLRetrato"),
                                            Fabrica<TfrmNFeDAInutRL>(QStringLiteral("INUT")));
        danfe.MostraStatus = false;
        danfe.MostraPreview = false;
        // The closing slash matters: the tests build the expected paths by appending the file name
        // directly to PathPDF().
        danfe.SetPathPDF(pasta.filePath(QStringLiteral("pdf")) + u'/');
        danfe.SetFisNFe(&componente);
    }
    void TearDown() override
    {
        // The registrations outlive the fixture, so an empty factory is put over each name.
        // TfrlDANFeRLPaisagem is in the list although SetUp does not register it, because some
        // tests do.
        for (const char *classe :
             {"TfrlDANFeRLRetrato", "TfrlDANFeRLEtiqueta", "TfrlDANFeRLPaisagem",
              "TfrlDANFeEventoRLRetrato", "TfrmNFeDAInutRLRetrato"})
            TFisNFeDANFeRL::RegistrarFormulario(QString::fromLatin1(classe), {});
    }

    // A note numbered n with the given items and a key ending in its number.
    TNFe &NovaNota(int numero, int itens)
    {
        TNFe &n = componente.NotasFiscais().Add()->NFe();
        n.ide.nNF = numero;
        // The number is padded to 16 digits, so 123 ends the key as 0000000000000123 and each
        // number gets a key of its own. The first three characters are the "NFe" prefix, which the
        // tests cut off with mid(3).
        n.infNFe.Id = QStringLiteral("NFe3524011420016600018755001") +
                      QString::number(numero).rightJustified(16, u'0');
        n.ide.dhEmi = MakeDateTime(QDate(2024, 1, 15));
        n.dest.xNome = QStringLiteral("CLIENTE TESTE");
        n.dest.CNPJCPF = QStringLiteral("14200166000187");
        n.total.ICMSTot.vNF = Currency(1234.5);
        for (int i = 0; i < itens; ++i)
            n.det.New()->prod.xProd = QStringLiteral("P");
        return n;
    }

    // Declaration order counts here: members are destroyed in reverse, so danfe goes before the
    // component it was attached to, and the folder goes last.
    QTemporaryDir pasta;
    TFisNFe componente;
    TFisNFeDANFeRL danfe;
};

} // namespace

TEST_F(ComponenteDANFe, LayoutChoiceAndEan)
{
    // Etiqueta changes the answer for tiNFCe but not for tiPaisagem. Only the class name is asked
    // for, so layouts with no form registered can be listed too.
    struct
    {
        TFisTipoImpressao tipo;
        bool etiqueta;
        const char *classe;
    } casos[] = {
        {TFisTipoImpressao::tiNFCe, false, "TfrlDANFeRLRetrato"},
        {TFisTipoImpressao::tiNFCe, true, "TfrlDANFeRLEtiqueta"},
        {TFisTipoImpressao::tiRetrato, false, "TfrlDANFeRLRetrato"},
        {TFisTipoImpressao::tiPaisagem, true, "TfrlDANFeRLPaisagem"},
        {TFisTipoImpressao::tiSimplificado, false, "TfrlDANFeRLSimplificado"},
    };
    for (const auto &c : casos) {
        danfe.SetTipoDANFE(c.tipo);
        danfe.Etiqueta = c.etiqueta;
        EXPECT_EQ(danfe.ClasseLayoutDANFE(), QString::fromLatin1(c.classe)) << int(c.tipo);
    }
    // A layout registered with a form of another kind is refused by name.
    TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLPaisagem"), [] {
        return std::unique_ptr<TFormularioRL>(std::make_unique<TfrlDANFeEventoRL>());
    });
    danfe.SetTipoDANFE(TFisTipoImpressao::tiPaisagem);
    NovaNota(1, 1);
    EXPECT_EQ(MensagemErroDANFe([&] { danfe.ImprimirDANFE(); }),
              QStringLiteral("Função ainda não disponível: TfrlDANFeRLPaisagem"));

    // The type is still landscape from the step above, where the EAN option is accepted. Changing
    // to portrait switches it off, and setting it again under portrait has no effect, so the order
    // of these calls is the test.
    danfe.SetExibeEAN(true);
    EXPECT_TRUE(danfe.ExibeEAN());
    danfe.SetTipoDANFE(TFisTipoImpressao::tiRetrato);
    EXPECT_FALSE(danfe.ExibeEAN());
    danfe.SetExibeEAN(true);
    EXPECT_FALSE(danfe.ExibeEAN());
    EXPECT_EQ(danfe.Fonte().objectName(), QStringLiteral("Fonte"));
    EXPECT_EQ(danfe.Fonte().Nome, TNomeFonte::nfTimesNewRoman);
}

TEST_F(ComponenteDANFe, PrintsEveryNoteInOneJobNumberedPerNote)
{
    // With two items per page the notes take 1, 2 and 1 pages, four in all, sent as a single job.
    // The page total in the footer is that of the note, not of the job: the second note reads 1/2
    // and 2/2.
    NovaNota(1, 1);
    NovaNota(2, 3);
    NovaNota(3, 1);
    danfe.SetNumCopias(2);
    danfe.ImprimirDANFE();
    EXPECT_EQ(gImpressao.trabalhos, 1);
    EXPECT_EQ(gImpressao.copias, 2);
    EXPECT_EQ(gImpressao.duplex, QPrinter::DuplexNone);
    // An ASSERT, since the loop below reads four pages and would be meaningless with another
    // count.
    ASSERT_EQ(PdfProbe::PageCount(gImpressao.pdf), 4);
    const char *esperado[][2] = {
        {"NF 1", "fl. 1/1"}, {"NF 2", "fl. 1/2"}, {"NF 2", "fl. 2/2"}, {"NF 3", "fl. 1/1"}};
    for (int p = 0; p < 4; ++p) {
        const QString texto = PdfProbe::PageText(gImpressao.pdf, p + 1);
        EXPECT_TRUE(texto.contains(QString::fromLatin1(esperado[p][0])))
            << p << texto.toStdString();
        EXPECT_TRUE(texto.contains(QString::fromLatin1(esperado[p][1])))
            << p << texto.toStdString();
    }

    // The cancelled mark holds only while the print runs, also when it fails.
    TFisNFeDANFeRL::RegistrarFormulario(QStringLiteral("TfrlDANFeRLPaisagem"), [] {
        // An event form under a note layout is the way to make the print fail.
        return std::unique_ptr<TFormularioRL>(std::make_unique<TfrlDANFeEventoRL>());
    });
    danfe.SetTipoDANFE(TFisTipoImpressao::tiPaisagem);
    EXPECT_THROW(danfe.ImprimirDANFECancelado(), EFisNFeException);
    EXPECT_FALSE(danfe.Cancelada);
}

TEST_F(ComponenteDANFe, ChoosesThePrinterByName)
{
    // Replaces the functions that list the printers and name the current one, so the result does
    // not depend on the machine running the test.
    TDFeReportFortes::ListaImpressoras = [] {
        return QStringList{QStringLiteral("Laser"), QStringLiteral("Matricial")};
    };
    TDFeReportFortes::ImpressoraAtual = [] { return QStringLiteral("Laser"); };
    TRLReport r;
    // The case differs from the listed name on purpose: the match ignores case, and the report
    // receives the spelling of the list.
    danfe.Impressora = QStringLiteral("MATRICIAL");
    danfe.SetNumCopias(3);
    danfe.MostraSetup = true;
    TDFeReportFortes::ConfigurarRelatorio(r, danfe);
    EXPECT_EQ(r.PrinterName, QStringLiteral("Matricial"));
    EXPECT_EQ(r.Copies, 3);
    EXPECT_TRUE(r.PrintDialog); // setup without preview
    TRLReport outro;
    // A name that is not in the list falls back to the current printer.
    danfe.Impressora = QStringLiteral("Inexistente");
    TDFeReportFortes::ConfigurarRelatorio(outro, danfe);
    EXPECT_EQ(outro.PrinterName, QStringLiteral("Laser"));
    // The functions are static and would otherwise stay in force for the tests that follow, so
    // they are left answering with nothing. The checks above are EXPECTs, which do not leave the
    // test early, so this is reached even when one fails.
    TDFeReportFortes::ListaImpressoras = [] { return QStringList(); };
    TDFeReportFortes::ImpressoraAtual = [] { return QString(); };
}

TEST_F(ComponenteDANFe, PdfFilesPerNoteAndStream)
{
    // Both references are used after the second note was added, so the component must keep a note
    // at its address while its list grows.
    TNFe &n1 = NovaNota(123, 1);
    TNFe &n2 = NovaNota(124, 3);
    const QString k1 = n1.infNFe.Id.mid(3), k2 = n2.infNFe.Id.mid(3);
    const QString dir = danfe.PathPDF();

    danfe.ImprimirDANFEPDF();
    // The paths come in the order of the notes, joined by CRLF, each file named after the key
    // without its prefix.
    EXPECT_EQ(danfe.ArquivoPDF(), dir + k1 + "-nfe.pdf\r\n" + dir + k2 + "-nfe.pdf");
    EXPECT_EQ(danfe.IndiceNota, 0);
    const QString info = PdfProbe::Info(dir + k1 + "-nfe.pdf");
    // The note number is written with nine digits in groups of three: 123 becomes 000.000.123.
    EXPECT_TRUE(info.contains(QStringLiteral("DANFE - Nota fiscal nº 000.000.123")))
        << info.toStdString();
    EXPECT_TRUE(info.contains(QStringLiteral(
        "Número:000.000.123; Data de emissão: 15/01/2024; Destinatário: CLIENTE TESTE; "
        "CNPJ: 14200166000187; Valor total: 1.234,50")))
        << info.toStdString();
    EXPECT_EQ(PdfProbe::PageCount(dir + k2 + "-nfe.pdf"), 2);

    // One document name and several notes: a file per note, none overwritten.
    danfe.SetNomeDocumento(QStringLiteral("lote.pdf"));
    // The key goes between the name and its extension: "lote.pdf" becomes "lote-" plus the key
    // plus ".pdf".
    danfe.ImprimirDANFEPDF();
    EXPECT_EQ(danfe.ArquivoPDF(), dir + "lote-" + k1 + ".pdf\r\n" + dir + "lote-" + k2 + ".pdf");
    EXPECT_EQ(PdfProbe::PageCount(dir + "lote-" + k2 + ".pdf"), 2);
    // One note keeps the name as given; a name without extension gets ".pdf".
    danfe.SetNomeDocumento(QStringLiteral("unica"));
    danfe.ImprimirDANFEPDF(&n1);
    EXPECT_EQ(danfe.ArquivoPDF(), dir + "unica.pdf");
    EXPECT_TRUE(QFile::exists(dir + "unica.pdf"));

    // The stream holds every note, each numbered from 1; it is emptied first.
    EXPECT_EQ(MensagemErroDANFe([&] { danfe.ImprimirDANFEPDFStream(nullptr); }),
              QStringLiteral("AStream precisa estar definido"));
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    // Old content is placed first so that the check for "%PDF" at the start proves it was removed
    // and not written after.
    buffer.write("lixo anterior");
    danfe.ImprimirDANFEPDFStream(&buffer);
    const QString arquivoStream = pasta.filePath(QStringLiteral("stream.pdf"));
    QFile f(arquivoStream);
    // PdfProbe reads from a path, so the bytes of the stream are saved to a file first.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(buffer.data());
    f.close();
    EXPECT_TRUE(buffer.data().startsWith("%PDF"));
    // One page of the first note plus two of the second. Page 3 therefore reads 2/2, which shows
    // that the numbering started again at the second note.
    ASSERT_EQ(PdfProbe::PageCount(arquivoStream), 3);
    EXPECT_TRUE(PdfProbe::PageText(arquivoStream, 1).contains(QStringLiteral("fl. 1/1")));
    EXPECT_TRUE(PdfProbe::PageText(arquivoStream, 3).contains(QStringLiteral("fl. 2/2")));

    // An empty file name is refused before anything is drawn.
    TRLPDFFilter filtro;
    // Two spaces are passed: a name made only of blanks counts as empty.
    EXPECT_EQ(MensagemErroDANFe([&] {
                  TDFeReportFortes::ConfigurarFiltroPDF(filtro, danfe, QStringLiteral("  "));
              }),
              QStringLiteral("Erro ao gerar PDF. Arquivo não informado"));
}

TEST_F(ComponenteDANFe, EventsMatchedToNotesAndVoiding)
{
    // The first event carries the key of the note and is matched to it; the second has a key of 44
    // nines that belongs to no note here.
    TNFe &n1 = NovaNota(7, 1);
    auto *e1 = componente.EventoNFe().Evento->New();
    e1->InfEvento->chNFe = n1.infNFe.Id.mid(3);
    e1->InfEvento->Id = QStringLiteral("ID1101110001");
    auto *e2 = componente.EventoNFe().Evento->New();
    e2->InfEvento->chNFe = QString(44, u'9');
    e2->InfEvento->Id = QStringLiteral("ID1101110002");
    const QString dir = danfe.PathPDF();

    // Turns off the nine digit form, so the title below reads "nº 7" and not "nº 000.000.007".
    danfe.FormatarNumeroDocumento = false;
    danfe.ImprimirEVENTOPDF();
    EXPECT_EQ(danfe.ArquivoPDF(),
              dir + "1101110001-procEventoNFe.pdf\r\n" + dir + "1101110002-procEventoNFe.pdf");
    const QString pdf1 = dir + "1101110001-procEventoNFe.pdf";
    const QString pdf2 = dir + "1101110002-procEventoNFe.pdf";
    // The file name is the event's Id without its "ID" prefix. An event with no matching note is
    // still printed, but its header reads SEM NOTA and its PDF information does not mention a
    // note.
    EXPECT_TRUE(PdfProbe::PageText(pdf1, 1).contains(QStringLiteral("EVENTO NF 7")));
    EXPECT_TRUE(PdfProbe::Info(pdf1).contains(QStringLiteral("Evento - Nota fiscal nº 7")));
    EXPECT_TRUE(PdfProbe::PageText(pdf2, 1).contains(QStringLiteral("EVENTO SEM NOTA")));
    EXPECT_FALSE(PdfProbe::Info(pdf2).contains(QStringLiteral("Nota fiscal")));

    danfe.ImprimirEVENTO();
    // Each event is a job of its own, unlike notes, which share one. The PDF files made above do
    // not pass through the print handler and so are not counted.
    EXPECT_EQ(gImpressao.trabalhos, 2);
    EXPECT_EQ(MensagemErroDANFe([&] { danfe.ImprimirEVENTOPDFStream(nullptr); }),
              QStringLiteral("AStream precisa estar definido"));

    // Voiding without a note: no title.
    componente.InutNFe().Id = QStringLiteral("ID35241420016600018755001000000010000000020");
    danfe.ImprimirINUTILIZACAOPDF();
    const QString inut = dir + "35241420016600018755001000000010000000020-procInutNFe.pdf";
    EXPECT_EQ(danfe.ArquivoPDF(), inut);
    EXPECT_TRUE(PdfProbe::PageText(inut, 1).contains(QStringLiteral("INUT SEM NOTA")));
    EXPECT_FALSE(PdfProbe::Info(inut).contains(QStringLiteral("Inutilização")));
    // Writes to the same file again, so the title found now comes from this second run. The number
    // appears as 000.000.007 although FormatarNumeroDocumento is still false: the voiding title
    // does not follow that setting.
    danfe.ImprimirINUTILIZACAOPDF(&n1);
    EXPECT_TRUE(
        PdfProbe::Info(inut).contains(QStringLiteral("Inutilização - Nota fiscal nº 000.000.007")));
}

TEST_F(ComponenteDANFe, PreviewShowsTheChainAndSavesThroughTheLastForm)
{
    // One and three items give 1 + 2 = 3 pages for the joint preview.
    NovaNota(1, 1);
    NovaNota(2, 3);
    danfe.MostraPreview = true;
    danfe.MostraSetup = true;
    // The factory of the test forms records every form it makes and answers the preview.
    struct Vista
    {
        // dialogo starts as true, so the false expected below has to come from the report and not
        // from the default.
        int paginas = 0;
        QString titulo, tituloRelatorio;
        bool sempreNaFrente = false, dialogo = true;
        QString pdf;
    };
    // Shared between the test and the handlers, which hold copies of the pointers; what a handler
    // adds is seen here.
    auto vistas = std::make_shared<QList<Vista>>();
    auto filtros = std::make_shared<QList<const TRLPDFFilter *>>();
    auto fabricaVista = [&, vistas, filtros](auto criar, const QString &titulo) {
        // Captures by copy because the factory is called long after fabricaVista has returned,
        // when references to its parameters would no longer be valid.
        return [=, this]() -> std::unique_ptr<TFormularioRL> {
            std::unique_ptr<TFormularioRL> form = criar();
            MontarFormularioTeste(*form, titulo);
            // Counts the forms made. The pointers may outlive their forms, so only the length of
            // the list may be used, not what it points to.
            filtros->append(&form->RLPDFFilter1);
            TRLReport *r = &form->Relatorio;
            // Stands in for showing the window: it records the preview, saves its PDF and returns
            // at once, so the test does not wait for a user. The raw pointer r is valid here
            // because the handler belongs to that same report.
            r->ShowPreview = [=, this](TFormPreview &preview) {
                Vista v;
                v.paginas = preview.Document().PageCount();
                v.titulo = preview.windowTitle();
                v.tituloRelatorio = r->Title;
                v.sempreNaFrente = preview.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
                v.dialogo = r->PrintDialog;
                // The name is built before the view is appended, so the files are numbered from 0:
                // vista0.pdf, vista1.pdf and so on.
                v.pdf = pasta.filePath(QStringLiteral("vista%1.pdf").arg(vistas->size()));
                preview.SavePdf(preview.Document(), v.pdf);
                vistas->append(v);
            };
            return form;
        };
    };
    // Takes the place of the factories SetUp registered under the same names.
    TFisNFeDANFeRL::RegistrarFormulario(
        QStringLiteral("TfrlDANFeRLRetrato"),
        fabricaVista([] { return std::make_unique<TfrlDANFeRL>(); }, QStringLiteral("RETRATO")));
    TFisNFeDANFeRL::RegistrarFormulario(
        QStringLiteral("TfrlDANFeEventoRLRetrato"),
        fabricaVista([] { return std::make_unique<TfrlDANFeEventoRL>(); },
                     QStringLiteral("EVENTO")));
    TFisNFeDANFeRL::RegistrarFormulario(
        QStringLiteral("TfrmNFeDAInutRLRetrato"),
        fabricaVista([] { return std::make_unique<TfrmNFeDAInutRL>(); }, QStringLiteral("INUT")));

    // One preview of both notes (three pages), "Salvar PDF" through the last form's filter.
    danfe.ImprimirDANFE();
    ASSERT_EQ(vistas->size(), 1);
    EXPECT_EQ(vistas->at(0).paginas, 3);
    EXPECT_EQ(vistas->at(0).titulo, QStringLiteral("DANFe"));
    EXPECT_FALSE(vistas->at(0).dialogo); // setup is asked only without preview
    EXPECT_FALSE(vistas->at(0).sempreNaFrente);
    EXPECT_EQ(PdfProbe::PageCount(vistas->at(0).pdf), 3);
    // One form was made for each note although there was one preview, and nothing reached the
    // printer.
    ASSERT_EQ(filtros->size(), 2);
    EXPECT_EQ(gImpressao.trabalhos, 0);

    // An event previewed with its note takes the note's key as the report title.
    const TNFe &n1 = componente.NotasFiscais().Items(0)->NFe();
    auto *e1 = componente.EventoNFe().Evento->New();
    e1->InfEvento->chNFe = n1.infNFe.Id.mid(3);
    danfe.ImprimirEVENTO();
    ASSERT_EQ(vistas->size(), 2);
    EXPECT_EQ(vistas->at(1).tituloRelatorio, n1.infNFe.Id.mid(3));
    EXPECT_TRUE(PdfProbe::PageText(vistas->at(1).pdf, 1).contains(QStringLiteral("EVENTO NF 1")));

    // The voiding preview stays over the other windows; its form has no print dialog.
    EXPECT_FALSE(TfrmNFeDAInutRL().RLNFeInut.PrintDialog);
    EXPECT_TRUE(TfrmNFeDAInutRL().RLNFeInut.PreviewOptions.StayOnTop);
    danfe.ImprimirINUTILIZACAO();
    ASSERT_EQ(vistas->size(), 3);
    // The StayOnTop option of the form has to arrive as a flag of the real preview window.
    EXPECT_TRUE(vistas->at(2).sempreNaFrente);
    EXPECT_TRUE(PdfProbe::PageText(vistas->at(2).pdf, 1).contains(QStringLiteral("INUT SEM NOTA")));
}

TEST_F(ComponenteDANFe, LogoFromFileOrBytes)
{
    // A small image with unequal sides, so that its size identifies it after loading.
    QImage imagem(12, 8, QImage::Format_RGB32);
    imagem.fill(Qt::red);
    const QString arquivo = pasta.filePath(QStringLiteral("logo.png"));
    ASSERT_TRUE(imagem.save(arquivo));
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // The logo text may hold the picture's bytes, one character per byte.
    const QString bytes = QString::fromLatin1(f.readAll());

    TRLImage logo;
    struct
    {
        // The text is accepted as a file path or as the picture's bytes. Blanks, other text and
        // the path of a file that does not exist all give false.
        QString texto;
        bool carregado;
    } casos[] = {{arquivo, true},
                 {bytes, true},
                 {QStringLiteral("   "), false},
                 {QStringLiteral("não é uma imagem"), false},
                 {pasta.filePath(QStringLiteral("inexistente.png")), false}};
    for (const auto &c : casos) {
        // The picture is filled before each case, so a failed load passes only if it really
        // emptied it and did not just leave the old one.
        logo.Picture = imagem; // cleared first
        EXPECT_EQ(TDFeReportFortes::CarregarImagemLogo(logo, c.texto), c.carregado)
            << c.texto.left(40).toStdString();
        EXPECT_EQ(logo.Picture.isNull(), !c.carregado);
        if (c.carregado) {
            EXPECT_EQ(logo.Picture.size(), QSize(12, 8));
        }
    }
}
