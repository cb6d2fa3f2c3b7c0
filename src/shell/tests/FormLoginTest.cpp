/*
 * Exercises the login flow end to end against a real database, with the user's side scripted ahead
 * of time. A test queues dialog answers and expected messages, calls EfetuaLogin, which consumes
 * them as the dialog opens and reopens, and then checks the results. Those results are the global
 * Sessao, the rows of usuonline, the remembered values in the registry store and the messages
 * collected in vistas. Answers must be queued before the call, since EfetuaLogin returns only when
 * the login has succeeded or the user has left. One test skips the dialog and calls ConfereLogin
 * directly to check the competition for a session row.
 */
#include "shell/FormLogin.h"

#include "ShellTestSupport.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/system/UtilSistema.h"
#include "platform/db/TDatabase.h"
#include "platform/system/Paths.h"
#include "platform/ui/ComboBox.h"
#include "platform/ui/Edit.h"
#include "platform/ui/Label.h"
#include "platform/ui/SpeedButton.h"
#include "shell/Login.h"
#include "testsupport/TestInput.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QList>
#include <QTest>

class LoginTest : public ShellTest
{
protected:
    // Remembered values are cleared because they decide what the next dialog preselects; a
    // leftover company or user would change the first-dialog expectations. The two users are
    // chosen to differ in access: ana may enter both companies, bia has a valid password but no
    // company.
    void SetUp() override
    {
        ShellTest::SetUp();
        TRegistry registro;
        registro.OpenKey(QStringLiteral("\\Software\\Orvalek"), true);
        for (const QString &valor : registro.GetValueNames())
            registro.DeleteValue(valor);
        InsereEmpresa(5001, QStringLiteral("EMPRESA UM"));
        InsereEmpresa(5002, QStringLiteral("EMPRESA DOIS"));
        InsereUsuario(5100, QStringLiteral("ana"), QStringLiteral("Segredo1"), {5001, 5002});
        InsereUsuario(5101, QStringLiteral("bia"), QStringLiteral("outra"), {});
        // The support user is updated, not inserted, so its row has to exist already. Its password
        // is stored as an md5 digest, the form the login compares.
        Outro().Execute(
            QStringLiteral("update usu set ususenha = md5('suporte') where usulogin = 'plumvex'"));
    }

    // The next login dialog: types the values and presses "Entrar" (empresa: the code to choose,
    // 0 to keep the selection). The selection and the texts found are kept.
    void Entra(const char *login, const char *senha, int empresa = 0)
    {
        // The handler runs later, inside EfetuaLogin, after Entra has returned. It holds copies of
        // the two pointers, not of the text, so callers must pass strings that are still alive
        // then; literals are.
        dialogs.AnswerForm(QStringLiteral("TFormLogin"), [=, this](TForm &form) {
            auto &f = static_cast<TFormLogin &>(form);
            empresaMostrada << f.ComboEmp->Text();
            usuarioMostrado << f.EditUsuario->Text();
            // Sampled before the click, while the dialog is still waiting; once the login goes
            // ahead, the pending work has been read past and the answer would be false.
            aquecendo << dbvux().BackgroundPending();
            // Items read "code name", so the code is matched as a prefix: 5002 finds "5002 EMPRESA
            // DOIS". A shortened code such as 500 would match the first company that begins with
            // it.
            if (empresa > 0)
                f.ComboEmp->SetItemIndex(
                    f.ComboEmp->findText(QString::number(empresa), Qt::MatchStartsWith));
            f.EditUsuario->SetText(QString::fromLatin1(login));
            f.EditSenha->SetText(QString::fromLatin1(senha));
            f.spEntrar->Click();
            // The click has already set the dialog's result; mrNone leaves that result as it is.
            return mrNone;
        });
    }
    // Leaves through the exit button, which makes EfetuaLogin return false. It records what the
    // dialog showed, so a test can end with it to see what a failed attempt left in the fields.
    void Sai()
    {
        dialogs.AnswerForm(QStringLiteral("TFormLogin"), [this](TForm &form) {
            auto &f = static_cast<TFormLogin &>(form);
            empresaMostrada << f.ComboEmp->Text();
            usuarioMostrado << f.EditUsuario->Text();
            f.spSair->Click();
            return mrNone;
        });
    }

    static QString Registro(const char *valor) { return LeRegistro(QString::fromLatin1(valor)); }

