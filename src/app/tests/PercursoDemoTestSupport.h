#pragma once

// What the walks of a new user on the demonstration company share: the demo rows loaded once per
// process; for each test the demo user in the demo company, the screens registered as start-up
// registers them, a message nobody answers failing the test and an error shown as the program
// shows it; afterwards the screens still listed as open freed and every scripted answer used.
#include "app/RegistroSubsistemas.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "core/forms/FormMens.h"
#include "core/forms/RegistroForms.h"
#include "core/validation/Excecoes.h"
#include "platform/rtl/Exceptions.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptedDialogs.h"
#include "shell/RegistroTelas.h"
#include "testsupport/DemoTestSupport.h"
#include "testsupport/TestDatabase.h"
#include "testsupport/ValoresLidos.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace percurso_demo {

constexpr int EmpresaDemo = 1;
constexpr int UsuarioDemo = 2; // the login "demo"

class PercursoDemoTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        TestDatabase::Conecta(dbvux());
        TControleTransacao::DefinirBanco(&dbvux());
        TestDatabase::CarregaDemo();
    }

    void SetUp() override
    {
        TScriptedDialogs::SetDefaultFailureHandler(
            [](const QString &falha) { ADD_FAILURE() << falha.toStdString(); });
        Application().OnException = [](QObject *, const Exception &e) {
            MostraMensagem(TextoExcecao(e), MENS_ADVERTENCIA);
        };
        ReiniciaSessao();
        DefineEmpresaSessao(EmpresaDemo);
        Sessao.CodigoUsuario = UsuarioDemo;
        Sessao.Login = QStringLiteral("demo");
        // As start-up reads it from the company's configuration.
        Sessao.NivelMaximoCentroCusto = teste::Inteiro(
            QStringLiteral("select conf_nivel_maximo_cc from conf where confempparcod = :0"),
            EmpresaDemo);
        LimpaRegistroTelas();
        RegistraSubsistemas();
    }

    // After the test's own screens were freed.
    void TearDown() override
    {
        LiberaListaForms(ListaFormsAbertos);
        LimpaRegistroTelas();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application().OnException = nullptr;
        ReiniciaSessao();
        EXPECT_EQ(dialogs.PendingAnswers(), 0);
    }

    TScriptedDialogs dialogs;
};

} // namespace percurso_demo
