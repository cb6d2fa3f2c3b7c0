/*
 * Exercises the password dialog and then proves the result from outside, by logging in and by
 * reading the stored digest. Each test prepares its actions in a callback with AnswerForm, and
 * these run while the dialog is open, so the callback has to be set before the dialog is shown.
 * The fixture seeds the user ana with the password Antiga1 and registers the user screens, which
 * lets the dialog be opened by its menu key.
 */
#include "shell/FrmAlterarSenha.h"

#include "UsuarioTestSupport.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "shell/Login.h"
#include "shell/MenuDispatcher.h"
#include "shell/RegistroTelas.h"
#include "shell/RegistroTelasUsuarios.h"

#include <QTest>

class AlterarSenhaTest : public UsuarioTest
{
protected:
    void SetUp() override
    {
        UsuarioTest::SetUp();
        InsereUsuario(5100, QStringLiteral("ana"), QStringLiteral("Antiga1"), {5001});
        Sessao.Login = QStringLiteral("ana");
        Sessao.CodigoUsuario = 5100;
        DefineEmpresaSessao(5001);
        // Emptied before registering and again in TearDown, so no key leaks in from or out to
        // another test.
        LimpaRegistroTelas();
        RegistrarTelasUsuarios();
    }
    void TearDown() override
    {
        LimpaRegistroTelas();
        UsuarioTest::TearDown();
    }

    // Turns the login check into yes or no; any Exception counts as a refusal, whatever its
    // reason.
    bool Entra(const QString &senha)
    {
        try {
            ConfereLogin(QStringLiteral("ana"), senha, nullptr);
        } catch (const Exception &) {
            return false;
        }
        // Clears the online rows after a successful login, so that it cannot influence the next
        // call.
        Outro().Execute(QStringLiteral("delete from usuonline"));
        return true;
    }
};

TEST_F(AlterarSenhaTest, ConfereAtualEConfirmacaoEGravaONovoDigest)
{
    struct Caso
    {
        const char *atual;
        const char *nova;
        const char *confirmacao;
        const char *mensagem;
    };
    // The order matters: the three refused tries must leave Antiga1 valid, since the last one
    // still gives it as the current password.
    const Caso casos[] = {
        {"errada", "Nova2", "Nova2", "Senha atual não confere"},
        {"Antiga1", "Nova2", "Nova3", "Nova senha não confere com a confirmação"},
        // An empty password is refused: anyone knowing the login would get in.
        {"Antiga1", "", "", "Informe a nova senha."},
        {"Antiga1", "Nova2", "Nova2", "Senha alterada com sucesso."},
    };
    QStringList esperadas;
    // The dialog comes from the menu key; it stays open after each try, "Sair" closes it.
    dialogs.AnswerForm(QStringLiteral("TFrmAlterarSenha"), [&](TForm &form) {
        auto &f = static_cast<TFrmAlterarSenha &>(form);
        EXPECT_EQ(f.EditSenhaAnt->PasswordChar(), u'*');
        for (const Caso &caso : casos) {
            f.EditSenhaAnt->SetText(QString::fromUtf8(caso.atual));
            f.EditSenhaNova->SetText(QString::fromUtf8(caso.nova));
            f.EditSenhaConfNova->SetText(QString::fromUtf8(caso.confirmacao));
            // Announced once per try, because each click ends in exactly one message, refusal or
            // success.
            EsperaMensagem();
            f.btnAlterarSenha->Click();
            esperadas << QString::fromUtf8(caso.mensagem);
            EXPECT_TRUE(f.isVisible());
        }
        f.btnSair->Click();
        // The click on btnSair has already closed the dialog, so no further result is given.
        return mrNone;
    });
    // The callback runs inside this call, so esperadas is filled by the time it returns.
    ASSERT_TRUE(AbrirTelaPorMenuForm(QStringLiteral("frmalterarsenha")));
    EXPECT_EQ(TextosVistos(), esperadas);
    EXPECT_EQ(vistas.last().Titulo, QStringLiteral("Mensagem de Informação"));

    EXPECT_TRUE(Entra(QStringLiteral("Nova2")));
    EXPECT_FALSE(Entra(QStringLiteral("Antiga1")));
    // Compared on the server: the column must hold the md5 digest of the new password, not its
    // text.
    EXPECT_EQ(Valor(QStringLiteral("select ususenha = md5('Nova2') from usu where usulogin = "
                                   "'ana'"))
                  .AsBoolean(),
              true);
}

TEST_F(AlterarSenhaTest, EnterPassaParaAProximaCaixa)
{
    dialogs.AnswerForm(QStringLiteral("TFrmAlterarSenha"), [](TForm &form) {
        auto &f = static_cast<TFrmAlterarSenha &>(form);
        // A control reports focus only inside the active window, so the test activates the dialog
        // and waits before pressing keys.
        QApplication::setActiveWindow(&f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        f.EditSenhaAnt->SetFocus();
        QTest::keyClick(f.EditSenhaAnt, Qt::Key_Return);
        EXPECT_TRUE(f.EditSenhaNova->hasFocus());
        QTest::keyClick(f.EditSenhaNova, Qt::Key_Return);
        EXPECT_TRUE(f.EditSenhaConfNova->hasFocus());
        QTest::keyClick(&f, Qt::Key_Escape);
        return mrNone;
    });
    MostraAlterarSenha();
    // Escape left the dialog without saving, so the old password still logs in.
    EXPECT_TRUE(Entra(QStringLiteral("Antiga1")));
}
