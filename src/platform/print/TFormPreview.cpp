/*
 * Shows a report document one page at a time in a window, and prints it or saves it as PDF.
 * Toolbar buttons and keyboard shortcuts lead to the same methods, which change the page, the zoom
 * or the fit mode and then call Render. Render redraws the image, the labels and the button states
 * from those fields. File name, printer choice, error display and PDF writing go through callable
 * members that can be replaced. Execute blocks in its own event loop until closeEvent emits
 * closed.
 */
#include "platform/print/TFormPreview.h"

#include "platform/rtl/Exceptions.h"

#include <QCloseEvent>
#include <QDir>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Zoom 1.0 means 96 dots per inch of paper; the other zoom values are factors of this.
constexpr double ScreenDpi = 96.0;
constexpr double MinZoom = 0.1;
constexpr double MaxZoom = 4.0; // 384 dpi: an A4 page image stays under 60 MB
// One step in and one step out cancel each other, except at the limits: 3.5 goes in to 4.0, then
// out to 3.2.
constexpr double ZoomStep = 1.25;
} // namespace

TFormPreview::TFormPreview(const TReportDocument &document, QWidget *parent)
    : QWidget(parent, Qt::Window), document_(document)
{
    setObjectName(QStringLiteral("FormPreview"));
    setWindowTitle(document.Title().isEmpty() ? QStringLiteral("Visualização de Impressão")
                                              : document.Title());
    // Closing only hides the window, so the object is still valid when Execute returns and its
    // owner remains responsible for deleting it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The toolbar and its layout must exist before the first AddButton, which uses both.
    toolbar_ = new QWidget(this);
    toolbar_->setObjectName(QStringLiteral("PanelFerramentas"));
    auto *bar = new QHBoxLayout(toolbar_);
    bar->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(toolbar_);

    // AddButton appends to the bar, so the order of these calls, with the labels and spacings
    // between them, is the order on screen. Render finds the four page buttons by these object
    // names; a name changed here must be changed there too.
    connect(AddButton(QStringLiteral("tbPrimeira"), QStringLiteral("|<"),
                      QStringLiteral("Primeira página")),
            &QToolButton::clicked, this, &TFormPreview::tbPrimeiraClick);
    connect(AddButton(QStringLiteral("tbAnterior"), QStringLiteral("<"),
                      QStringLiteral("Página anterior")),
            &QToolButton::clicked, this, &TFormPreview::tbAnteriorClick);
    labelPagina_ = new QLabel(toolbar_);
    labelPagina_->setObjectName(QStringLiteral("LabelPagina"));
    labelPagina_->setMinimumWidth(110);
    labelPagina_->setAlignment(Qt::AlignCenter);
    bar->addWidget(labelPagina_);
    connect(AddButton(QStringLiteral("tbProxima"), QStringLiteral(">"),
                      QStringLiteral("Próxima página")),
            &QToolButton::clicked, this, &TFormPreview::tbProximaClick);
    connect(AddButton(QStringLiteral("tbUltima"), QStringLiteral(">|"),
                      QStringLiteral("Última página")),
            &QToolButton::clicked, this, &TFormPreview::tbUltimaClick);
    bar->addSpacing(16);
    connect(
        AddButton(QStringLiteral("tbZoomMenos"), QStringLiteral("−"), QStringLiteral("Reduzir")),
        &QToolButton::clicked, this, &TFormPreview::ZoomOut);
    labelZoom_ = new QLabel(toolbar_);
    labelZoom_->setObjectName(QStringLiteral("LabelZoom"));
    labelZoom_->setMinimumWidth(50);
    labelZoom_->setAlignment(Qt::AlignCenter);
    bar->addWidget(labelZoom_);
    connect(AddButton(QStringLiteral("tbZoomMais"), QStringLiteral("+"), QStringLiteral("Ampliar")),
            &QToolButton::clicked, this, &TFormPreview::ZoomIn);
    connect(AddButton(QStringLiteral("tbPaginaInteira"), QStringLiteral("Página inteira"),
                      QStringLiteral("Mostrar a página inteira")),
            &QToolButton::clicked, this, &TFormPreview::FitPage);
    connect(AddButton(QStringLiteral("tbLarguraPagina"), QStringLiteral("Largura da página"),
                      QStringLiteral("Ajustar à largura da página")),
            &QToolButton::clicked, this, &TFormPreview::FitWidth);
    bar->addSpacing(16);
    connect(AddButton(QStringLiteral("tbImprimir"), QStringLiteral("Imprimir"),
                      QStringLiteral("Imprimir")),
            &QToolButton::clicked, this, &TFormPreview::tbImprimirClick);
    connect(AddButton(QStringLiteral("tbSalvarPDF"), QStringLiteral("Salvar PDF"),
                      QStringLiteral("Salvar como PDF")),
            &QToolButton::clicked, this, &TFormPreview::tbSalvarPDFClick);
    bar->addStretch(1);
    connect(AddButton(QStringLiteral("tbFechar"), QStringLiteral("Fechar"),
                      QStringLiteral("Fechar a visualização")),
            &QToolButton::clicked, this, &TFormPreview::tbFecharClick);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("ScrollPagina"));
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setBackgroundRole(QPalette::Dark);
    // The scroll area leaves the image at the size Render gives it and scrolls when it is larger
    // than the viewport.
    scroll_->setWidgetResizable(false);
    // Created without a parent because setWidget hands its ownership to the scroll area.
    imagem_ = new QLabel;
    imagem_->setObjectName(QStringLiteral("ImagemPagina"));
    imagem_->setAlignment(Qt::AlignCenter);
    scroll_->setWidget(imagem_);
    layout->addWidget(scroll_, 1);

    // Shortcuts call the methods directly and work even while the matching button is disabled;
    // SetCurrentPage limits the page for them.
    const auto shortcut = [this](const QKeySequence &key, auto slot) {
        connect(new QShortcut(key, this), &QShortcut::activated, this, slot);
    };
    shortcut(QKeySequence(Qt::Key_PageDown), &TFormPreview::tbProximaClick);
    shortcut(QKeySequence(Qt::Key_PageUp), &TFormPreview::tbAnteriorClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_Home), &TFormPreview::tbPrimeiraClick);
    shortcut(QKeySequence(Qt::CTRL | Qt::Key_End), &TFormPreview::tbUltimaClick);
    shortcut(QKeySequence(QKeySequence::ZoomIn), &TFormPreview::ZoomIn);
    shortcut(QKeySequence(QKeySequence::ZoomOut), &TFormPreview::ZoomOut);
    shortcut(QKeySequence(Qt::Key_Escape), &TFormPreview::tbFecharClick);

    // The default callables open the standard dialogs. Cancelling this one yields an empty name,
    // which tbSalvarPDFClick takes as nothing to save.
    AskPdfFileName = [this](const QString &suggested) {
        return QFileDialog::getSaveFileName(this, QStringLiteral("Salvar como PDF"), suggested,
                                            QStringLiteral("Arquivos PDF (*.pdf)"));
    };
    AskPrinter = [this](QPrinter &printer) {
        QPrintDialog dialog(&printer, this);
        // Limits the page range the user may enter to the pages of the document.
        dialog.setMinMax(1, document_.PageCount());
        return dialog.exec() == QDialog::Accepted;
    };
    ShowError = [this](const QString &message) {
        QMessageBox::warning(this, windowTitle(), message);
    };

    resize(900, 1000);
    // Comes last because it uses the labels, the scroll area and the buttons created above.
    Render();
}

