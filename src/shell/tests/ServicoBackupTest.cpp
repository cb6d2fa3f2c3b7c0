/*
 * Runs TServicoBackup against a scripted line server on this machine and checks what a caller
 * sees: the outcome, the warning text and the log. The fixture tests work on a start-up INI in a
 * temporary folder, script what the server says on connecting, and call Executar, which returns
 * only when the run has ended. The two tests outside the fixture cover how the INI path is built
 * and how the installation folder is read from the database.
 */
#include "shell/ServicoBackup.h"
#include "platform/db/TDatabase.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include "testsupport/TestServers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using TSituacao = TServicoBackup::TSituacao;

// A Falha warning starts with this text and the reason follows directly, so the closing line break
// puts the reason on a line of its own.
const QString kProblema = QStringLiteral("Problema no backup! Contate o suporte técnico.\r\n");

// Mind the two similar members: servico_ is the scripted server, servico the object under test.
class ServicoBackupTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here makes gtest skip the test body, so no test runs without its server.
        ASSERT_TRUE(servico_.Listen());
        // Only the path is worked out; no file exists yet, and
        // AMissingFileOrPortEndsWithTheirWarnings relies on that.
        arquivo = TServicoBackup::ArquivoInicio(pasta.path());
        // Keeps one joined snapshot per change, so a test can still find log states that a later
        // step of the run has wiped.
        servico.LogAlterado = [this](const QStringList &log) { historico.append(log.join('|')); };
        // In milliseconds: 300 further down is reported as 0,3 segundos.
        servico.SetTempoLimiteLeitura(3000);
    }
    void EscreveArquivo(const QByteArray &texto)
    {
        // The subfolder is not there in a fresh temporary folder. mkpath also succeeds when it
        // exists, and WriteOnly truncates, so a test may write the file repeatedly.
        QDir().mkpath(QFileInfo(arquivo).path());
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto);
    }
    void EscrevePorta(quint16 porta)
    {
        // The port sits in the second section, so the reader has to find [Backup] and not just
        // take the first key.
        EscreveArquivo("[Geral]\r\nx=1\r\n[Backup]\r\nPorta=" + QByteArray::number(porta) + "\r\n");
    }

    QTemporaryDir pasta;
    QString arquivo;
    TTestLineServer servico_;
    TServicoBackup servico;
    QStringList historico; // the log after each change
};

TEST(ServicoBackupArquivoTest, TheStartUpFileIsInTheInstallationsOrvalekFolder)
{
    // Covers a trailing separator, backslashes turned into slashes, and a network path that must
    // keep its two leading slashes.
    const QPair<QString, QString> casos[] = {
        {QStringLiteral("/srv/orvalek-inst/"),
         QStringLiteral("/srv/orvalek-inst/orvalek/startOrvalek.INI")},
        {QStringLiteral("C:\\Sistemas"), QStringLiteral("C:/Sistemas/orvalek/startOrvalek.INI")},
        {QStringLiteral("\\\\servidor\\sistemas\\"),
         QStringLiteral("//servidor/sistemas/orvalek/startOrvalek.INI")},
    };
    for (const auto &caso : casos)
        EXPECT_EQ(TServicoBackup::ArquivoInicio(caso.first), caso.second);
}

TEST(ServicoBackupArquivoTest, TheInstallationFolderComesFromTheCompanysConfiguration)
{
    TDatabase database;
    database.SetConnectionString(TestDatabase::ConnectionString());
    database.Open();
    // Clears what an earlier run may have left; rows go from conf back to par and are inserted in
    // the opposite order, since emp and conf carry the code of par.
    for (const char *sql :
         {"delete from conf where confempparcod = 9101", "delete from emp where empparcod = 9101",
          "delete from par where parcod = 9101"})
        database.Execute(QString::fromLatin1(sql));
    database.Execute(QStringLiteral("insert into par (parcod) values (9101)"));
    database.Execute(QStringLiteral("insert into emp (empparcod) values (9101)"));
    database.Execute(
        QStringLiteral("insert into conf (confempparcod, confdirinst) values (9101, :0)"),
        Variant(QStringLiteral("\\\\servidor\\sistemas")));
    EXPECT_EQ(TServicoBackup::PastaInstalacao(database, 9101),
              QStringLiteral("\\\\servidor\\sistemas"));
    // No configuration is inserted for 9102; the answer is then an empty folder, not an exception.
    EXPECT_EQ(TServicoBackup::PastaInstalacao(database, 9102), QString());
}

