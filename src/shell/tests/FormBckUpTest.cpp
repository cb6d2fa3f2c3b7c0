/*
 * Drives the backup screen against a local line server and checks its log, its execute button and
 * its messages when the service answers, stays silent, or is abandoned by closing the screen. The
 * fixture stores a temporary installation folder in the company's configuration and points the
 * connection parameters at 127.0.0.1. A test then writes the start-up file with the server's port
 * and sets the greeting before it clicks, because the click runs the request to its end before
 * returning.
 */
#include "shell/FormBckUp.h"

#include "ShellTestSupport.h"
#include "platform/ui/Memo.h"
#include "platform/ui/ToolBar.h"
#include "testsupport/QtPrinters.h"

#include "testsupport/TestServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString kProblema = QStringLiteral("Problema no backup! Contate o suporte técnico.\r\n");

// The company's installation folder holds the start-up file; the backup service listens on
// 127.0.0.1, the database server of the shared connection's data source.
class FormBckUpTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(servidor.Listen());
        InsereEmpresa(5301, QStringLiteral("EMPRESA BACKUP"));
        Outro().Execute(
            QStringLiteral("update conf set confdirinst = :0 where confempparcod = 5301"),
            Variant(instalacao.path()));
        DefineEmpresaSessao(5301);
        Sessao.Login = QStringLiteral("ana");
        TDatabaseParams fonte = dbvux().Params();
        fonte.Servername = QStringLiteral("127.0.0.1");
        dbvux().SetParams(fonte); // the open connection stays as it is
        arquivo = instalacao.filePath(QStringLiteral("orvalek/startOrvalek.INI"));
        form = CreateForm<TFormBckUp>();
        FormBckUp = form;
    }
    void TearDown() override
    {
        // The pointer is already null when a test has closed and released the form, and then this
        // deletes nothing.
        delete form.data();
        dbvux().SetConnectionString(TestDatabase::ConnectionString());
        ShellTest::TearDown();
    }
    void EscrevePorta(quint16 porta)
    {
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Backup]\r\nPorta=" + QByteArray::number(porta) + "\r\n");
    }
    void Executa()
    {
        SafeCall(form->tbExecutar, [this] { form->tbExecutar->Click(); });
    }

    QTemporaryDir instalacao;
    QString arquivo;
    TTestLineServer servidor;
    QPointer<TFormBckUp> form;
};

TEST_F(FormBckUpTest, TheServicesLinesFillTheLog)
{
    EXPECT_EQ(TFormBckUp::HostBackup(), QStringLiteral("127.0.0.1"));

    // No start-up file yet.
    EsperaMensagem();
    Executa();
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(
        vistas[0].Texto.endsWith(QStringLiteral("Não foi possível encontrar o arquivo:") + arquivo))
        << vistas[0].Texto.toStdString();
    EXPECT_EQ(vistas[0].Titulo, QStringLiteral("Mensagem de Advertência"));
    EXPECT_EQ(form->MemoLog->Text(), QStringLiteral("Acessando arquivo: ") + arquivo);

    EscrevePorta(servidor.Port());
    // The blank line and the z!!! line are sent but must not reach the log. \xed is the Latin-1
    // byte for í; the literal is split after it because the d of "do" would otherwise be read as
    // another hex digit.
    servidor.Greeting = {"Iniciando backup\r\n", "\r\n", "Gerando arquivo\r\n",
                         "Backup conclu\xed"
                         "do\r\n",
                         "z!!!\r\n"};
    vistas.clear();
    Executa();
    EXPECT_TRUE(vistas.isEmpty());
    EXPECT_EQ(form->MemoLog->Text(),
              QStringLiteral("Iniciando backup\r\nGerando arquivo\r\nBackup concluído"));
    EXPECT_FALSE(form->Executando());
    EXPECT_TRUE(form->tbExecutar->Enabled());
}

TEST_F(FormBckUpTest, AServiceThatNeverAnswersEndsWithTheTimeOutWarning)
{
    EscrevePorta(servidor.Port());
    // The limit is in milliseconds: 400 here is the "0,4 segundos" of the expected message.
    form->Servico().SetTempoLimiteLeitura(400);
    EsperaMensagem();
    QElapsedTimer relogio;
    relogio.start();
    Executa();
    EXPECT_LT(relogio.elapsed(), 10000);
    ASSERT_EQ(vistas.size(), 1);
    EXPECT_TRUE(vistas[0].Texto.endsWith(
        kProblema + QStringLiteral("O servidor 127.0.0.1:%1 não respondeu em 0,4 segundos.")
                        .arg(servidor.Port())))
        << vistas[0].Texto.toStdString();
    EXPECT_EQ(form->MemoLog->Text(), QString()); // emptied when the connection opened
    EXPECT_EQ(servidor.Connections, 1);
    EXPECT_TRUE(form->tbExecutar->Enabled());
}

TEST_F(FormBckUpTest, ClosingTheScreenWhileWaitingCancelsTheRequestAndThenCloses)
{
    EscrevePorta(servidor.Port());
    servidor.Greeting = {"Iniciando backup\r\n"};
    // With a 30-second limit, finishing in under 10 seconds shows that closing ended the wait, not
    // the time-out.
    form->Servico().SetTempoLimiteLeitura(30000);
    bool executandoAoFechar = false;
    // Fires while Executa is still waiting further down the stack. Using the form as context drops
    // the timer if the form is destroyed first.
    QTimer::singleShot(300, form, [this, &executandoAoFechar] {
        executandoAoFechar = form->Executando();
        form->Close();
        EXPECT_TRUE(form); // still there: the request is on the stack
    });
    QElapsedTimer relogio;
    relogio.start();
    Executa();
    EXPECT_LT(relogio.elapsed(), 10000);
    EXPECT_TRUE(executandoAoFechar);
    EXPECT_TRUE(vistas.isEmpty()); // canceled quietly
    // Close leaves a deferred deletion pending, and no event loop runs here to deliver it, so it
    // is sent by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(form);
    EXPECT_FALSE(FormBckUp);
}

} // namespace