QToolButton *TFormPreview::AddButton(const QString &name, const QString &caption,
                                     const QString &hint)
{
    auto *button = new QToolButton(toolbar_);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // Clicking a button does not take the keyboard focus from the page area.
    button->setFocusPolicy(Qt::NoFocus);
    // The cast is unchecked: the toolbar's layout must remain a QHBoxLayout.
    static_cast<QHBoxLayout *>(toolbar_->layout())->addWidget(button);
    return button;
}

void TFormPreview::SetCurrentPage(int index)
{
    // Out-of-range requests stop at the nearest page, so the previous and next handlers need no
    // checks: with 5 pages, index 7 becomes 4 and -1 becomes 0.
    const int page = qBound(0, index, document_.PageCount() - 1);
    if (page == page_)
        return;
    page_ = page;
    Render();
    // A new page starts at its top, whatever the scroll position of the last one.
    scroll_->verticalScrollBar()->setValue(0);
}

void TFormPreview::SetZoom(double zoom)
{
    // Fit mode has to end first, or Render would replace the requested zoom with the fitted one.
    fit_ = Fit::None;
    zoom_ = qBound(MinZoom, zoom, MaxZoom);
    Render();
}

void TFormPreview::ZoomIn()
{
    // Render stores the fitted value in zoom_, so stepping out of a fit mode continues from the
    // size on screen.
    SetZoom(zoom_ * ZoomStep);
}

void TFormPreview::ZoomOut()
{
    SetZoom(zoom_ / ZoomStep);
}

void TFormPreview::FitPage()
{
    // The mode remains set after this drawing, so resizeEvent keeps fitting the page as the window
    // changes.
    fit_ = Fit::Page;
    Render();
}

void TFormPreview::FitWidth()
{
    fit_ = Fit::Width;
    Render();
}

double TFormPreview::FitZoom(Fit fit) const
{
    const QSizeF paper = document_.PaperSize(); // mm
    // Leaves 16 pixels free in each direction, split around the centred page.
    const QSize area = scroll_->viewport()->size() - QSize(16, 16);
    // Millimetres become pixels at zoom 1.0: A4 is 210 mm wide, about 794 pixels, so an area 1000
    // wide gives about 1.26. Fitting the whole page takes the smaller factor, so that neither side
    // overflows.
    const double byWidth = area.width() / (paper.width() / 25.4 * ScreenDpi);
    const double byHeight = area.height() / (paper.height() / 25.4 * ScreenDpi);
    const double zoom = fit == Fit::Width ? byWidth : qMin(byWidth, byHeight);
    // The lower limit also covers a viewport smaller than the margin, where the factor would be
    // zero or negative.
    return qBound(MinZoom, zoom, MaxZoom);
}

