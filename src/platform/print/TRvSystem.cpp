/*
 * Takes one report from its options to its output. Execute() copies the caller's settings into a
 * set of options, lets the dialog hook change them, resolves the paper and, for a printer, sets
 * the device up; it then has OnPrint draw on a canvas and hands the recorded pages to the preview,
 * a PDF or the printer. The canvas takes its orientation from the device, so the device must be
 * ready before drawing starts. The constructor fills the hooks with the system's dialogs and
 * devices; replacements are assigned after construction and before Execute().
 */
#include "platform/print/TRvSystem.h"

#include "platform/print/Printers.h"
#include "platform/print/TFormPreview.h"
#include "platform/rtl/Exceptions.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSpinBox>

namespace {

// Keys alone are enough here: FindPaper tries both the key and the name of the size it recognised,
// so "Letter / ANSI A" is still found through "Letter".
QStringList StandardPaperNames()
{
    QStringList names;
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        const QPageSize size{QPageSize::PageSizeId(id)};
        if (size.isValid() && id != int(QPageSize::Custom))
            names << size.key();
    }
    return names;
}

// Lists both spellings of each size. An unknown printer name raises here, so it ends the run
// before the paper can be refused.
QStringList SystemPrinterPapers(const QString &printerName)
{
    QStringList names;
    for (const QPageSize &size : FindSystemPrinter(printerName).supportedPageSizes())
        names << size.key() << size.name();
    return names;
}

// Writes to the options only once the dialog is accepted; a cancel leaves them as they came.
bool OutputOptionsDialog(TRvOutputOptions &options)
{
    QDialog dialog;
    dialog.setWindowTitle(QStringLiteral("Opções de Impressão"));
    auto *layout = new QFormLayout(&dialog);
    auto *destination = new QComboBox(&dialog);
    // The entries must stay in the order of TRvDestination, since the index is cast to and from
    // it: 0 Preview, 1 Printer, 2 File.
    destination->addItems({QStringLiteral("Visualizar"), QStringLiteral("Impressora"),
                           QStringLiteral("Arquivo PDF")});
    destination->setCurrentIndex(int(options.Destination));
    auto *printer = new QComboBox(&dialog);
    for (const TSystemPrinter &installed : SystemPrinters())
        printer->addItem(installed.Name);
    // The box is not editable: a name missing from the list leaves the first printer selected, and
    // accepting the dialog then stores that one.
    printer->setCurrentText(options.PrinterName.isEmpty() ? DefaultPrinterName()
                                                          : options.PrinterName);
    auto *copies = new QSpinBox(&dialog);
    copies->setRange(1, 999);
    copies->setValue(qMax(1, options.Copies));
    auto *file = new QLineEdit(options.FileName, &dialog);
    layout->addRow(QStringLiteral("Destino"), destination);
    layout->addRow(QStringLiteral("Impressora"), printer);
    layout->addRow(QStringLiteral("Cópias"), copies);
    layout->addRow(QStringLiteral("Arquivo"), file);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    layout->addRow(buttons);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options.Destination = TRvDestination(destination->currentIndex());
    options.PrinterName = printer->currentText();
    options.Copies = copies->value();
    options.FileName = file->text().trimmed();
    return true;
}

} // namespace

TRvSystem::TRvSystem()
{
    AskOutputOptions = OutputOptionsDialog;
    ShowPreview = [](const TReportDocument &document) {
        TFormPreview preview(document);
        preview.Execute();
    };
    // Thrown from inside Execute(), so with this default a refused paper leaves by exception; it
    // gives false only with a hook that returns.
    ShowError = [](const QString &message) { throw Exception(message); };
    PrinterPapers = SystemPrinterPapers;
    CreatePrinter = [](const QString &printerName) {
        return std::make_unique<QPrinter>(FindSystemPrinter(printerName), QPrinter::HighResolution);
    };
    PrintDocument = [](const TReportDocument &document, QPrinter &printer) {
        document.Print(printer);
    };
}

// Works in two steps: recognise the size, then check that it is offered. "letter" picks the size
// whose key is "Letter", which is accepted even when the list holds only "Letter / ANSI A".
QPageSize TRvSystem::FindPaper(const QString &name, const QStringList &names)
{
    const QString wanted = name.trimmed();
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id) {
        if (id == int(QPageSize::Custom))
            continue;
        const QPageSize size{QPageSize::PageSizeId(id)};
        const QStringList spellings = {size.key(), size.name()};
        if (!spellings.contains(wanted, Qt::CaseInsensitive))
            continue;
        for (const QString &spelling : spellings)
            if (names.contains(spelling, Qt::CaseInsensitive))
                return size;
        // The first size matching the name decides; when the list lacks it, the search ends.
        return QPageSize();
    }
    return QPageSize();
}

bool TRvSystem::Execute()
{
    // A working copy: what the dialog changes holds for this run and leaves the public fields as
    // the caller set them.
    TRvOutputOptions options;
    options.Destination = DefaultDestination;
    options.PrinterName = PrinterName;
    options.Copies = Copies;
    options.FileName = OutputFileName;
    // A cancel returns before the document and the device values are touched, so they still
    // describe the previous run.
    if (AllowSetup && AskOutputOptions && !AskOutputOptions(options))
        return false;

    const bool toPrinter = options.Destination == TRvDestination::Printer;
    const QString paperName = PaperName.trimmed().isEmpty() ? QStringLiteral("A4") : PaperName;
    const QPageSize paper =
        FindPaper(paperName, toPrinter && PrinterPapers ? PrinterPapers(options.PrinterName)
                                                        : StandardPaperNames());
    if (!paper.isValid()) {
        const QString printer =
            options.PrinterName.isEmpty() ? DefaultPrinterName() : options.PrinterName;
        const QString message =
            toPrinter ? QStringLiteral("O papel \"%1\" não está disponível na impressora \"%2\".")
                            .arg(paperName, printer)
                      : QStringLiteral("O papel \"%1\" não é conhecido.").arg(paperName);
        if (ShowError)
            ShowError(message);
        return false;
    }

    std::unique_ptr<QPrinter> printer;
    if (toPrinter) {
        printer = CreatePrinter(options.PrinterName);
        printer->setPageSize(paper);
        printer->setPageOrientation(Orientation);
        printer->setCopyCount(qMax(1, options.Copies));
        printer->setDuplex(QPrinter::DuplexNone);
        // Read back because a driver may not honour the request. Both values survive later preview
        // and PDF runs.
        deviceCopies_ = printer->copyCount();
        deviceOrientation_ = printer->pageLayout().orientation();
    }

    TReportCanvas canvas;
    canvas.SetUnits(Units);
    canvas.SetPageSize(paper);
    canvas.SetOrientation(toPrinter ? deviceOrientation_ : Orientation);
    canvas.SetTitle(Title);
    if (OnPrint)
        OnPrint(canvas);
    // Stored before the output step, so Document() has the pages even if saving or printing
    // raises.
    document_ = canvas.Document();

    switch (options.Destination) {
    case TRvDestination::Preview:
        if (ShowPreview)
            ShowPreview(document_);
        break;
    case TRvDestination::File:
        document_.SaveToPdf(options.FileName);
        break;
    case TRvDestination::Printer:
        if (PrintDocument)
            PrintDocument(document_, *printer);
        break;
    }
    return true;
}
