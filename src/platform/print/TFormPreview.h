#pragma once

#include "platform/print/TReportDocument.h"

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QPrinter;
class QScrollArea;
class QToolButton;

// Print preview of a report document: one page at a time with zoom (in, out, whole page, page
// width), page navigation, printing and saving as PDF.
//
// The dialogs it opens go through replaceable hooks, so that tests (and the program's own
// dialogs service) answer them: AskPdfFileName for the file of "Salvar PDF", AskPrinter for
// the printer of "Imprimir", ShowError for failures. The defaults are the standard Qt dialogs.
class TFormPreview : public QWidget
{
    Q_OBJECT
public:
    explicit TFormPreview(const TReportDocument &document, QWidget *parent = nullptr);

    // Suggested name in, chosen name out; an empty result cancels.
    std::function<QString(const QString &suggested)> AskPdfFileName;
    // Sets up the printer (name, copies, page range); false cancels.
    std::function<bool(QPrinter &printer)> AskPrinter;
    std::function<void(const QString &message)> ShowError;
    // Writes the PDF of "Salvar PDF" (a report's PDF filter, with its document information).
    // Default: TReportDocument::SaveToPdf.
    std::function<void(const TReportDocument &document, const QString &fileName)> SavePdf;

    const TReportDocument &Document() const { return document_; }

    int CurrentPage() const { return page_; } // 0-based
    void SetCurrentPage(int index);
    double Zoom() const { return zoom_; } // 1.0 = actual size at 96 dpi
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    void FitPage();
    void FitWidth();

    // Shows the window (maximised when asked) and returns when it is closed.
    void Execute(bool maximised = true);

    // Toolbar handlers.
    void tbPrimeiraClick();
    void tbAnteriorClick();
    void tbProximaClick();
    void tbUltimaClick();
    void tbImprimirClick();
    void tbSalvarPDFClick();
    void tbFecharClick();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

signals:
    void closed();

private:
    enum class Fit { None, Page, Width };
    QToolButton *AddButton(const QString &name, const QString &caption, const QString &hint);
    void Render();
    double FitZoom(Fit fit) const;
    QString SuggestedPdfName() const;

    TReportDocument document_;
    int page_ = 0;
    double zoom_ = 1.0;
    Fit fit_ = Fit::Page;
    QWidget *toolbar_ = nullptr;
    QLabel *labelPagina_ = nullptr;
    QLabel *labelZoom_ = nullptr;
    QScrollArea *scroll_ = nullptr;
    QLabel *imagem_ = nullptr;
};
