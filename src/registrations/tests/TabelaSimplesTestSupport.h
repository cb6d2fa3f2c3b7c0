/*
 * Drives a code-table screen the way a user would and checks the outcome through the dialogs it
 * raises and the values left in the database. A test first queues the expected answers on the
 * shared dialog script, then performs the action that opens the dialog; the checks inside an
 * answer run only at that moment. The screen opened last is remembered so that it can be destroyed
 * after the test.
 */
#pragma once

// Fixture of the small code-table screens: the screen opened as the menu opens it, driven
// through its toolbar and edits with the dialogs scripted.

#include "CadastrosTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "core/listings/FormL2.h"
#include "core/printing/FormImpr.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBEdit.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/StatusBar.h"
#include "platform/ui/ToolBar.h"
#include "registrations/FormTabelaSimples.h"
#include "registrations/RegistroTelasCadastros.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

class TabelaSimplesTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { ConectaBancoTeste(); }

    void SetUp() override { IniciaSessaoTeste(); }

    void TearDown() override
    {
        // The QPointer turns null when the screen is destroyed during the test, so it isn't
        // deleted twice.
        if (tela_)
            delete tela_.data();
        EncerraTelasTeste();
    }

    // Opened by its form key, active so that focus and keys behave as with a user.
    template <class T> T &AbreTela(const QString &chave, QPointer<T> &variavel)
    {
        T &tela = AbreTelaAtiva(chave, variavel);
        // T must derive from TFormTabelaSimples for this assignment to compile. A second call
        // replaces the pointer, so TearDown then deletes only the later screen.
        tela_ = variavel.data();
        return tela;
    }

    static void Busca(TFormTabelaSimples &f, const Variant &chave)
    {
        // The key is the query's first parameter; closing and reopening runs the query again with
        // the new value. An unknown key leaves the dataset open but empty.
        f.Dados()->Close();
        f.Dados()->Params()[0].SetValue(chave);
        f.Dados()->Open();
    }

    static void Digita(TDBEdit *edit, const QString &texto) { DigitaOuApaga(edit, texto); }

    static QString Valor(const QString &sql, const Variant &parametros = Variant())
    {
        // Reads from the database rather than from the screen's edits, so a test sees what was
        // really stored.
        return VarToStr(RetornaValorSQL(sql, parametros));
    }

    void Responde(const QString &texto, TModalResult resultado)
    {
        // Text and result are captured by value because the lambda runs after this method has
        // returned. Only the end of the message is compared, so any text before it is ignored. A
        // mismatch fails the test but still answers the dialog.
        dialogs.AnswerForm("TFormMens", [texto, resultado](TForm &mens) {
            EXPECT_TRUE(mens.DialogText().endsWith(texto)) << mens.DialogText().toStdString();
            return resultado;
        });
    }

    // The listing's title and its rows (columns joined by a blank).
    void EsperaListagem(const QString &titulo, const QStringList &linhas)
    {
        dialogs.AnswerForm("TFormImpr", [titulo, linhas](TForm &form) -> TModalResult {
            auto &impr = dynamic_cast<TFormImpr &>(form);
            EXPECT_EQ(impr.TituloListagem, titulo);
            QStringList lidas;
            for (impr.Query1->First(); !impr.Query1->Eof(); impr.Query1->Next()) {
                QStringList colunas;
                for (int i = 0; i < impr.Query1->FieldCount(); ++i)
                    colunas << impr.Query1->Fields(i).AsString();
                // Fields 1 and ABC give "1 ABC", and an empty field still adds its blank. Row
                // order matters in the comparison below.
                lidas << colunas.join(u' ');
            }
            EXPECT_EQ(lidas, linhas);
            return mrCancel;
        });
    }

    // The search: checks the rows offered, then confirms the one whose column has the value.
    void EscolheNaBusca(const QString &coluna, const Variant &valor, int linhasEsperadas)
    {
        dialogs.AnswerForm("TFormL2", [coluna, valor, linhasEsperadas](TForm &form) {
            auto &d = dynamic_cast<TFormL2 &>(form);
            EXPECT_EQ(d.Consulta()->RecordCount(), linhasEsperadas);
            // Locate moves the cursor to the wanted row, which must happen before Enter is sent to
            // the grid.
            EXPECT_TRUE(d.Consulta()->Locate(coluna, valor));
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
            QApplication::sendEvent(d.DBGridB, &enter);
            // The result is left to the form's own handling of Enter, which sendEvent has already
            // delivered by now.
            return mrNone;
        });
    }

    // gtest builds a new fixture object for each test, so queued answers don't carry over; the
    // script outlives TearDown and is still there while the screen is destroyed.
    TScriptedDialogs dialogs;

private:
    QPointer<TFormTabelaSimples> tela_;
};
