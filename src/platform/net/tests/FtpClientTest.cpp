/*
 * Runs the FTP client against a local test server that records the commands it receives and the
 * files it stores. The fixture starts the server and points a client at it before each test; the
 * tests then upload and inspect the server's records, or compare the kind and text of the error
 * raised. Client settings and server switches last for the whole test, so steps within one test
 * build on the earlier ones.
 */
#include "platform/net/FtpClient.h"
#include "platform/net/NetError.h"
#include "testsupport/QtPrinters.h"

#include "testsupport/TestServers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using K = ENetError::TKind;

class FtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The server listens before its port is read for the client. A failed assertion here keeps
        // the test body from running.
        ASSERT_TRUE(server.Listen());
        client.SetHost(QStringLiteral("127.0.0.1"));
        client.SetPort(server.Port());
        client.SetUser(QStringLiteral("fiscal"));
        client.SetPassword(QStringLiteral("senha"));
        client.SetTimeout(5000);
    }
    TTestFtpServer server;
    TFtpClient client;
};

TEST_F(FtpClientTest, StoresTheFileInBinaryUnderItsOwnName)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ROI202401.TXT"));
    // The length is given because the text holds a zero byte, where a plain C string would end: 9
    // + 8 + 3 = 20 bytes. The mixed line ends and the high bytes would show a transfer that
    // converts text.
    const QByteArray bytes("linha 1\r\nlinha 2\n\x00\xff\xe7", 20);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closing writes out the buffered bytes before the client reads the file.
    f.close();

    client.Upload(path);

    EXPECT_EQ(server.Files.value(QStringLiteral("ROI202401.TXT")), bytes);
    EXPECT_TRUE(server.Commands.contains(QStringLiteral("USER fiscal")));
    EXPECT_TRUE(server.Commands.contains(QStringLiteral("PASS senha")));
    EXPECT_TRUE(server.Commands.contains(QStringLiteral("TYPE I")));
    EXPECT_FALSE(server.Commands.filter(QStringLiteral("CWD")).size());
}

// Commands before the transfer: sent after the login, before STOR; the server's refusal of one
// (the test server answers an unknown command 502) does not stop the transfer.
TEST_F(FtpClientTest, PreTransferCommandsTolerateARefusal)
{
    client.SetPreTransferCommands({QStringLiteral("MODE S"), QStringLiteral("SITE DESCONHECIDO")});
    client.UploadData("conteudo", QStringLiteral("ROI.txt"));
    EXPECT_EQ(server.Files.value(QStringLiteral("ROI.txt")), "conteudo");
    // A command that was never sent has index -1, so a missing MODE, SITE or STOR fails the
    // comparison made for it below.
    const int mode = int(server.Commands.indexOf(QStringLiteral("MODE S")));
    const int site = int(server.Commands.indexOf(QStringLiteral("SITE DESCONHECIDO")));
    const int pass = int(server.Commands.indexOf(QStringLiteral("PASS senha")));
    const int stor = int(server.Commands.indexOf(QStringLiteral("STOR ROI.txt")));
    EXPECT_GT(mode, pass);
    EXPECT_GT(site, mode);
    EXPECT_GT(stor, site);

    // A line break inside a command would let a second one, here DELE, through to the server. The
    // setter accepts the text; the error is raised by the upload.
    client.SetPreTransferCommands({QStringLiteral("MODE S\r\nDELE x")});
    EXPECT_EQ(NetErrorOf([&] { client.UploadData("x", QStringLiteral("ROI.txt")); }).Kind(),
              K::Invalid);
}

TEST_F(FtpClientTest, StoresDataUnderANameWithFolders)
{
    // The backslash separates folders too: the folder goes into a CWD and just the last part,
    // blank included, into STOR.
    client.UploadData("conteudo", QStringLiteral("remessa\\arquivo 1.txt"));
    EXPECT_TRUE(server.Commands.contains(QStringLiteral("CWD remessa")));
    EXPECT_TRUE(server.Commands.contains(QStringLiteral("STOR arquivo 1.txt")));
    EXPECT_EQ(server.Files.value(QStringLiteral("arquivo 1.txt")), "conteudo");
}

TEST_F(FtpClientTest, FailuresBecomePortugueseMessagesOfTheirKind)
{
    struct Case
    {
        std::function<void()> call;
        K kind;
        QString message; // first line
    };
    const QString server_ = QStringLiteral("127.0.0.1:%1").arg(server.Port());
    // The cases share one client and one server and depend on their order: the first leaves a
    // wrong password, the second restores it and makes the server refuse files, and the last
    // clears the host, which no later case could do without.
    const Case cases[] = {
        {[&] {
             client.SetPassword(QStringLiteral("errada"));
             client.UploadData("x", QStringLiteral("a.txt"));
         },
         K::Authentication,
         QStringLiteral("Usuário ou senha recusados pelo servidor %1.").arg(server_)},
        {[&] {
             client.SetPassword(QStringLiteral("senha"));
             server.RefuseStore = true;
             client.UploadData("x", QStringLiteral("a.txt"));
         },
         K::Refused, QStringLiteral("O servidor %1 recusou o envio.").arg(server_)},
        {[&] { client.Upload(QStringLiteral("/nao/existe.txt")); }, K::File,
         QStringLiteral(
             "Não foi possível ler o arquivo /nao/existe.txt: No such file or directory")},
        {[&] { client.UploadData("x", QString()); }, K::Invalid,
         QStringLiteral("Nome de arquivo inválido para o envio: .")},
        {[&] {
             client.SetHost(QString());
             client.UploadData("x", QStringLiteral("a.txt"));
         },
         K::Invalid, QStringLiteral("Informe o servidor FTP.")},
    };
    for (const Case &c : cases) {
        const ENetError error = NetErrorOf(c.call);
        EXPECT_EQ(error.Kind(), c.kind) << c.message.toStdString();
        // Further lines of the message are left out of the comparison; only the first has a fixed
        // text here.
        EXPECT_EQ(error.Message().section(QLatin1Char('\n'), 0, 0), c.message);
    }
    // Not one of the failed uploads left a file behind.
    EXPECT_TRUE(server.Files.isEmpty());
}

} // namespace
