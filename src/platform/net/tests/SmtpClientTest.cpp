/*
 * Sends messages through an SMTP client to a local test server and checks what the server
 * recorded: envelope, login, commands and the raw MIME text. SetUp prepares one complete message
 * with two recipients, and each test alters only what it is about. The helpers above the fixture
 * take the raw message apart again: HeaderOf reads a top-level header, while Parts splits the body
 * at its boundary and undoes the transfer encoding. Failure tests also check that no message, or
 * not even a command, reached the server.
 */
#include "platform/net/SmtpClient.h"
#include "platform/net/NetError.h"
#include "testsupport/QtPrinters.h"

#include "testsupport/TestServers.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using K = ENetError::TKind;

// One body part as Parts cuts it out: the header block as raw text, and the content after its
// transfer encoding is undone.
struct TPart
{
    QByteArray Headers;
    QByteArray Content; // decoded
};

// Turns "=C3" into the byte C3 and drops "=" followed by CR LF, which only wraps a long line. An
// "=" with fewer than two bytes after it is copied as it stands.
QByteArray DecodeQuotedPrintable(const QByteArray &text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        // The line break has to be tested before the hex branch: CR LF is not a hex number, so
        // toInt would return 0 and put a NUL byte into the text.
        if (text[i] == '=' && i + 2 < text.size() && text.mid(i + 1, 2) == "\r\n") {
            i += 2; // soft line break
        } else if (text[i] == '=' && i + 2 < text.size()) {
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The parts of a multipart message, decoded by their transfer encoding.
QList<TPart> Parts(const QByteArray &message)
{
    // Takes the boundary with or without quotes; the capture stops at a quote, a semicolon or the
    // end of the line.
    const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";\\r\\n]+)"));
    const QString boundary = boundaryRe.match(QString::fromLatin1(message)).captured(1);
    QList<TPart> parts;
    const QByteArray delimiter = "--" + boundary.toLatin1();
    int at = int(message.indexOf(delimiter));
    while (at >= 0) {
        const int start = at + int(delimiter.size());
        // Two more dashes right after the delimiter mark the closing one, after which there are no
        // parts.
        if (message.mid(start, 2) == "--")
            break;
        const int next = int(message.indexOf(delimiter, start));
        // The 2 skips the CR LF that ends the delimiter line. With start at 100 and the next
        // delimiter at 150, the part is the 48 bytes from 102 on.
        const QByteArray raw =
            message.mid(start + 2, (next < 0 ? message.size() : next) - start - 2);
        const int split = int(raw.indexOf("\r\n\r\n"));
        TPart part;
        part.Headers = raw.left(split);
        // Skips the four bytes of the blank line between headers and content.
        QByteArray body = raw.mid(split + 4);
        // The CR LF before a delimiter belongs to the delimiter, not to the content; left in, it
        // would make every unencoded part two bytes too long.
        if (body.endsWith("\r\n"))
            body.chop(2);
        if (part.Headers.contains("base64"))
            part.Content = QByteArray::fromBase64(body);
        else if (part.Headers.contains("quoted-printable"))
            part.Content = DecodeQuotedPrintable(body);
        else
            part.Content = body;
        parts.append(part);
        at = next;
    }
    return parts;
}

// Looks only above the first blank line, so text in the body or in a part cannot match. The name
// is compared with its case, the CR left by splitting at LF is trimmed away, and a missing header
// gives an empty array. Folded continuation lines are not joined.
QByteArray HeaderOf(const QByteArray &message, const QByteArray &name)
{
    for (const QByteArray &line : message.left(message.indexOf("\r\n\r\n")).split('\n')) {
        if (line.startsWith(name + ": "))
            return line.mid(name.size() + 2).trimmed();
    }
    return QByteArray();
}

class SmtpClientTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        client.SetHost(QStringLiteral("127.0.0.1"));
        client.SetPort(server.Port());
        client.SetTimeout(3000);
        message.From = QStringLiteral("Distribuidora Orvalho <vendas@orvalho.com.br>");
        // One plain address and one with an accented display name, so that both forms of the To
        // header are covered.
        message.To = {QStringLiteral("cliente@exemplo.com.br"),
                      QStringLiteral("José Silva <jose@exemplo.com.br>")};
        message.Subject = QStringLiteral("Cotação nº 15");
        // The line holding a single dot matters: in SMTP such a line ends the message data, so the
        // client has to escape it on the way out.
        message.Body = QStringLiteral("Olá,\nsegue a cotação.\n.\nAtenciosamente");
    }
    TTestSmtpServer server;
    TSmtpClient client;
    TEmailMessage message;
};

