#pragma once

#include <QPointer>
#include <QString>
#include <memory>

class QVariantAnimation;
class TGroupBox;

// A collapsible group box: its caption starts with " + " when closed and " - " when open;
// Alternar opens or closes it in steps of 10 pixels, paced by an animation on the GUI thread.
class TPainelResizer
{
public:
    TPainelResizer(TGroupBox *groupBox, int alturaAberta, int alturaFechada);
    ~TPainelResizer();
    TPainelResizer(const TPainelResizer &) = delete;
    TPainelResizer &operator=(const TPainelResizer &) = delete;

    void Alternar();
    bool Aberto() const { return alturaAtual_ == alturaAberta_; }
    // Ends the running toggle at once: the box gets its final height and caption.
    void Aguarda();

    QString Titulo() const { return titulo_; }

    // Milliseconds between two steps of 10 pixels.
    static constexpr int MsPorPasso = 10;

private:
    void Conclui();

    QPointer<TGroupBox> groupBox_;
    QString titulo_;
    int alturaAberta_;
    int alturaFechada_;
    int alturaAtual_ = 0;
    int alturaInicial_ = 0;
    QString captionFinal_;
    bool concluido_ = true;
    std::unique_ptr<QVariantAnimation> animacao_;
};
