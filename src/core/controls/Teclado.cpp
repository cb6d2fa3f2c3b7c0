#include "core/controls/Teclado.h"

#include "platform/ui/Form.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace {

Qt::KeyboardModifiers Modificador(int tecla)
{
    switch (tecla) {
    case VK_SHIFT:
        return Qt::ShiftModifier;
    case VK_CONTROL:
        return Qt::ControlModifier;
    case VK_MENU:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

// The text a key types with the modifiers held (letters, digits and space only).
QString Texto(int tecla, Qt::KeyboardModifiers modificadores)
{
    if (modificadores & (Qt::ControlModifier | Qt::AltModifier)) {
        if ((modificadores & Qt::ControlModifier) && tecla >= 'A' && tecla <= 'Z')
            return QString(QChar(tecla - 'A' + 1));
        return QString();
    }
    if (tecla >= 'A' && tecla <= 'Z')
        return QString(QChar(modificadores & Qt::ShiftModifier ? tecla : tecla + 32));
    if ((tecla >= '0' && tecla <= '9') || tecla == VK_SPACE)
        return QString(QChar(tecla));
    if (tecla == VK_RETURN)
        return QStringLiteral("\r");
    return QString();
}

} // namespace

void PressionaTeclas(const QList<int> &teclas)
{
    Qt::KeyboardModifiers modificadores;
    for (int tecla : teclas) {
        modificadores |= Modificador(tecla);
        QWidget *alvo = QApplication::focusWidget();
        if (!alvo)
            return;
        QKeyEvent evento(QEvent::KeyPress, QtKeyFromVirtualKey(tecla), modificadores,
                         Texto(tecla, modificadores));
        QApplication::sendEvent(alvo, &evento);
    }
    for (auto it = teclas.crbegin(); it != teclas.crend(); ++it) {
        QWidget *alvo = QApplication::focusWidget();
        if (!alvo)
            return;
        QKeyEvent evento(QEvent::KeyRelease, QtKeyFromVirtualKey(*it), modificadores,
                         Texto(*it, modificadores));
        modificadores &= ~Modificador(*it);
        QApplication::sendEvent(alvo, &evento);
    }
}

void PressionaTeclas(int tecla)
{
    PressionaTeclas(QList<int>{tecla});
}

void ReativaControleAtivo(TForm *form)
{
    if (!form)
        return;
    QPointer<QWidget> ativo = form->ActiveControl();
    if (!ativo)
        return;
    // The focus rests for a moment on a bare widget of the form (no control, no events of its
    // own), so leaving and coming back are real focus moves of the form.
    QWidget repouso(form);
    repouso.setFocusPolicy(Qt::StrongFocus);
    repouso.setGeometry(0, 0, 0, 0);
    repouso.show();
    repouso.setFocus(Qt::OtherFocusReason);
    if (ativo && ativo->isVisible() && ativo->isEnabled())
        form->SetActiveControl(ativo);
}