    // One entry for each dialog answered by Entra or Sai, in order, so last() is the most recent
    // one. Tests that register their own handler add nothing here.
    QStringList empresaMostrada;
    QStringList usuarioMostrado;
    // Filled by Entra only, so its size can be smaller than that of the two lists above.
    QList<bool> aquecendo;
};

TEST_F(LoginTest, LoginCorretoPreencheASessaoEAbreASessaoDaEstacao)
{
    Entra("ana", "Segredo1");
    EXPECT_TRUE(EfetuaLogin());
    EXPECT_EQ(empresaMostrada, QStringList{QStringLiteral("5001 EMPRESA UM")});
    EXPECT_EQ(Sessao.CodigoEmpresa, 5001);
    EXPECT_EQ(Sessao.CodigoUsuario, 5100);
    EXPECT_EQ(Sessao.Login, QStringLiteral("ana"));
    EXPECT_EQ(Registro("usuario"), QStringLiteral("ana"));
    EXPECT_EQ(Registro("empresa"), QStringLiteral("5001"));
    // The row must carry this machine's address and a recent time, which ties it to this login.
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from usuonline where usuonlineempparcod = 5001 "
                                   "and usuonlineusuparcod = 5100 and usuonlineip = :0 and "
                                   "usuonlinedt > localtimestamp - interval '1 day'"),
                    Variant(LocalIPAddress())),
              1);
    // The company is also stored as a setting of the database session, where SQL can read it.
    // PostgreSQL raises an error for a custom setting that was never set, so a login that skipped
    // this step fails here too.
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select current_setting('orvalek.empresa')"), QString())
            .AsString(),
        QStringLiteral("5001"));
    // The global dialog pointer is null again once the login returns.
    EXPECT_FALSE(FormLogin);

    // The next start offers the remembered login and company.
    Entra("ana", "Segredo1", 5002);
    // The first login's row is still there and would bring up the question about an open session,
    // even from the same machine. Deleting it after queuing the answer is fine, because the answer
    // runs only inside EfetuaLogin.
    Outro().Execute(QStringLiteral("delete from usuonline"));
    EXPECT_TRUE(EfetuaLogin());
    EXPECT_EQ(usuarioMostrado.last(), QStringLiteral("ana"));
    EXPECT_EQ(Sessao.CodigoEmpresa, 5002);
    EXPECT_EQ(
        RetornaValorSQL(QStringLiteral("select current_setting('orvalek.empresa')"), QString())
            .AsString(),
        QStringLiteral("5002"));
    // No company is passed, so the selection stays as the dialog offers it: 5002, remembered from
    // the previous login, not the first item.
    Entra("ana", "Segredo1");
    Outro().Execute(QStringLiteral("delete from usuonline"));
    EXPECT_TRUE(EfetuaLogin());
    EXPECT_EQ(empresaMostrada.last(), QStringLiteral("5002 EMPRESA DOIS"));
}

// While the dialog waits for the user, the connection reads the tables the login and the main
// form use (one statement each, every one of the schema); the login reads past it unharmed.
TEST_F(LoginTest, ODialogoAqueceAConexaoEnquantoOUsuarioDigita)
{
    // Running the statements one at a time lets a failure name the statement that broke. The empty
    // piece after the last semicolon is skipped.
    for (const QByteArray &comando : TextoAquecimentoLogin().split(';')) {
        if (!comando.isEmpty()) {
            EXPECT_NO_THROW(Outro().Execute(QString::fromLatin1(comando))) << comando.constData();
        }
    }
    EXPECT_TRUE(TextoAquecimentoLogin().contains("select from usu limit 0;"));
    EXPECT_TRUE(TextoAquecimentoLogin().contains("select from menu limit 0;"));

    Entra("ana", "Segredo1");
    EXPECT_TRUE(EfetuaLogin());
    // Comparing with a one-element list checks two things: the dialog appeared once, and the
    // background reads were still pending at that moment.
    EXPECT_EQ(aquecendo, QList<bool>{true});
    EXPECT_FALSE(dbvux().BackgroundPending());
    EXPECT_FALSE(dbvux().InTransaction());
    EXPECT_EQ(Sessao.CodigoUsuario, 5100);
}

