#pragma once

// Pieces shared by the fixtures of the registration screen tests: the test database, the
// session every test starts from, the screen opened as the menu opens it, and the user's
// clicks, typing and answers to messages.

#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/tests/FormsTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/Form.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

// Once per suite: the test database, and transactions on it.
inline void ConectaBancoTeste()
{
    TestDatabase::Conecta(dbvux());
    TControleTransacao::DefinirBanco(&dbvux());
}

// Before each test: a dialog no test scripted fails it, no exception handler, the support
// login (every right) and the screens registered as the menu knows them.
inline void IniciaSessaoTeste()
{
    TScriptedDialogs::SetDefaultFailureHandler(
        [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
    Application().OnException = nullptr;
    ReiniciaSessao();
    Sessao.Login = LoginSuporte; // every right
    LimpaRegistroTelas();
    RegistrarTelasCadastros();
}

// After each test: the open screens released, the registry emptied, deferred deletions run
// and the session cleared.
inline void EncerraTelasTeste()
{
    LiberaListaForms(ListaFormsAbertos);
    LimpaRegistroTelas();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Application().OnException = nullptr;
    ReiniciaSessao();
}

// Opened by its form key as the menu opens it, active so that focus and keys behave as with
// a user.
template <class T> T &AbreTelaAtiva(const QString &chave, QPointer<T> &tela)
{
    EXPECT_TRUE(AbrirTelaPorMenuForm(chave));
    EXPECT_FALSE(tela.isNull());
    QApplication::setActiveWindow(tela);
    EXPECT_TRUE(QTest::qWaitForWindowActive(tela));
    return *tela;
}

// The edit's whole text replaced by typing.
inline void Digita(TDBEdit *edit, const QString &texto)
{
    edit->SetFocus();
    edit->SelectAll();
    TypeText(edit, texto);
}

// As Digita; an empty text clears the edit with Delete instead.
inline void DigitaOuApaga(TDBEdit *edit, const QString &texto)
{
    edit->SetFocus();
    edit->SelectAll();
    if (texto.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
        return;
    }
    TypeText(edit, texto);
}
