/*
 * Moves a group box between two heights in steps. Alternar starts a worker that emits the heights,
 * and queued connections apply them in the box's own thread, so the worker never touches the
 * widget. The open or closed state flips when the toggle starts, before the queued heights are
 * applied.
 */
#include "core/PainelResizer.h"

#include "platform/ui/GroupBox.h"

TMyThread::TMyThread(TGroupBox *groupBox, int de, int ate, const QString &caption)
    : de_(de), ate_(ate), caption_(caption)
{
    connect(
        this, &TMyThread::Passo, groupBox, [groupBox](int altura) { groupBox->SetHeight(altura); },
        Qt::QueuedConnection);
    connect(
        this, &TMyThread::Fim, groupBox,
        [groupBox](int altura, const QString &texto) {
            groupBox->SetHeight(altura);
            groupBox->SetCaption(texto);
        },
        Qt::QueuedConnection);
}

void TMyThread::run()
{
    // From 100 to 25 the steps are 100, 90 and so on to 30; Fim then sets exactly 25, so the
    // distance need not be a multiple of 10.
    if (de_ > ate_) {
        for (int altura = de_; altura > ate_; altura -= 10)
            emit Passo(altura);
    } else {
        for (int altura = de_; altura < ate_; altura += 10)
            emit Passo(altura);
    }
    emit Fim(ate_, caption_);
}

TPainelResizer::TPainelResizer(TGroupBox *groupBox, int alturaAberta, int alturaFechada)
    : groupBox_(groupBox), alturaAberta_(alturaAberta), alturaFechada_(alturaFechada)
{
    if (!groupBox_)
        return;
    titulo_ = groupBox_->Caption();
    groupBox_->SetHeight(alturaFechada_);
    groupBox_->SetCaption(QStringLiteral(" + ") + titulo_);
}

TPainelResizer::~TPainelResizer()
{
    // Destroying a QThread that still runs aborts the program, so the worker must end first.
    Aguarda();
}

void TPainelResizer::Aguarda()
{
    if (thread_)
        thread_->wait();
}

void TPainelResizer::Alternar()
{
    if (!groupBox_)
        return;
    // Replacing thread_ below destroys the previous worker, which must have finished by then.
    Aguarda();
    const bool aberto = Aberto();
    const int de = aberto ? alturaAberta_ : alturaFechada_;
    const int ate = aberto ? alturaFechada_ : alturaAberta_;
    alturaAtual_ = ate;
    const QString caption = (aberto ? QStringLiteral(" + ") : QStringLiteral(" - ")) + titulo_;
    thread_ = std::make_unique<TMyThread>(groupBox_, de, ate, caption);
    thread_->start();
}
