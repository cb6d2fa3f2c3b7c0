/*
 * Runs the HTTP client against local test servers whose answers come from a handler given by each
 * test. The servers record the requests, so a test can check both what was sent and what the
 * client made of the answer. Failures are caught through NetErrorOf and compared by kind and
 * message. The plain tests cover headers, redirects, error statuses, time-outs, cancelling and
 * threads; those on the HttpsTest fixture add certificates, a response size limit and the rules
 * for redirects between servers.
 */
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "testsupport/QtPrinters.h"

#include "testsupport/TestCertificates.h"
#include "testsupport/TestServers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using K = ENetError::TKind;

// Builds an answer with a JSON type and leaves the status and reason at their defaults, which the
// first test sees as 200 and "OK".
TTestHttpAnswer Json(const QByteArray &body)
{
    TTestHttpAnswer answer;
    answer.Headers = {{"Content-Type", "application/json; charset=utf-8"}};
    answer.Body = body;
    return answer;
}

TEST(HttpClientTest, GetSendsTheClientAndRequestHeadersAndReturnsTheAnswer)
{
    TTestHttpServer server([](const TTestHttpRequest &) {
        return Json(QStringLiteral("[{\"titulo\":\"Ação\"}]").toUtf8());
    });
    ASSERT_TRUE(server.Listen());
    THttpClient client;
    client.SetHeader("Accept", "text/plain");
    client.SetHeader("accept", "application/json"); // replaces, whatever the case
    // Headers passed with the call go out beside those set on the client, for this request.
    const THttpResponse response =
        client.Get(server.Url("/admin/news/export/orvalek?x=1"), {{"X-Empresa", "7"}});

    ASSERT_EQ(server.Requests.size(), 1);
    const TTestHttpRequest &request = server.Requests[0];
    EXPECT_EQ(request.Method, "GET");
    EXPECT_EQ(request.Path, "/admin/news/export/orvalek?x=1");
    EXPECT_EQ(request.Header("Accept"), "application/json");
    EXPECT_EQ(request.Header("X-Empresa"), "7");
    EXPECT_EQ(response.StatusCode, 200);
    EXPECT_EQ(response.ReasonPhrase, "OK");
    // The server wrote "Content-Type"; the lookup ignores case.
    EXPECT_EQ(response.Header("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(response.Text(), QStringLiteral("[{\"titulo\":\"Ação\"}]"));
}

TEST(HttpClientTest, PostSendsTheBodyAndItsTypeAndFollowsRedirects)
{
    // The handler sends "/antigo" on to "/novo" and echoes the body for any other path, so the
    // final text proves that the body was sent again.
    TTestHttpServer server([](const TTestHttpRequest &request) {
        if (request.Path == "/antigo") {
            TTestHttpAnswer moved;
            moved.Status = 307; // keeps the method and the body
            moved.Reason = "Temporary Redirect";
            moved.Headers = {{"Location", "/novo"}};
            return moved;
        }
        TTestHttpAnswer answer;
        answer.Headers = {{"Content-Type", "text/plain; charset=ISO-8859-1"}};
        // The byte E7 is "ç" in ISO-8859-1 but not valid UTF-8 by itself, so Text() gives the
        // expected string only if it follows the charset of the answer.
        answer.Body = "recebido: " + request.Body + " \xe7";
        return answer;
    });
    ASSERT_TRUE(server.Listen());
    THttpClient client;
    const THttpResponse response =
        client.Post(server.Url("/antigo"), "<a>1</a>", "text/xml; charset=utf-8");

    // Request 0 is the one to "/antigo" and request 1 the repeat after the redirect.
    ASSERT_EQ(server.Requests.size(), 2);
    EXPECT_EQ(server.Requests[1].Method, "POST");
    EXPECT_EQ(server.Requests[1].Path, "/novo");
    EXPECT_EQ(server.Requests[1].Header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(server.Requests[1].Body, "<a>1</a>");
    EXPECT_TRUE(response.Header("Location").isEmpty()); // headers of the final answer only
    EXPECT_EQ(response.Text(), QStringLiteral("recebido: <a>1</a> ç"));
}

TEST(HttpClientTest, AnErrorStatusRaisesUnlessTheCallerReadsIt)
{
    struct Case
    {
        int status;
        QByteArray reason;
        QString message;
    };
    const Case cases[] = {
        {404, "Not Found", "respondeu com o erro HTTP 404 (Not Found)."},
        {500, "Internal Server Error", "respondeu com o erro HTTP 500 (Internal Server Error)."},
    };
    for (const Case &c : cases) {
        TTestHttpServer server([&](const TTestHttpRequest &) {
            TTestHttpAnswer answer;
            answer.Status = c.status;
            answer.Reason = c.reason;
            answer.Body = "detalhes";
            return answer;
        });
        ASSERT_TRUE(server.Listen());
        THttpClient client;
        const ENetError error = NetErrorOf([&] { client.Get(server.Url("/x")); });
        EXPECT_EQ(error.Kind(), K::HttpStatus);
        EXPECT_EQ(error.Code(), c.status);
        EXPECT_EQ(error.Message(),
                  QStringLiteral("O servidor 127.0.0.1:%1 ").arg(server.Port()) + c.message);

        // The same client goes on after the error; with raising switched off, the same status
        // comes back as a normal response with its body.
        client.SetRaiseOnHttpError(false);
        const THttpResponse response = client.Get(server.Url("/x"));
        EXPECT_EQ(response.StatusCode, c.status);
        EXPECT_EQ(response.Body, "detalhes");
    }
}

TEST(HttpClientTest, FailuresBecomePortugueseMessagesOfTheirKind)
{
    // This server takes the request and never answers, which leaves the client's own time-out as
    // the way out.
    TTestHttpServer silent([](const TTestHttpRequest &) {
        TTestHttpAnswer answer;
        answer.Hang = true;
        return answer;
    });
    ASSERT_TRUE(silent.Listen());
    // A port without a listener makes the connection fail, as opposed to one that opens and stays
    // silent.
    const quint16 closed = UnusedLocalPort();

    struct Case
    {
        QString url;
        K kind;
        QString message; // first line
    };
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/").arg(closed), K::Connection,
         QStringLiteral("Não foi possível conectar ao servidor 127.0.0.1:%1.").arg(closed)},
        {silent.Url("/"), K::Timeout,
         QStringLiteral("O servidor 127.0.0.1:%1 não respondeu em 0,4 segundos.")
             .arg(silent.Port())},
        {QStringLiteral("ftp://127.0.0.1/arquivo"), K::Invalid,
         QStringLiteral("Endereço inválido: ftp://127.0.0.1/arquivo.")},
        {QString(), K::Invalid, QStringLiteral("Endereço inválido: .")},
    };
    for (const Case &c : cases) {
        THttpClient client;
        // 400 ms appears in the expected message as "0,4 segundos", with a decimal comma.
        client.SetTimeout(400);
        QElapsedTimer clock;
        clock.start();
        const ENetError error = NetErrorOf([&] { client.Get(c.url); });
        // The limit is far above 400 ms so that a slow machine passes, yet far below the default
        // time-out of 30 s, so a call that ignored the setting would fail.
        EXPECT_LT(clock.elapsed(), 5000) << c.url.toStdString();
        EXPECT_EQ(error.Kind(), c.kind) << c.url.toStdString();
        EXPECT_EQ(error.Message().section(QLatin1Char('\n'), 0, 0), c.message);
    }
}

TEST(HttpClientTest, CancelFromAnEventHandlerEndsTheWaitingCall)
{
    TTestHttpServer silent([](const TTestHttpRequest &) {
        TTestHttpAnswer answer;
        answer.Hang = true;
        return answer;
    });
    ASSERT_TRUE(silent.Listen());
    THttpClient client;
    // The time-out is well beyond the 5 s allowed below, so an early end can't be mistaken for a
    // time-out.
    client.SetTimeout(20000);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    // This timer fires while Get is waiting, which needs Get to keep handling events on this
    // thread; otherwise Cancel would never be reached.
    QTimer::singleShot(200, [&] { client.Cancel(); });
    QElapsedTimer clock;
    clock.start();
    const ENetError error = NetErrorOf([&] { client.Get(silent.Url("/")); });
    EXPECT_EQ(error.Kind(), K::Canceled);
    EXPECT_EQ(error.Message(), "Operação cancelada.");
    EXPECT_LT(clock.elapsed(), 5000);
    // Timers kept running while the call waited (a loaded machine may fire a 10 ms timer only a
    // few times in 200 ms: two ticks already show the loop ran).
    EXPECT_GE(ticks, 2);

    // The next call starts afresh.
    TTestHttpServer server([](const TTestHttpRequest &) { return Json("[]"); });
    ASSERT_TRUE(server.Listen());
    // The client that was cancelled is used again, so a cancellation must not carry over to the
    // following call.
    EXPECT_EQ(client.Get(server.Url("/")).Body, "[]");
}

TEST(HttpClientTest, WorksOffTheGuiThreadByBlockingThatThread)
{
    TTestHttpServer server([](const TTestHttpRequest &) { return Json("{\"ok\":1}"); });
    ASSERT_TRUE(server.Listen());
    const QString url = server.Url("/");
    // The worker sets done after storing the body; being atomic, it can be polled from this thread
    // while the worker runs.
    std::atomic_bool done = false;
    QByteArray body;
    std::thread worker([&] {
        THttpClient client;
        body = client.Get(url).Body;
        done = true;
    });
    QElapsedTimer clock;
    clock.start();
    // The server lives on this thread and needs its events handled to answer, so joining at once
    // would leave the worker waiting. The loop gives up after 10 s.
    while (!done && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The body is read only after the join, when the worker can no longer write to it.
    worker.join();
    EXPECT_EQ(body, "{\"ok\":1}");
}

TEST(HttpClientTest, TimeOutsMustBePositive)
{
    THttpClient client;
    EXPECT_EQ(NetErrorOf([&] { client.SetTimeout(0); }).Kind(), K::Invalid);
    EXPECT_EQ(NetErrorOf([&] { client.SetConnectTimeout(-1); }).Kind(), K::Invalid);
    // The refused values changed nothing: both time-outs still have their defaults, 30 s in total
    // and 10 s to connect.
    EXPECT_EQ(client.Timeout(), 30000);
    EXPECT_EQ(client.ConnectTimeout(), 10000);
}

// Gives the TLS tests a temporary folder for certificate and key files, which is removed together
// with the fixture.
class HttpsTest : public ::testing::Test
{
protected:
    QString Write(const char *name, const char *pem)
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pem);
        // The file object is closed on return, so the text is on disk before a client opens the
        // path.
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(HttpsTest, TheServerCertificateIsVerifiedUnlessSwitchedOff)
{
    TTestHttpServer server([](const TTestHttpRequest &) { return Json("seguro"); });
    ASSERT_TRUE(server.ListenTls());

    // With no CA file and default settings, verification is on and the test certificate is
    // rejected.
    THttpClient strict;
    const ENetError error = NetErrorOf([&] { strict.Get(server.Url("/")); });
    EXPECT_EQ(error.Kind(), K::Tls);
    EXPECT_TRUE(error.Message().startsWith(
        QStringLiteral("O certificado do servidor 127.0.0.1:%1 não é confiável.")
            .arg(server.Port())))
        << error.Message().toStdString();

    THttpClient trusting;
    // The server's own certificate serves as the trusted one, so verification stays on and
    // succeeds.
    trusting.SetCaFile(Write("ca.pem", TestCertificates::ServerCertificate));
    EXPECT_EQ(trusting.Get(server.Url("/")).Body, "seguro");

    THttpClient lax;
    // The certificate chain and the host name are checked under separate switches; this client
    // turns both off.
    lax.SetVerifyPeer(false);
    lax.SetVerifyHost(false);
    EXPECT_EQ(lax.Get(server.Url("/")).Body, "seguro");
}

TEST_F(HttpsTest, AClientCertificateIsPresentedWhenSet)
{
    // The same PEM text is parsed here so that it can be compared with the certificate the server
    // received.
    const QSslCertificate clientCert(QByteArray(TestCertificates::ClientCertificate));
    TTestHttpServer server([](const TTestHttpRequest &) { return Json("ok"); });
    ASSERT_TRUE(server.ListenTls({clientCert}));

    THttpClient client;
    client.SetCaFile(Write("ca.pem", TestCertificates::ServerCertificate));
    client.SetClientCertificate(Write("cliente.pem", TestCertificates::ClientCertificate));
    client.SetClientKey(Write("cliente.key", TestCertificates::ClientKey));
    EXPECT_EQ(client.Get(server.Url("/")).Body, "ok");
    ASSERT_EQ(server.ClientCertificates.size(), 1);
    EXPECT_EQ(server.ClientCertificates[0], clientCert);

    THttpClient without;
    // The file was written for the first client and is still in the fixture's folder.
    without.SetCaFile(dir.filePath("ca.pem"));
    NetErrorOf([&] { without.Get(server.Url("/")); });

    THttpClient missing;
    missing.SetCaFile(dir.filePath("ca.pem"));
    // A certificate path that doesn't exist is reported as a TLS failure with a message about the
    // client certificate, not as an error of kind File.
    missing.SetClientCertificate(dir.filePath("nao-existe.pem"));
    const ENetError error = NetErrorOf([&] { missing.Get(server.Url("/")); });
    EXPECT_EQ(error.Kind(), K::Tls);
    EXPECT_TRUE(error.Message().startsWith("O certificado do cliente não pôde ser usado."))
        << error.Message().toStdString();
}

TEST_F(HttpsTest, ClientKeyInMemoryMinimumTlsAndResponseCap)
{
    const QSslCertificate clientCert(QByteArray(TestCertificates::ClientCertificate));
    TTestHttpServer server([](const TTestHttpRequest &) { return Json("0123456789"); });
    ASSERT_TRUE(server.ListenTls({clientCert}));

    THttpClient client;
    client.SetCaFile(Write("ca.pem", TestCertificates::ServerCertificate));
    // Certificate and key are passed as bytes instead of paths, with the certificate's format
    // named; the server must still see one client certificate.
    client.SetClientCertificateData(TestCertificates::ClientCertificate, TCertificateFormat::Pem);
    client.SetClientKeyData(TestCertificates::ClientKey);
    client.SetMinTlsVersion(TTlsVersion::Tls1_2);
    EXPECT_EQ(client.Get(server.Url("/")).Body, "0123456789");
    ASSERT_EQ(server.ClientCertificates.size(), 1);

    // The body has 10 bytes, so a limit of 5 turns the request that has just succeeded into an
    // error.
    client.SetMaxResponseSize(5);
    const ENetError error = NetErrorOf([&] { client.Get(server.Url("/")); });
    EXPECT_EQ(error.Message(),
              QStringLiteral("A resposta do servidor 127.0.0.1:%1 excede o limite de 5 bytes.")
                  .arg(server.Port()));
}

// Each redirect is judged before it is followed: a secure exchange never goes on in clear, a
// body is never sent to another server, and credentials never follow to one.
TEST_F(HttpsTest, RedirectsNeverDowngradeNorCarryTheBodyToAnotherServer)
{
    TTestHttpServer destino([](const TTestHttpRequest &request) {
        return Json("destino: " + request.Method + " " + request.Body);
    });
    ASSERT_TRUE(destino.Listen());
    // The handler below holds these two by reference and reads them at each request, so the loop
    // can change the redirect without building new servers.
    QString para;
    int status = 0;
    // "/final" is the one path answered directly; any other is redirected again. That is why
    // "/de-novo" goes round in a loop until the client stops after 5 redirects.
    auto redireciona = [&](const TTestHttpRequest &request) {
        if (request.Path == "/final")
            return Json("origem: " + request.Method + " " + request.Body);
        TTestHttpAnswer moved;
        moved.Status = status;
        moved.Reason = "Moved";
        moved.Headers = {{"Location", para.toUtf8()}};
        return moved;
    };
    TTestHttpServer seguro(redireciona);
    ASSERT_TRUE(seguro.ListenTls());
    TTestHttpServer simples(redireciona);
    ASSERT_TRUE(simples.Listen());

    // 307 and 308 repeat the method and body, so towards another server they are refused. 303
    // turns the POST into a GET without a body and may go on: the echo is then "destino: GET "
    // with nothing after the blank.
    struct TCaso
    {
        const char *nome;
        TTestHttpServer *origem;
        int status;
        QString para;
        bool post;
        QByteArray resposta; // empty: refused with erro
        QString erro;
        int noDestino; // requests that reached the other server
    } casos[] = {
        {"https para http",
         &seguro,
         302,
         destino.Url("/"),
         false,
         {},
         "redirecionou para um endereço sem criptografia (" + destino.Url("/") +
             "); o redirecionamento foi recusado.",
         0},
        {"https para http com o corpo",
         &seguro,
         307,
         destino.Url("/"),
         true,
         {},
         "redirecionou para um endereço sem criptografia",
         0},
        {"corpo para outro servidor",
         &simples,
         307,
         destino.Url("/nfe"),
         true,
         {},
         "redirecionou o envio para outro servidor (" + destino.Url("/nfe") +
             "); os dados não foram reenviados.",
         0},
        {"308 para outro servidor",
         &simples,
         308,
         destino.Url("/nfe"),
         true,
         {},
         "os dados não foram reenviados.",
         0},
        {"303 segue sem o corpo", &simples, 303, destino.Url("/"), true, "destino: GET ", {}, 1},
        {"corpo no mesmo servidor",
         &seguro,
         307,
         QStringLiteral("/final"),
         true,
         "origem: POST <a/>",
         {},
         0},
        {"laço",
         &simples,
         302,
         QStringLiteral("/de-novo"),
         false,
         {},
         "redirecionou a requisição mais de 5 vezes.",
         0},
    };
    for (const TCaso &caso : casos) {
        SCOPED_TRACE(caso.nome);
        status = caso.status;
        para = caso.para;
        // The target server serves all the cases, so its record is emptied to count the requests
        // of this case alone.
        destino.Requests.clear();
        THttpClient client;
        client.SetCaFile(Write("ca.pem", TestCertificates::ServerCertificate));
        // The header is set in each case so that a request which does reach the other server can
        // show that it was dropped.
        client.SetHeader("Authorization", "Bearer segredo");
        auto chama = [&] {
            return caso.post ? client.Post(caso.origem->Url("/inicio"), "<a/>", "text/xml")
                             : client.Get(caso.origem->Url("/inicio"));
        };
        // An empty expected answer marks a case that must fail; the text then needs to appear
        // somewhere in the message, as the address of the origin comes first.
        if (caso.resposta.isEmpty()) {
            const ENetError error = NetErrorOf([&] { chama(); });
            EXPECT_EQ(error.Kind(), K::Refused);
            EXPECT_TRUE(error.Message().contains(caso.erro)) << error.Message().toStdString();
        } else {
            EXPECT_EQ(chama().Body, caso.resposta);
        }
        // Checked after failures as well: a refused redirect must not have reached the target at
        // all, so an error raised after sending would be caught here.
        ASSERT_EQ(destino.Requests.size(), caso.noDestino);
        for (const TTestHttpRequest &r : destino.Requests)
            EXPECT_TRUE(r.Header("Authorization").isEmpty());
    }
}

} // namespace
