#include "platform/net/LineClient.h"
#include "platform/net/NetError.h"
#include "testsupport/QtPrinters.h"

#include "testsupport/TestServers.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using K = ENetError::TKind;

class LineClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        client.SetHost(QStringLiteral("127.0.0.1"));
        client.SetPort(server.Port());
        client.SetTimeout(2000);
    }
    QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(server.Port()); }
    TTestLineServer server;
    TLineClient client;
};

TEST_F(LineClientTest, ReadsLinesCutAnywhereUntilTheEndMarker)
{
    // Windows-1252 on the wire: "Cópia" = C \xf3 p i a; lines cut across the pieces.
    server.Greeting = {"Inici",     "ando\r\n",        "\r\nC\xf3pia 1 ",
                       "de 2\nfim", " ok\r\nz!!!\r\n", "depois\r\n"};
    client.Connect();
    QStringList lines;
    // The marker line is consumed but not handed to the callback: the list below lacks "z!!!", and
    // the next ReadLine gives "depois".
    client.ReadLinesUntil(QStringLiteral("z!!!"), [&](const QString &l) { lines.append(l); });
    // "Inici" and "ando" arrive in separate pieces yet form one line, the lone CR LF gives an
    // empty line, and the bare LF after "de 2" ends a line just as CR LF does.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Iniciando"), QString(),
                                  QStringLiteral("Cópia 1 de 2"), QStringLiteral("fim ok")}));
    EXPECT_EQ(client.ReadLine(), QStringLiteral("depois"));
}

TEST_F(LineClientTest, SendsLinesInTheChosenEncodingEndedByCrLf)
{
    // Byte e7 is "ç" in Windows-1252, the encoding in force before SetEncoding; c3 a7 is the same
    // letter in UTF-8.
    server.Answers = {{"PEDIDO 1", "OK \xe7\r\n"}, {"PEDIDO \xc3\xa7", "OK \xc3\xa7\r\n"}};
    client.Connect();
    client.SendLine(QStringLiteral("PEDIDO 1"));
    EXPECT_EQ(client.ReadLine(), QStringLiteral("OK ç"));

    // Changed on the open connection, the encoding applies to the next line sent and to its
    // answer.
    client.SetEncoding(TLineEncoding::Utf8);
    client.SendLine(QStringLiteral("PEDIDO ç"));
    EXPECT_EQ(client.ReadLine(), QStringLiteral("OK ç"));
    EXPECT_EQ(server.Received, (QList<QByteArray>{"PEDIDO 1", "PEDIDO \xc3\xa7"}));
}

TEST_F(LineClientTest, ASilentServerEndsTheReadWithATimeOut)
{
    client.SetTimeout(300);
    client.Connect();
    QElapsedTimer clock;
    clock.start();
    const ENetError error = NetErrorOf([&] { client.ReadLine(); });
    EXPECT_EQ(error.Kind(), K::Timeout);
    EXPECT_EQ(error.Message(),
              QStringLiteral("O servidor %1 não respondeu em 0,3 segundos.").arg(Server()));
    // The lower bound sits just under the 300 ms set above, so a slightly early timer still
    // passes.
    EXPECT_GE(clock.elapsed(), 250);
    EXPECT_LT(clock.elapsed(), 3000);
}

TEST_F(LineClientTest, AClosedConnectionGivesItsLastTextThenAnError)
{
    server.Greeting = {"um\r\nsem fim de linha"};
    server.CloseAfterGreeting = true;
    client.Connect();
    EXPECT_EQ(client.ReadLine(), QStringLiteral("um"));
    // Text without a line end is still delivered once the connection closes; only the read after
    // it raises.
    EXPECT_EQ(client.ReadLine(), QStringLiteral("sem fim de linha"));
    const ENetError error = NetErrorOf([&] { client.ReadLine(); });
    EXPECT_EQ(error.Kind(), K::Connection);
    EXPECT_EQ(error.Message(),
              QStringLiteral("A conexão com %1 foi encerrada pelo servidor.").arg(Server()));
}

TEST_F(LineClientTest, ConnectFailuresAndOverlongLines)
{
    const quint16 closed = UnusedLocalPort();
    TLineClient refused;
    const ENetError error =
        NetErrorOf([&] { refused.Connect(QStringLiteral("127.0.0.1"), closed); });
    EXPECT_EQ(error.Kind(), K::Connection);
    EXPECT_EQ(
        error.Message(),
        QStringLiteral("Não foi possível conectar a 127.0.0.1:%1: conexão recusada.").arg(closed));

    EXPECT_EQ(NetErrorOf([&] { refused.Connect(QStringLiteral("127.0.0.1"), 0); }).Message(),
              QStringLiteral("Porta inválida: 0."));

    // 40 characters against a limit of 32, so the read must fail although the line is properly
    // ended.
    server.Greeting = {QByteArray(40, 'x') + "\r\n"};
    client.SetMaxLineLength(32);
    client.Connect();
    EXPECT_EQ(NetErrorOf([&] { client.ReadLine(); }).Message(),
              QStringLiteral("A linha recebida de %1 passa de 32 caracteres.").arg(Server()));
}

TEST_F(LineClientTest, CancelFromAnEventHandlerEndsTheWait)
{
    client.SetTimeout(20000);
    client.Connect();
    // The timer can only fire if ReadLine keeps this thread's event loop running while it waits.
    // Otherwise the read would last the full 20 seconds and end as a timeout.
    QTimer::singleShot(100, [&] { client.Cancel(); });
    QElapsedTimer clock;
    clock.start();
    const ENetError error = NetErrorOf([&] { client.ReadLine(); });
    EXPECT_EQ(error.Kind(), K::Canceled);
    EXPECT_LT(clock.elapsed(), 3000);
}

} // namespace
