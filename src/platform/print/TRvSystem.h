#pragma once

#include "platform/print/TReportCanvas.h"

#include <QPageLayout>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QPrinter;

// Where a code-driven report goes.
enum class TRvDestination { Preview, Printer, File };

// What the output-options dialog lets the user choose.
struct TRvOutputOptions
{
    TRvDestination Destination = TRvDestination::Preview;
    QString PrinterName; // empty: the system's default printer
    int Copies = 1;
    QString FileName; // PDF file of the File destination
};

// The print system of code-driven reports: Execute() sets the output up, creates a canvas in
// the chosen paper and orientation and calls OnPrint to draw on it, then shows, prints or
// writes the pages.
// - Units are inches unless the caller sets others (the canvas's own default stays mm).
// - With AllowSetup the output-options dialog comes first (AskOutputOptions, preset with the
//   destination, printer, copies and file); a cancel ends the run before OnPrint.
// - The paper is found by name ("A4" by default) in the printer's own list for the Printer
//   destination, among the standard sizes otherwise; an unknown one is refused through
//   ShowError ("O papel "X" não está disponível na impressora "Y".") and nothing is drawn or
//   printed.
// - For the Printer destination the device gets the orientation, then the copies; what it
//   reports back is DeviceCopies() and DeviceOrientation().
// The dialogs and the device are hooks, so that tests and callers can answer them.
class TRvSystem
{
public:
    TRvSystem();

    std::function<void(TReportCanvas &canvas)> OnPrint;

    TRvDestination DefaultDestination = TRvDestination::Preview;
    bool AllowSetup = true;
    TReportUnits Units = TReportUnits::Inch;
    QString Title;
    QString PrinterName;
    int Copies = 1;
    QPageLayout::Orientation Orientation = QPageLayout::Portrait;
    QString PaperName = QStringLiteral("A4");
    QString OutputFileName;

    // The output-options dialog; false: cancelled. Default: a modal dialog.
    std::function<bool(TRvOutputOptions &options)> AskOutputOptions;
    // Shows the pages. Default: TFormPreview.
    std::function<void(const TReportDocument &document)> ShowPreview;
    // Shows a refusal. Default: raises it as an Exception.
    std::function<void(const QString &message)> ShowError;
    // The paper names a printer offers. Default: the system's list for that printer.
    std::function<QStringList(const QString &printerName)> PrinterPapers;
    // The device of a printer name. Default: the system printer of that name (empty: the
    // default printer); an unknown one raises "Impressora "X" não encontrada.".
    std::function<std::unique_ptr<QPrinter>(const QString &printerName)> CreatePrinter;
    // Prints the pages on the set-up device. Default: TReportDocument::Print.
    std::function<void(const TReportDocument &document, QPrinter &printer)> PrintDocument;

    // Runs the report; false when the options were cancelled or the paper refused.
    bool Execute();

    const TReportDocument &Document() const { return document_; }
    int DeviceCopies() const { return deviceCopies_; }
    QPageLayout::Orientation DeviceOrientation() const { return deviceOrientation_; }

    // The standard size whose key or name ("Letter", "Letter / ANSI A") is `name`, when one
    // of its spellings is among `names` (case-insensitive); invalid otherwise.
    static QPageSize FindPaper(const QString &name, const QStringList &names);

private:
    TReportDocument document_;
    int deviceCopies_ = 0;
    QPageLayout::Orientation deviceOrientation_ = QPageLayout::Portrait;
};
