#pragma once

#include "platform/rtl/Exceptions.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class TCustomMemo;

// A bad text typed in a memo (the reason of a cancellation …): carries the memo. Callers catch
// it apart from other errors and call Mostrar. It stands beside TExcecaoEdit
// (core/validation/Excecoes.h) and is built in Excecoes.cpp.
class TExcecaoMemo : public Exception
{
public:
    // With foco, the memo takes the focus at once (when it can take it).
    TExcecaoMemo(const QString &mensagem, bool foco, TCustomMemo *memo);
    QString ClassName() const override { return QStringLiteral("TExcecaoMemo"); }
    // The memo; null once it is gone.
    TCustomMemo *Memo() const;
    // Focuses the memo and shows the message as a warning (MostraMensagem, flag 4); no page of
    // the screen is switched.
    void Mostrar() const;

private:
    TCustomMemo *memo_;
    QPointer<QWidget> widget_;
};

// The memo check of the standard checks (Validar, core/validation/Excecoes.h).
class ValidarMemo
{
public:
    // Raises TExcecaoMemo carrying the memo when its whole text is '' (a text of only blanks or
    // line breaks passes): `mensagem`, or "Preencha o campo: " + the memo's hint when it is ''.
    static void MemoPreenchido(TCustomMemo *memo, const QString &mensagem = QString(),
                               bool foco = true);
};