// Each refusal shows one message and reopens the dialog, so three attempts need three answers and
// three messages before Sai ends the loop.
TEST_F(LoginTest, SenhaErradaVoltaAoDialogoComOQueFoiDigitado)
{
    Entra("ana", "segredo1"); // the digest is compared exactly: case matters
    EsperaMensagem();
    Entra("ANA", "Segredo1"); // and so does the login
    EsperaMensagem();
    Entra("ninguem", "x");
    EsperaMensagem();
    Sai();
    EXPECT_FALSE(EfetuaLogin());
    // The size is asserted before the loop, because with no messages the loop would pass without
    // checking anything.
    ASSERT_EQ(vistas.size(), 3);
    for (const TMensagemVista &vista : vistas) {
        EXPECT_TRUE(vista.Texto.endsWith(QStringLiteral("Login e/ou senha incorretos!")))
            << vista.Texto.toStdString();
        EXPECT_EQ(vista.Titulo, QStringLiteral("Mensagem de Advertência"));
    }
    // The fourth dialog still shows the login typed in the third attempt.
    EXPECT_EQ(usuarioMostrado.last(), QStringLiteral("ninguem"));
    EXPECT_EQ(Sessao.CodigoUsuario, 0);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from usuonline")), 0);
    // Leaving still remembers the company.
    EXPECT_EQ(Registro("empresa"), QStringLiteral("5001"));
    // A missing value reads back as an empty string: the user is remembered only after a
    // successful login, unlike the company.
    EXPECT_EQ(Registro("usuario"), QString());
}

// The right password is not enough for bia, because access to the selected company is checked as
// well. The support user then enters with no access row set up here, and without adding a row to
// usuonline.
TEST_F(LoginTest, UsuarioSemAcessoAEmpresaEOSuporteSemSessao)
{
    Entra("bia", "outra");
    EsperaMensagem();
    Entra("plumvex", "suporte");
    EXPECT_TRUE(EfetuaLogin());
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.endsWith(
        QStringLiteral("O usuário digitado não possui acesso à empresa selecionada!")));
    EXPECT_EQ(Sessao.Login, LoginSuporte);
    EXPECT_EQ(Sessao.CodigoUsuario, 100);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from usuonline")), 0);
}

TEST_F(LoginTest, SessaoAbertaEmOutraMaquinaPerguntaSeAssume)
{
    // Two rows for ana in different companies show that taking over clears them all; the row for
    // bia must survive. The count goes from three rows to one after the yes, then to two after the
    // final login.
    Outro().Execute(
        QStringLiteral("insert into usuonline values (5001, 5100, '10.1.1.9', now()), "
                       "(5002, 5100, '10.1.1.9', now()), (5001, 5101, '10.1.1.8', now())"));
    // No: the session stays where it is.
    Entra("ana", "Segredo1");
    // Each round needs two answers: the reply to the question, then the notice that follows it.
    EsperaMensagem(mrNo);
    EsperaMensagem();
    // Yes: every session of the user goes, and the login is asked again.
    Entra("ana", "Segredo1");
    EsperaMensagem(mrYes);
    EsperaMensagem();
    Entra("ana", "Segredo1");
    EXPECT_TRUE(EfetuaLogin());

    ASSERT_EQ(vistas.size(), 4);
    const QString pergunta = QStringLiteral(
        "O usuário já esta logado na maquina: 10.1.1.9, deseja utilizar o login nesse computador?");
    EXPECT_TRUE(vistas[0].Texto.endsWith(pergunta)) << vistas[0].Texto.toStdString();
    EXPECT_EQ(vistas[0].Titulo, QStringLiteral("Mensagem de Confirmação"));
    EXPECT_TRUE(vistas[1].Texto.endsWith(QStringLiteral("Por favor, utilize outro usuário!")));
    EXPECT_TRUE(vistas[2].Texto.endsWith(pergunta));
    EXPECT_TRUE(vistas[3].Texto.endsWith(QStringLiteral("Por favor, realize novamente o login!")));
    // One row, not two: the takeover removed the one for 5002 as well, and the new login opened
    // only 5001.
    EXPECT_EQ(
        Conta(QStringLiteral("select count(*) from usuonline where usuonlineusuparcod = 5100")), 1);
    EXPECT_EQ(
        Valor(QStringLiteral("select usuonlineip from usuonline where usuonlineusuparcod = 5100"))
            .AsString(),
        LocalIPAddress());
    EXPECT_EQ(
        Conta(QStringLiteral("select count(*) from usuonline where usuonlineusuparcod = 5101")), 1);
}