TEST_F(ServicoBackupTest, LogsTheServicesLinesUntilTheEndMarker)
{
    EscrevePorta(servico_.Port());
    // The blank line must not reach the log, and nothing after the z!!! marker may either. The
    // literal is split after \xed (í in Latin-1) because a hex escape takes every hex digit that
    // follows and would swallow the d of "do".
    servico_.Greeting = {"Iniciando backup\r\n\r\n",
                         "Backup conclu\xed"
                         "do\r\n",
                         "z!!!\r\n", "depois do fim\r\n"};
    const TServicoBackup::TResultado resultado =
        servico.Executar(arquivo, QStringLiteral("127.0.0.1"));

    EXPECT_EQ(resultado.Situacao, TSituacao::Concluido);
    EXPECT_TRUE(resultado.Aviso.isEmpty());
    // The connection steps are gone by now: the final log holds just the server's lines.
    EXPECT_EQ(servico.Log(), (QStringList{QStringLiteral("Iniciando backup"),
                                          QStringLiteral("Backup concluído")}));
    const QString porta = QString::number(servico_.Port());
    // The connection steps survive only in a snapshot. Passing both values to one arg() call fills
    // the markers in a single pass, so a % in the path is not taken for a marker.
    EXPECT_TRUE(historico.contains(QStringLiteral("Acessando arquivo: %1|Porta obtida: %2|"
                                                  "Conectando...|Host: 127.0.0.1|Porta: %2")
                                       .arg(arquivo, porta)))
        << historico.join('\n').toStdString();
    EXPECT_TRUE(servico_.Received.isEmpty()); // the client sends nothing
}

TEST_F(ServicoBackupTest, AMissingFileOrPortEndsWithTheirWarnings)
{
    // First run: the INI has not been written.
    TServicoBackup::TResultado resultado = servico.Executar(arquivo, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(resultado.Situacao, TSituacao::ArquivoNaoEncontrado);
    EXPECT_EQ(resultado.Aviso, QStringLiteral("Não foi possível encontrar o arquivo:") + arquivo);
    EXPECT_EQ(servico.Log(), QStringList{QStringLiteral("Acessando arquivo: ") + arquivo});

    // Porta exists here, but under [Geral]; it must not be taken for the one of [Backup].
    EscreveArquivo("[Geral]\r\nPorta=45255\r\n");
    resultado = servico.Executar(arquivo, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(resultado.Situacao, TSituacao::PortaNaoObtida);
    EXPECT_EQ(resultado.Aviso,
              QStringLiteral("Não foi possível obter a porta do arquivo:") + arquivo);
    EXPECT_EQ(servico.Log().last(), QStringLiteral("Porta obtida: Backup - PortaERROR"));
    // Neither run got as far as connecting.
    EXPECT_EQ(servico_.Connections, 0);
}

TEST_F(ServicoBackupTest, ProblemsEndWithTheSupportWarningAndTheirReason)
{
    // With no listener on this port, the connection is refused at once.
    const quint16 fechada = UnusedLocalPort();
    const QString servidor = QStringLiteral("127.0.0.1:%1").arg(servico_.Port());
    struct Caso
    {
        // The first three cases never reach the server, so their fala is empty; motivo is the text
        // expected after kProblema.
        QByteArray ini;
        QList<QByteArray> fala;
        bool fecha;
        QString motivo;
    };
    const Caso casos[] = {
        {"[Backup]\r\nPorta=abc\r\n",
         {},
         false,
         QStringLiteral("A porta \"abc\" do arquivo %1 não é um número de 1 a 65535.")
             .arg(arquivo)},
        {"[Backup]\r\nPorta=70000\r\n",
         {},
         false,
         QStringLiteral("A porta \"70000\" do arquivo %1 não é um número de 1 a 65535.")
             .arg(arquivo)},
        {"[Backup]\r\nPorta=" + QByteArray::number(fechada) + "\r\n",
         {},
         false,
         QStringLiteral("Não foi possível conectar a 127.0.0.1:%1: conexão recusada.")
             .arg(fechada)},
        {"[Backup]\r\nPorta=" + QByteArray::number(servico_.Port()) + "\r\n",
         {"Iniciando\r\n"},
         false,
         QStringLiteral("O servidor %1 não respondeu em 0,3 segundos.").arg(servidor)},
        {"[Backup]\r\nPorta=" + QByteArray::number(servico_.Port()) + "\r\n",
         {"Iniciando\r\n"},
         true,
         QStringLiteral("A conexão com %1 foi encerrada pelo servidor.").arg(servidor)},
    };
    // Short, so the silent server case ends quickly; this value also appears in its expected
    // message.
    servico.SetTempoLimiteLeitura(300);
    for (const Caso &caso : casos) {
        // One servico object goes through all the cases, so a failed run must leave it ready for
        // the next.
        EscreveArquivo(caso.ini);
        servico_.Greeting = caso.fala;
        servico_.CloseAfterGreeting = caso.fecha;
        const TServicoBackup::TResultado resultado =
            servico.Executar(arquivo, QStringLiteral("127.0.0.1"));
        EXPECT_EQ(resultado.Situacao, TSituacao::Falha);
        EXPECT_EQ(resultado.Aviso, kProblema + caso.motivo);
    }
}

TEST_F(ServicoBackupTest, CancelEndsAWaitingRequestQuietly)
{
    EscrevePorta(servico_.Port());
    servico_.Greeting = {"Iniciando\r\n"};
    // Far above the 200 ms of the timer, so a timeout cannot end the run before the cancel. The
    // timer fires only if Executar keeps the event loop turning while it waits.
    servico.SetTempoLimiteLeitura(20000);
    QTimer::singleShot(200, [this] { servico.Cancelar(); });
    const TServicoBackup::TResultado resultado =
        servico.Executar(arquivo, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(resultado.Situacao, TSituacao::Cancelado);
    EXPECT_TRUE(resultado.Aviso.isEmpty());
    EXPECT_EQ(servico.Log(), QStringList{QStringLiteral("Iniciando")});
}

} // namespace