void TFormPreview::Render()
{
    // Worked out again on each drawing, since the viewport may have changed since the last one.
    if (fit_ != Fit::None)
        zoom_ = FitZoom(fit_);
    const double ratio = devicePixelRatioF();
    // The page is drawn with the screen's physical pixels and then marked with the same ratio, so
    // it is sharp without growing: zoom 1.25 at ratio 2 renders at 240 dpi and shows at the size
    // of 120.
    QImage image = document_.PageImage(page_, ScreenDpi * zoom_ * ratio);
    image.setDevicePixelRatio(ratio);
    imagem_->setPixmap(QPixmap::fromImage(image));
    // The scroll area does not resize the label, so it must follow the new pixmap here.
    imagem_->resize(imagem_->sizeHint());
    labelPagina_->setText(
        QStringLiteral("Página %1 de %2").arg(page_ + 1).arg(document_.PageCount()));
    labelZoom_->setText(QStringLiteral("%1%").arg(qRound(zoom_ * 100)));
    // The result is used without a check, so each name must match one given to AddButton in the
    // constructor.
    const auto button = [this](const char *name) {
        return findChild<QToolButton *>(QLatin1String(name));
    };
    button("tbPrimeira")->setEnabled(page_ > 0);
    button("tbAnterior")->setEnabled(page_ > 0);
    // page_ counts from 0: with 3 pages, page_ = 2 is the last and disables both forward buttons.
    button("tbProxima")->setEnabled(page_ + 1 < document_.PageCount());
    button("tbUltima")->setEnabled(page_ + 1 < document_.PageCount());
}

void TFormPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A zoom chosen by hand does not depend on the window size, so it needs no new drawing.
    if (fit_ != Fit::None)
        Render();
}

void TFormPreview::closeEvent(QCloseEvent *event)
{
    QWidget::closeEvent(event);
    // Ends the loop in Execute. The close button, Escape and the window's own close control all
    // arrive here.
    emit closed();
}

void TFormPreview::Execute(bool maximised)
{
    // Modality takes effect when a window is shown, so it is set before showing.
    setWindowModality(Qt::ApplicationModal);
    QEventLoop loop;
    // Connected before the window appears, so that no close is missed. The connection goes away
    // with the local loop, and Execute can be called again.
    connect(this, &TFormPreview::closed, &loop, &QEventLoop::quit);
    if (maximised)
        showMaximized();
    else
        show();
    loop.exec();
}

void TFormPreview::tbPrimeiraClick()
{
    SetCurrentPage(0);
}

void TFormPreview::tbAnteriorClick()
{
    SetCurrentPage(page_ - 1);
}

void TFormPreview::tbProximaClick()
{
    SetCurrentPage(page_ + 1);
}

void TFormPreview::tbUltimaClick()
{
    SetCurrentPage(document_.PageCount() - 1);
}

void TFormPreview::tbImprimirClick()
{
    QPrinter printer(QPrinter::HighResolution);
    // Paper, orientation and name are set before asking, so the dialog starts from the document's
    // own settings and the user may still change them.
    printer.setPageSize(document_.PageSize());
    printer.setPageOrientation(document_.Orientation());
    printer.setDocName(windowTitle());
    try {
        // A missing callable counts as a cancelled dialog: nothing is printed and no error
        // appears.
        if (!AskPrinter || !AskPrinter(printer))
            return;
        document_.Print(printer);
    } catch (const Exception &e) {
        if (ShowError)
            ShowError(e.Message());
    }
}

QString TFormPreview::SuggestedPdfName() const
{
    QString base = document_.Title().trimmed();
    static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
    // Characters that Windows forbids in file names, among them the path separators, become
    // hyphens: the title "Vendas A/B" suggests "Vendas A-B.pdf".
    for (QChar &c : base)
        if (forbidden.contains(c))
            c = QLatin1Char('-');
    if (base.isEmpty())
        base = QStringLiteral("Relatório");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // Without a usable desktop folder the suggestion goes to the home folder.
    if (folder.isEmpty() || !QDir(folder).exists())
        folder = QDir::homePath();
    return QDir(folder).filePath(base + QStringLiteral(".pdf"));
}

void TFormPreview::tbSalvarPDFClick()
{
    if (!AskPdfFileName)
        return;
    QString fileName = AskPdfFileName(SuggestedPdfName());
    if (fileName.trimmed().isEmpty())
        return;
    // Only a name without a suffix gets one: "vendas" becomes "vendas.pdf", while a suffix that
    // was typed is kept.
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".pdf");
    try {
        // SavePdf, when set, takes the place of the document's own writer; an Exception from
        // either is shown in the same way.
        if (SavePdf)
            SavePdf(document_, fileName);
        else
            document_.SaveToPdf(fileName);
    } catch (const Exception &e) {
        if (ShowError)
            ShowError(e.Message());
    }
}

void TFormPreview::tbFecharClick()
{
    // Goes through closeEvent, which a plain hide would not do, so a waiting Execute returns.
    close();
}
