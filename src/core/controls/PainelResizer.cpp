/*
 * Opens and closes a group box by animating its height, with " + " or " - " before the title.
 * Alternar sets the start, target and final caption, the animation moves the box, and Conclui
 * applies the end state. The flag concluido_ lets that happen once per toggle, whether the
 * animation ends by itself or Aguarda cuts it short.
 */
#include "core/controls/PainelResizer.h"

#include "platform/ui/GroupBox.h"

#include <QVariantAnimation>
#include <cstdlib>

TPainelResizer::TPainelResizer(TGroupBox *groupBox, int alturaAberta, int alturaFechada)
    : groupBox_(groupBox)
    , alturaAberta_(alturaAberta)
    , alturaFechada_(alturaFechada)
    , animacao_(std::make_unique<QVariantAnimation>())
{
    // The box moves in steps of 10 pixels from the starting height, the last step landing on
    // the final height.
    QObject::connect(
        animacao_.get(), &QVariantAnimation::valueChanged, [this](const QVariant &valor) {
            if (!groupBox_ || concluido_)
                return;
            // Integer division drops the remainder: from 20, a value of 47 gives 27 / 10 * 10 =
            // 20, so the height is 40.
            const int percorrido = std::abs(valor.toInt() - alturaInicial_) / 10 * 10;
            groupBox_->SetHeight(alturaAtual_ > alturaInicial_ ? alturaInicial_ + percorrido
                                                               : alturaInicial_ - percorrido);
        });
    QObject::connect(animacao_.get(), &QVariantAnimation::finished, [this] { Conclui(); });
    if (!groupBox_)
        return;
    titulo_ = groupBox_->Caption();
    groupBox_->SetHeight(alturaFechada_);
    groupBox_->SetCaption(QStringLiteral(" + ") + titulo_);
}

TPainelResizer::~TPainelResizer()
{
    Aguarda();
}

void TPainelResizer::Conclui()
{
    if (concluido_)
        return;
    concluido_ = true;
    if (!groupBox_)
        return;
    groupBox_->SetHeight(alturaAtual_);
    groupBox_->SetCaption(captionFinal_);
}

void TPainelResizer::Aguarda()
{
    // Stopping early does not emit finished, so Conclui is called directly.
    animacao_->stop();
    Conclui();
}

void TPainelResizer::Alternar()
{
    if (!groupBox_)
        return;
    // Ends a toggle still running, so the new one starts from a full height.
    Aguarda();
    const bool aberto = Aberto();
    alturaInicial_ = aberto ? alturaAberta_ : alturaFechada_;
    alturaAtual_ = aberto ? alturaFechada_ : alturaAberta_;
    captionFinal_ = (aberto ? QStringLiteral(" + ") : QStringLiteral(" - ")) + titulo_;
    // Cleared before the start, as the height steps and Conclui do nothing while it is set.
    concluido_ = false;
    // One step per 10 pixels plus a last one: from 25 to 100 gives 75 / 10 + 1 = 8.
    const int passos = std::abs(alturaAtual_ - alturaInicial_) / 10 + 1;
    animacao_->setStartValue(alturaInicial_);
    animacao_->setEndValue(alturaAtual_);
    animacao_->setDuration(passos * MsPorPasso);
    animacao_->start();
}
