#pragma once

#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

// Shows a form and makes it the active window, so focus moves and key events behave as with a
// user in front of it.
inline void ShowActive(TForm &form)
{
    form.Show();
    QApplication::setActiveWindow(&form);
    if (!QTest::qWaitForWindowActive(&form))
        ADD_FAILURE() << "the form did not become active";
}

// Presses and releases one key on the focused widget (the form when none has the focus).
inline void PressKey(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
                     const QString &text = QString())
{
    QWidget *target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QKeyEvent press(QEvent::KeyPress, qtKey, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, qtKey, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// Every test runs with a scripted responder whose failures fail the test, and with no
// application exception handler left over from another test.
class UiTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &failure) { ADD_FAILURE() << failure.toStdString(); });
        Application().OnException = nullptr;
        Application().ResetTerminated();
    }
    void TearDown() override
    {
        Application().OnException = nullptr;
        Application().ResetTerminated();
        Application().SetMainForm(nullptr);
    }

    // Answers every dialog of the test; a dialog without an answer fails it.
    TScriptedDialogs dialogs;
};