TEST_F(SmtpClientTest, SendsOneMimeMessageWithBodyAndAttachments)
{
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("cotação.pdf"));
    QFile f(pdf);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the text holds a NUL byte, where the constructor would otherwise
    // stop. The 22 bytes include the literal's own closing NUL.
    const QByteArray pdfBytes("%PDF-1.4\r\n\x00\x01\xff binario", 22);
    f.write(pdfBytes);
    // Closing writes the buffered bytes to disk before Send reads the file by its path.
    f.close();
    // The first attachment gives only a path, so its name and type must come from the file; the
    // second is held in memory and brings both itself.
    message.Attachments = {{pdf, {}, {}, {}},
                           {{}, "a;b\r\n1;2\r\n", QStringLiteral("tabela.csv"), "text/csv"}};
    client.Send(message);

    // The envelope carries bare addresses; display names appear only in the headers checked below.
    EXPECT_EQ(server.MailFrom, "<vendas@orvalho.com.br>");
    EXPECT_EQ(server.Recipients,
              (QList<QByteArray>{"<cliente@exemplo.com.br>", "<jose@exemplo.com.br>"}));
    const QByteArray &m = server.Message;
    // An ASCII display name is quoted, while one with accents becomes a base64 encoded word and
    // leaves its address readable.
    EXPECT_EQ(HeaderOf(m, "From"), "\"Distribuidora Orvalho\" <vendas@orvalho.com.br>");
    EXPECT_EQ(HeaderOf(m, "To"), "<cliente@exemplo.com.br>, =?UTF-8?B?" +
                                     QStringLiteral("José Silva").toUtf8().toBase64() +
                                     "?= <jose@exemplo.com.br>");
    EXPECT_EQ(HeaderOf(m, "Subject"), "=?UTF-8?B?" + message.Subject.toUtf8().toBase64() + "?=");
    EXPECT_FALSE(HeaderOf(m, "Date").isEmpty());
    EXPECT_TRUE(HeaderOf(m, "Message-ID").endsWith("@orvalho.com.br>"));

    const QList<TPart> parts = Parts(m);
    // The text body comes first, then the two attachments in the order they were given.
    ASSERT_EQ(parts.size(), 3);
    EXPECT_TRUE(parts[0].Headers.contains("text/plain; charset=UTF-8"));
    // Each LF of the body arrives as CR LF, and the line with the single dot comes through
    // unchanged.
    EXPECT_EQ(QString::fromUtf8(parts[0].Content),
              QStringLiteral("Olá,\r\nsegue a cotação.\r\n.\r\nAtenciosamente"));
    EXPECT_TRUE(parts[1].Headers.contains("application/pdf"));
    EXPECT_TRUE(parts[1].Headers.contains(QStringLiteral("filename=\"cotação.pdf\"").toUtf8()));
    EXPECT_EQ(parts[1].Content, pdfBytes);
    EXPECT_TRUE(parts[2].Headers.contains("text/csv"));
    EXPECT_TRUE(parts[2].Headers.contains("filename=\"tabela.csv\""));
    EXPECT_EQ(parts[2].Content, "a;b\r\n1;2\r\n");
}

TEST_F(SmtpClientTest, LogsInWhenAUserIsSetAndReportsARefusedLogin)
{
    server.OfferAuth = true;
    client.SetUser(QStringLiteral("usuario"));
    client.SetPassword(QStringLiteral("senha"));
    client.Send(message);
    // The PLAIN login is a NUL, the user, a NUL and the password: 1 + 7 + 1 + 5 = 14 bytes. The
    // length must be passed, as the text starts with a NUL.
    EXPECT_EQ(server.AuthPlain, QByteArray("\0usuario\0senha", 14));

    client.SetPassword(QStringLiteral("errada"));
    const ENetError error = NetErrorOf([&] { client.Send(message); });
    EXPECT_EQ(error.Kind(), K::Authentication);
    // Only the start of the message is compared, which leaves room for further text after it.
    EXPECT_TRUE(error.Message().startsWith(
        QStringLiteral("Usuário ou senha recusados pelo servidor 127.0.0.1:%1.")
            .arg(server.Port())));
}

