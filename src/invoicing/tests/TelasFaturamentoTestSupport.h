#pragma once

// The invoicing screens' tests: the invoicing database fixture, the screens registered as the
// menu knows them, every right, a message answered by the script, and the user's typing.
#include "FaturamentoTestSupport.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/validation/Excecoes.h"
#include "invoicing/RegistroFaturamento.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ToolBar.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

namespace faturamento_teste {

// On any invoicing fixture (the plain one by default; the billing screens take the one with
// orders).
template <class Base = FaturamentoTest> class TelaFaturamentoTestBase : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = [](QObject *, const Exception &e) {
            MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        };
        Sessao.Login = LoginSuporte; // every right
        LimpaRegistroTelas();
        RegistrarTelasFaturamento();
    }

    void TearDown() override
    {
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().OnException = nullptr;
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
        Base::TearDown();
    }

    // Opened by its form key as the menu opens it, active so that focus and keys behave as
    // with a user.
    template <class T> T &Abre(const QString &chave, QPointer<T> &tela)
    {
        EXPECT_TRUE(AbrirTelaPorMenuForm(chave));
        EXPECT_FALSE(tela.isNull());
        QApplication::setActiveWindow(tela);
        EXPECT_TRUE(QTest::qWaitForWindowActive(tela));
        return *tela;
    }

    // The next message must end with `texto`; answered with `resultado`.
    void Responde(const QString &texto, TModalResult resultado = mrOk)
    {
        dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(texto)) << mens.DialogText().toStdString();
            return resultado;
        });
    }

    static void Clica(TToolButton *botao)
    {
        SafeCall(botao, [botao] { botao->Click(); });
    }

    // The whole text of the control selected (as with the mouse: a numeric edit's key filter
    // takes Ctrl+A away) and replaced by typing.
    static void Digita(QWidget *controle, const QString &texto)
    {
        controle->setFocus();
        if (auto *linha = qobject_cast<QLineEdit *>(controle))
            linha->selectAll();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(controle))
            memo->selectAll();
        QTest::keyClick(controle, Qt::Key_Delete);
        TypeText(controle, texto);
    }

    static void Grava(QWidget &tela, const QString &arquivo)
    {
        tela.grab().save(QDir(QCoreApplication::applicationDirPath()).filePath(arquivo));
    }

    TScriptedDialogs dialogs;
};

using TelaFaturamentoTest = TelaFaturamentoTestBase<>;

} // namespace faturamento_teste
