#pragma once

#include "core/data/Sessao.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

// Shows a form and makes it the active window, so focus and keys behave as with a user.
inline void MostraAtivo(TForm &form)
{
    form.Show();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form))
        ADD_FAILURE() << "the form did not become active";
}

// Presses and releases one key on the focused widget (the active window when none has it).
inline void Tecla(int qtKey, const QString &texto = QString(),
                  Qt::KeyboardModifiers modificadores = Qt::NoModifier)
{
    QWidget *alvo = QApplication::focusWidget();
    if (!alvo)
        alvo = QApplication::activeWindow();
    ASSERT_NE(alvo, nullptr);
    QKeyEvent press(QEvent::KeyPress, qtKey, modificadores, texto);
    QApplication::sendEvent(alvo, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modificadores, texto);
    QApplication::sendEvent(alvo, &release);
}

// Runs the deletions the forms asked for (Release, close action caFree).
inline void ProcessaLiberacoes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A PNG of a widget in the folder of the test program (the build folder), as the user sees it:
// layouts still waiting for their pass (a panel whose caption just grew) laid out first.
inline QString SalvaImagem(QWidget &widget, const QString &nome)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QString arquivo = QDir(QCoreApplication::applicationDirPath()).filePath(nome);
    widget.grab().save(arquivo);
    return arquivo;
}

// Every test runs with a scripted responder whose failures fail the test, a known login and no
// exception handler left over from another test.
class FormsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = nullptr;
        Application().ResetTerminated();
        ReiniciaSessao();
        Sessao.Login = QStringLiteral("maria");
    }
    void TearDown() override
    {
        Application().OnException = nullptr;
        Application().ResetTerminated();
        ProcessaLiberacoes();
        ReiniciaSessao();
    }

    TScriptedDialogs dialogs;
};

// A click as the user makes it: what escapes goes to the application's handler.
inline void Clica(TToolButton *botao)
{
    SafeCall(botao, [botao] { botao->Click(); });
}

// Answers the next message box (TFormMens) whose text ends with / contains the given text.
inline void RespondeMensagem(TScriptedDialogs &dialogs, const QString &texto,
                             TModalResult resultado)
{
    dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().endsWith(texto)) << mens.DialogText().toStdString();
        return resultado;
    });
}

// `durante` runs while the box is up (what the user could do before answering).
inline void RespondeMensagemContendo(TScriptedDialogs &dialogs, const QString &texto,
                                     TModalResult resultado = mrOk,
                                     const std::function<void()> &durante = {})
{
    dialogs.AnswerForm("TFormMens", [texto, resultado, durante](TForm &mens) {
        EXPECT_TRUE(mens.DialogText().contains(texto)) << mens.DialogText().toStdString();
        if (durante)
            durante();
        return resultado;
    });
}