TEST_F(SmtpClientTest, ARefusedRecipientFailsTheSending)
{
    // Only the second of the two recipients is refused, yet the whole sending fails and the
    // accepted one gets no message either.
    server.RefusedRecipient = "<jose@exemplo.com.br>";
    const ENetError error = NetErrorOf([&] { client.Send(message); });
    EXPECT_EQ(error.Kind(), K::Refused);
    EXPECT_TRUE(error.Message().startsWith(
        QStringLiteral("O servidor 127.0.0.1:%1 recusou o pedido (resposta 550).")
            .arg(server.Port())))
        << error.Message().toStdString();
    EXPECT_TRUE(server.Message.isEmpty());
}

TEST_F(SmtpClientTest, StartTlsIsRequiredWhenAsked)
{
    // The server does not offer the upgrade, so the client must stop with an error instead of
    // going on unencrypted.
    client.SetSecurity(TSmtpSecurity::StartTls);
    const ENetError error = NetErrorOf([&] { client.Send(message); });
    EXPECT_EQ(error.Kind(), K::Tls);
    EXPECT_TRUE(error.Message().startsWith(
        QStringLiteral("O servidor 127.0.0.1:%1 não oferece conexão segura.").arg(server.Port())));
    EXPECT_TRUE(server.Message.isEmpty());
}

TEST_F(SmtpClientTest, AnIncompleteMessageIsRefusedBeforeConnecting)
{
    // Each case spoils one thing in an otherwise complete message and names the error kind and
    // text that must result.
    struct Case
    {
        std::function<void(TSmtpClient &, TEmailMessage &)> change;
        K kind;
        QString message;
    };
    const Case cases[] = {
        {[](TSmtpClient &c, TEmailMessage &) { c.SetHost(QString()); }, K::Invalid,
         QStringLiteral("Informe o servidor de e-mail (SMTP).")},
        {[](TSmtpClient &, TEmailMessage &m) { m.To = {QStringLiteral(" ")}; }, K::Invalid,
         QStringLiteral("Informe ao menos um destinatário do e-mail.")},
        {[](TSmtpClient &, TEmailMessage &m) { m.From.clear(); }, K::Invalid,
         QStringLiteral("Informe o remetente do e-mail.")},
        {[](TSmtpClient &, TEmailMessage &m) { m.To.append(QStringLiteral("sem-arroba")); },
         K::Invalid, QStringLiteral("Endereço de e-mail inválido: sem-arroba")},
        {[](TSmtpClient &, TEmailMessage &m) {
             // Passed on as typed, the line break would end the RCPT TO command and start a second
             // one, so the whole text must count as one invalid address.
             m.To = {QStringLiteral("a@b.com>\r\nRCPT TO:<c@d.com")};
         },
         K::Invalid, QStringLiteral("Endereço de e-mail inválido: a@b.com>\r\nRCPT TO:<c@d.com")},
        {[](TSmtpClient &, TEmailMessage &m) {
             m.Attachments = {{QStringLiteral("/nao/existe.pdf"), {}, {}, {}}};
         },
         K::File, QStringLiteral("Arquivo anexo não encontrado: /nao/existe.pdf")},
    };
    for (const Case &c : cases) {
        // A new client and a copy of the message for every case keep one case's change from
        // reaching the next.
        TSmtpClient sender;
        sender.SetHost(QStringLiteral("127.0.0.1"));
        sender.SetPort(server.Port());
        TEmailMessage m = message;
        c.change(sender, m);
        const ENetError error = NetErrorOf([&] { sender.Send(m); });
        EXPECT_EQ(error.Kind(), c.kind) << c.message.toStdString();
        EXPECT_EQ(error.Message(), c.message);
    }
    // Checked once after all cases: even the missing attachment must be noticed before anything is
    // sent.
    EXPECT_TRUE(server.Commands.isEmpty());
}

TEST_F(SmtpClientTest, ASubjectCannotAddHeaders)
{
    // CR and LF each become a blank, hence the two blanks expected below, and the rest stays part
    // of the subject instead of starting a header of its own.
    message.Subject = QStringLiteral("Oi\r\nBcc: outro@exemplo.com");
    client.Send(message);
    EXPECT_EQ(HeaderOf(server.Message, "Subject"), "Oi  Bcc: outro@exemplo.com");
    EXPECT_TRUE(HeaderOf(server.Message, "Bcc").isEmpty());
}

} // namespace
