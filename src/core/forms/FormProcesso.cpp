/*
 * Shows a log window while a long method runs on the same thread. TProcessamento::Executar opens
 * the window, hands it to the method and afterwards either unlocks it or closes it and rethrows.
 * The method reports through AdicionarMensagem, which repaints and handles pending events, so the
 * window stays responsive only as often as messages are written.
 */
#include "core/forms/FormProcesso.h"

#include "core/forms/FormMens.h"
#include "core/system/Ajuda.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keys.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QTextCursor>
#include <QTextEdit>
#include <QTime>
#include <QVBoxLayout>

namespace {

// Kinds other than 1, 2 and 3 fall back to black.
QColor CorMensagem(int tipo)
{
    switch (tipo) {
    case 1:
        return QColor(0xff, 0, 0); // red
    case 2:
        return QColor(0x80, 0, 0); // maroon
    case 3:
        return QColor(0, 0x80, 0); // green
    default:
        return QColor(0, 0, 0);
    }
}

} // namespace

TFormProcesso::TFormProcesso(QWidget *parent) : TForm(parent)
{
    setObjectName(QStringLiteral("FormProcesso"));
    SetCaption(QStringLiteral("Processamento"));
    SetKeyPreview(true);
    SetClientSize(560, 380);
    auto *coluna = new QVBoxLayout(this);
    MemoLog = new QTextEdit(this);
    MemoLog->setObjectName(QStringLiteral("MemoLog"));
    MemoLog->setReadOnly(true);
    coluna->addWidget(MemoLog, 1);
    auto *linha = new QHBoxLayout;
    linha->addStretch(1);
    bbFechar = new TButton(QStringLiteral("&Fechar"), this);
    bbFechar->setObjectName(QStringLiteral("bbFechar"));
    bbFechar->OnClick = [this](QObject *) { Close(); };
    linha->addWidget(bbFechar);
    coluna->addLayout(linha);
    OnKeyDown = [this](QObject *sender, int &key, TShiftState shift) {
        FormKeyDown(sender, key, shift);
    };
}

void TFormProcesso::AdicionarMensagem(const QString &texto, int tipo)
{
    // A cursor of its own, moved to the end, keeps a click or selection in the log from changing
    // where the text goes.
    QTextCursor cursor(MemoLog->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat formato;
    formato.setForeground(QColor(0, 0, 0));
    cursor.insertText(QStringLiteral(" [") +
                          QTime::currentTime().toString(QStringLiteral("hh:mm:ss")) +
                          QStringLiteral("]"),
                      formato);
    formato.setForeground(CorMensagem(tipo));
    cursor.insertText(QStringLiteral(" ") + texto + QStringLiteral("\n"), formato);
    // ensureCursorVisible follows the widget's own cursor, so that one must be moved to the end
    // first for the log to scroll.
    MemoLog->setTextCursor(cursor);
    MemoLog->ensureCursorVisible();
    repaint();
    // Pending events run here, in the middle of the caller's method, so the window may be closed
    // by the time this returns.
    Application().ProcessMessages();
}

void TFormProcesso::FormKeyDown(QObject *, int &key, TShiftState)
{
    if (key == VK_ESCAPE) {
        key = 0;
        if (MostraMensagem(QStringLiteral("Deseja realmente desistir da operação?"),
                           MENS_CONFIRMACAO) == mrYes)
            Close();
    } else if (key == VK_UP || key == VK_DOWN) {
        // The key gives the direction, Down forward and Up back, so it is cleared only afterwards.
        SelectNext(nullptr, key == VK_DOWN);
        key = 0;
    } else if (key == VK_F1) {
        key = 0;
        AbreAjuda(0);
    }
}

TProcessamento::TProcessamento(TMetodo metodo, QWidget *form)
    : metodo_(std::move(metodo)), form_(form)
{
    // Tests the member, because the parameter has already been moved from.
    if (!metodo_)
        throw Exception(QStringLiteral("O evento de processamento não foi informado"));
}

void TProcessamento::Executar()
{
    janela_ = CreateForm<TFormProcesso>(form_);
    janela_->setWindowFlag(Qt::Window);
    janela_->setWindowFlag(Qt::WindowMinMaxButtonsHint, false);
    janela_->bbFechar->SetEnabled(false);
    janela_->Show();
    // Draws the window before the method starts, since the method may hold the thread for long
    // before its first message.
    janela_->repaint();
    Application().ProcessMessages();
    try {
        metodo_(janela_);
    } catch (...) {
        // The guarded pointer is null if the window was destroyed during the run. The exception
        // goes on either way.
        if (janela_) {
            janela_->Close();
            janela_->Release();
        }
        throw;
    }
    if (janela_) {
        janela_->bbFechar->SetEnabled(true);
        // Changing window flags hides a Qt widget that is already visible, which is why Show is
        // called again.
        janela_->setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
        janela_->Show();
    }
}