TEST_F(LoginTest, SegundaEstacaoNaoPassaEnquantoAPrimeiraTemASessao)
{
    // Two workstations checking the same login: the first one's row makes the second one's
    // conditional insert fail, whatever the timing of their checks.
    DefineEmpresaSessao(5001);
    // The company has to be set beforehand because ConfereLogin does not receive it. Nobody holds
    // a session yet, so no question arises and a null callback is enough; the result is the user's
    // code.
    EXPECT_EQ(ConfereLogin(QStringLiteral("ana"), QStringLiteral("Segredo1"), nullptr), 5100);
    int perguntas = 0;
    EXPECT_THROW(ConfereLogin(QStringLiteral("ana"), QStringLiteral("Segredo1"),
                              [&](const QString &) {
                                  ++perguntas;
                                  // Refusing the takeover makes ConfereLogin throw, and the first
                                  // session's row stays.
                                  return false;
                              }),
                 Exception);
    EXPECT_EQ(perguntas, 1);
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from usuonline")), 1);
}

// The typed password never reaches the server: with every statement logged, the log holds its
// digest only.
TEST_F(LoginTest, SenhaDigitadaNaoChegaAoServidor)
{
    const QString log = qEnvironmentVariable("PG_LOCAL_DIR") + QStringLiteral("/server.log");
    if (!QFileInfo::exists(log))
        GTEST_SKIP() << "server log not found";
    // The user is created before statement logging is switched on for the application's
    // connection. The password is an unusual string, so finding it in the log could hardly be a
    // coincidence.
    InsereUsuario(5102, QStringLiteral("caio"), QStringLiteral("Xq7Senha9271"), {5001});
    dbvux().Execute(QStringLiteral("set log_statement = 'all'"));
    Entra("caio", "Xq7Senha9271");
    EXPECT_TRUE(EfetuaLogin());
    dbvux().Execute(QStringLiteral("reset log_statement"));
    QFile arquivo(log);
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    // The log is read into memory before the md5 comparison further down, which itself sends the
    // plain password to the server.
    const QByteArray texto = arquivo.readAll();
    EXPECT_FALSE(texto.contains("Xq7Senha9271"));
    EXPECT_TRUE(texto.contains(ResumoSenha(QStringLiteral("Xq7Senha9271")).toLatin1()));
    EXPECT_EQ(ResumoSenha(QStringLiteral("Xq7Senha9271")),
              Valor(QStringLiteral("select md5('Xq7Senha9271')")).AsString());
}

// A damaged options file never blocks the login: it is set aside (renamed), the user is told
// once, and the defaults apply.
TEST_F(LoginTest, RegistroDanificadoESeparadoEOLoginSegue)
{
    const QString arquivo = TRegistry::StoreFileName();
    {
        // The inner block closes the file, so the bytes are on disk before the login reads it.
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const char lixo[] = "[Software\\Orvalek]\n\x00\x01\xff\xfe lixo [[[\n=\n";
        // The length comes from sizeof because the text contains a zero byte, where a string
        // function would stop. Subtracting one drops only the final terminator.
        f.write(lixo, sizeof lixo - 1);
    }
    EsperaMensagem();
    Entra("ana", "Segredo1");
    EXPECT_TRUE(EfetuaLogin());
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.contains(QStringLiteral("estava danificado")))
        << vistas[0].Texto.toStdString();
    EXPECT_EQ(Sessao.CodigoUsuario, 5100);
    EXPECT_EQ(Registro("empresa"), QStringLiteral("5001"));
    EXPECT_EQ(Registro("usuario"), QStringLiteral("ana"));
    const QFileInfo info(arquivo);
    // The renamed copy carries a suffix after ".danificado-", hence the wildcard; exactly one must
    // exist.
    EXPECT_EQ(info.dir()
                  .entryList({info.fileName() + QStringLiteral(".danificado-*")}, QDir::Files)
                  .size(),
              1);
    // Told once: the next login says nothing.
    Outro().Execute(QStringLiteral("delete from usuonline"));
    Entra("ana", "Segredo1");
    EXPECT_TRUE(EfetuaLogin());
    EXPECT_EQ(vistas.size(), 1);
}

