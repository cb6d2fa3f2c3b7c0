#pragma once

#include "platform/ui/Form.h"

#include <QPointer>

#include <functional>

class TButton;
class QTextEdit;

// The processing window: a read-only log, coloured by kind, that a long run writes while it
// works, and "&Fechar" below it, enabled once the run ended well. Esc asks before closing,
// Up/Down move the focus, F1 opens the help at context 0.
class TFormProcesso : public TForm
{
    Q_OBJECT
public:
    explicit TFormProcesso(QWidget *parent = nullptr);

    QTextEdit *MemoLog;
    TButton *bbFechar;

    // Appends " [hh:mm:ss]" in black, then a blank and `texto` in the colour of `tipo` (0 black,
    // 1 red, 2 maroon, 3 green) and a line break, and shows it at once.
    void AdicionarMensagem(const QString &texto, int tipo = 0);

private:
    void FormKeyDown(QObject *sender, int &key, TShiftState shift);
};

// Runs a method inside the processing window owned by a form: the window shows with "&Fechar"
// disabled and no border icons; on success "&Fechar" is enabled, the window gets minimise and
// maximise icons and stays open; when the method raises, the window closes and the exception
// goes on to the caller.
class TProcessamento
{
public:
    using TMetodo = std::function<void(TFormProcesso *janela)>;

    // Raises "O evento de processamento não foi informado" without a method.
    TProcessamento(TMetodo metodo, QWidget *form);

    void Executar();
    // The window of the last run (null once it closed).
    TFormProcesso *Janela() const { return janela_; }

private:
    TMetodo metodo_;
    QWidget *form_;
    QPointer<TFormProcesso> janela_;
};
