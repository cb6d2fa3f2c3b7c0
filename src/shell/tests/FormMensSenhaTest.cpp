/*
 * Tests the password confirmation that ConfirmaAcaoComSenha shows before a sensitive action. Each
 * test queues an answer for the dialog first, because the call returns only after the dialog has
 * closed. The answer works the real edit and buttons and then returns mrNone, so the result under
 * test comes from the dialog's own handlers. Refusals also need EsperaMensagem before the call,
 * and the messages shown gather in vistas.
 */
#include "shell/FormMensSenha.h"

#include "ShellTestSupport.h"
#include "core/data/Sessao.h"
#include "core/forms/RegistroForms.h"
#include "platform/ui/Button.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Memo.h"

#include <QApplication>
#include <QTest>

class ConfirmaSenhaTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InsereUsuario(5100, QStringLiteral("ana"), QStringLiteral("Segredo1"), {});
        // The session must name the user just inserted: without SQL from the caller, the typed
        // password is checked against this login's.
        Sessao.Login = QStringLiteral("ana");
        Sessao.CodigoUsuario = 5100;
    }

    // The next confirmation: types the password and presses a button of the dialog.
    void Responde(const char *senha, const char *botao, QString *memo = nullptr,
                  bool *rolagem = nullptr)
    {
        // The lambda runs later, inside the confirmation, and copies only the pointers, so memo
        // and rolagem must outlive that call.
        dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [=](TForm &form) {
            auto &f = static_cast<TFormMensSenha &>(form);
            // Memo and scroll bar are read before the click, while the dialog is still open.
            if (memo)
                *memo = f.Memo1->Text();
            if (rolagem)
                *rolagem = f.Memo1->ScrollBars() == ssVertical;
            f.EditSenha->SetText(QString::fromLatin1(senha));
            f.Component<TBitBtn>(QString::fromLatin1(botao))->Click();
            return mrNone;
        });
    }
};

// While it is shown, the confirmation is the auxiliary window that screens bring to front.
TEST_F(ConfirmaSenhaTest, ConfirmacaoEAJanelaAuxiliarEnquantoAberta)
{
    dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [](TForm &form) {
        TJanelaAuxiliar qual{};
        EXPECT_EQ(JanelaAuxiliarAberta(&qual), &form);
        EXPECT_EQ(qual, TJanelaAuxiliar::FormMensSenha);
        auto &f = static_cast<TFormMensSenha &>(form);
        f.EditSenha->SetText(QStringLiteral("Segredo1"));
        f.bbOk->Click();
        return mrNone;
    });
    EXPECT_EQ(ConfirmaAcaoComSenha(QStringLiteral("Excluir o título?")), mrYes);
    // Once the confirmation returns, no auxiliary window may remain registered.
    EXPECT_EQ(JanelaAuxiliarAberta(), nullptr);
}

TEST_F(ConfirmaSenhaTest, ResultadosDaConfirmacao)
{
    QString memo;
    Responde("Segredo1", "bbOk", &memo);
    EXPECT_EQ(ConfirmaAcaoComSenha(QStringLiteral("Excluir o título?")), mrYes);
    // The memo opens with the login in capitals, then the caller's text on the next line.
    EXPECT_EQ(memo, QStringLiteral("ANA\r\nExcluir o título?"));
    EXPECT_TRUE(vistas.isEmpty());

    // Only the case of the first letter differs, and that is enough for a refusal.
    Responde("segredo1", "bbOk");
    EsperaMensagem();
    EXPECT_EQ(ConfirmaAcaoComSenha(QStringLiteral("x")), mrNo);

    // Cancel gives mrNo even with the right password typed, while Escape below gives mrCancel;
    // both show the message.
    Responde("Segredo1", "bbCancel");
    EsperaMensagem();
    EXPECT_EQ(ConfirmaAcaoComSenha(QStringLiteral("x")), mrNo);

    dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [](TForm &form) {
        // Key events and focus depend on the dialog being the active window.
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_Escape);
        return mrNone;
    });
    EsperaMensagem();
    EXPECT_EQ(ConfirmaAcaoComSenha(QStringLiteral("x")), mrCancel);

    // Enter in the password runs the same check as OK.
    dialogs.AnswerForm(QStringLiteral("TFormMensSenha"), [](TForm &form) {
        auto &f = static_cast<TFormMensSenha &>(form);
        QApplication::setActiveWindow(&f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_TRUE(f.EditSenha->hasFocus());
        f.EditSenha->SetText(QStringLiteral("Segredo1"));
        QTest::keyClick(f.EditSenha, Qt::Key_Return);
        return mrNone;
    });
    EXPECT_EQ(ConfirmaAcaoComSenha(QStringLiteral("x")), mrYes);

    // Three messages: wrong password, Cancel and Escape. The two accepted confirmations add none.
    ASSERT_EQ(vistas.size(), 3);
    for (const TMensagemVista &vista : vistas) {
        EXPECT_TRUE(vista.Texto.endsWith(QStringLiteral("Senha Incorreta!")));
        EXPECT_EQ(vista.Titulo, QStringLiteral("Mensagem de Advertência"));
    }
}

TEST_F(ConfirmaSenhaTest, SQLDoChamadorEBarraDeRolagem)
{
    // Starts as true so that the false expected below proves the answer ran and wrote it.
    bool rolagem = true;
    Responde("qualquer", "bbOk", nullptr, &rolagem);
    // The caller's SQL replaces the user's password check: "qualquer" is not ana's password, yet
    // its MD5 arrives as :0 and matches.
    EXPECT_EQ(ConfirmaAcaoComSenha(QStringLiteral("1\n2\n3\n4\n5\n6"),
                                   QStringLiteral("select 1 where :0 = md5('qualquer')")),
              mrYes);
    EXPECT_FALSE(rolagem); // seven lines with the login

    Responde("Segredo1", "bbOk", nullptr, &rolagem);
    // Ten lines plus the login make eleven, enough to bring up the scroll bar.
    EXPECT_EQ(ConfirmaAcaoComSenha(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10")), mrYes);
    EXPECT_TRUE(rolagem);
}