// A step after the session row was opened fails: the row does not stay behind, so the next
// login is not asked to take over a session that never started.
TEST_F(LoginTest, FalhaDepoisDaSessaoAbertaNaoDeixaASessao)
{
    dbvux().Execute(QStringLiteral(
        "create function public.set_config(text, text, boolean) returns text language plpgsql "
        "as $$ begin if exists (select 1 from usuonline) then raise exception 'falha simulada'; "
        "end if; return pg_catalog.set_config($1, $2, $3); end $$"));
    // PostgreSQL searches pg_catalog first unless the path names it. Listing it after public lets
    // the function above take the place of the built-in one.
    dbvux().Execute(QStringLiteral("set search_path = public, pg_catalog"));
    Entra("ana", "Segredo1");
    EsperaMensagem();
    Sai();
    EXPECT_FALSE(EfetuaLogin());
    // The path and the function are restored before the assertions, since a failing ASSERT leaves
    // the test at once and would skip the cleanup.
    dbvux().Execute(QStringLiteral("reset search_path"));
    dbvux().Execute(QStringLiteral("drop function public.set_config(text, text, boolean)"));
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.contains(QStringLiteral("falha simulada")))
        << vistas[0].Texto.toStdString();
    EXPECT_EQ(Conta(QStringLiteral("select count(*) from usuonline")), 0);
}

TEST_F(LoginTest, EmpresaLembradaQueNaoExisteMaisSelecionaAPrimeira)
{
    // No company has code 7777, so the dialog falls back to the first item.
    GravaRegistro(QStringLiteral("empresa"), QStringLiteral("7777"));
    Sai();
    EXPECT_FALSE(EfetuaLogin());
    EXPECT_EQ(empresaMostrada, QStringList{QStringLiteral("5001 EMPRESA UM")});
    // Leading spaces are skipped and digits are read up to the first other character: "12 LOJA -
    // 2" gives 12, and the later 2 is ignored. Empty text gives 0.
    EXPECT_EQ(TFormLogin::CodigoEmpresaEntrada(QStringLiteral("  12-LOJA")), 12);
    EXPECT_EQ(TFormLogin::CodigoEmpresaEntrada(QStringLiteral("12 LOJA - 2")), 12);
    EXPECT_EQ(TFormLogin::CodigoEmpresaEntrada(QString()), 0);
}

TEST_F(LoginTest, TeclasDoDialogo)
{
    dialogs.AnswerForm(QStringLiteral("TFormLogin"), [this](TForm &form) {
        auto &f = static_cast<TFormLogin &>(form);
        // Focus and key handling depend on the window being active, so the test waits for that
        // before sending keys.
        QApplication::setActiveWindow(&f);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&f));
        EXPECT_EQ(f.Caption(), QStringLiteral("Orvalek - Sistema Integrado de Gestão"));
        EXPECT_EQ(f.EditSenha->echoMode(), QLineEdit::Password);
        f.EditUsuario->SetFocus();
        f.EditUsuario->SetText(QStringLiteral("ana"));
        // Return in the user field only moves on to the password; the result is still mrNone, so
        // nothing was confirmed.
        QTest::keyClick(f.EditUsuario, Qt::Key_Return);
        EXPECT_TRUE(f.EditSenha->hasFocus());
        EXPECT_EQ(f.ModalResult(), mrNone);

        // Letters in upper case without Shift: Caps Lock is on.
        TypeText(f.EditSenha, QStringLiteral("SEGREDO"));
        EXPECT_TRUE(f.LabelCapsLock->isVisible());
        EXPECT_TRUE(f.LabelCapsLock2->isVisible());
        f.EditSenha->SetText(QString());
        // The field was emptied first, so these two calls build "Segredo1". The warning is checked
        // after the lower case letters, which show that Caps Lock is off.
        TypeText(f.EditSenha, QStringLiteral("S"));
        TypeText(f.EditSenha, QStringLiteral("egredo1"));
        EXPECT_FALSE(f.LabelCapsLock->isVisible());

        // The dialog as shown to the user, for a look at it.
        f.grab().save(QCoreApplication::applicationDirPath() + QStringLiteral("/FormLogin.png"));

        // In the password field Return confirms, just as the enter button does.
        QTest::keyClick(f.EditSenha, Qt::Key_Return);
        EXPECT_EQ(f.ModalResult(), mrOk);
        return mrNone;
    });
    EXPECT_TRUE(EfetuaLogin());
    // Esc leaves the dialog.
    dialogs.AnswerForm(QStringLiteral("TFormLogin"), [](TForm &form) {
        QApplication::setActiveWindow(&form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        QTest::keyClick(&form, Qt::Key_Escape);
        return mrNone;
    });
    // The session row of the first login can stay this time: Esc leaves before any credentials are
    // checked.
    EXPECT_FALSE(EfetuaLogin());
}
