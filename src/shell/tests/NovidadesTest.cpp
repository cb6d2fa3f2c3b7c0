/*
 * Runs the news download against local HTTP servers and checks what lands in the news table. A
 * test serves a body through Feed, calls the download with a primary and a fallback address, then
 * compares the reported success, count and reason, and the rows as text from Linhas. SetUp empties
 * the tables, so expected rows are complete lists. The direct call returns its result, while the
 * background one hands it to a callback and needs the test to keep processing events.
 */
#include "shell/Novidades.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "testsupport/QtPrinters.h"
#include "testsupport/TestDatabase.h"

#include "testsupport/TestServers.h"

#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// GoogleTest builds a new fixture for each test, so each one opens its own connection. The same
// connection is passed to the download and used by Linhas to read the rows back.
class NovidadesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database.SetConnectionString(TestDatabase::ConnectionString());
        database.Open();
        database.Execute(QStringLiteral("delete from news_visto"));
        database.Execute(QStringLiteral("delete from news"));
    }

    // Serves body on the feed's path (and 404 elsewhere).
    static TTestHttpServer::THandler Feed(const QByteArray &body)
    {
        // The body is captured by value because the handler runs later, when a temporary passed to
        // Feed is already gone.
        return [body](const TTestHttpRequest &request) {
            TTestHttpAnswer answer;
            // Checking the path makes a wrongly built feed address fail with 404 instead of
            // passing unnoticed.
            if (request.Path != "/admin/news/export/orvalek") {
                answer.Status = 404;
                answer.Reason = "Not Found";
                return answer;
            }
            answer.Headers = {{"Content-Type", "application/json"}};
            answer.Body = body;
            return answer;
        };
    }

    static QString Base(const TTestHttpServer &server)
    {
        // Call it after Listen(), once the server has its port.
        return QStringLiteral("http://127.0.0.1:%1").arg(server.Port());
    }

    // "id|titulo|mensagem|data|prioridade|ativo" of every row, by id.
    QStringList Linhas()
    {
        TQuery query(&database);
        // The date and the boolean are turned into text by the query, so the comparison does not
        // depend on how the client formats them. Ordering by id makes the row order predictable.
        query.SQL().SetText(QStringLiteral(
            "select id_news, titulo, mensagem, to_char(data_publicacao, 'YYYY-MM-DD HH24:MI'), "
            "prioridade, ativo::text from news order by id_news"));
        query.Open();
        QStringList linhas;
        for (; !query.Eof(); query.Next()) {
            QStringList campos;
            // The limit must match the six selected columns. NULL is written as <null> to tell it
            // from empty text: below, item 3 has an empty message and item 4 has none.
            for (int i = 0; i < 6; ++i)
                campos.append(query.Fields(i).IsNull() ? QStringLiteral("<null>")
                                                       : query.Fields(i).AsString());
            linhas.append(campos.join(QLatin1Char('|')));
        }
        return linhas;
    }

    TDatabase database;
};

TEST_F(NovidadesTest, WritesEveryItemWithAnIntegerIdAndUpdatesTheKnownOnes)
{
    // Row 1 is also in the feed and must be overwritten in every column; row 99 is not, and must
    // survive untouched.
    database.Execute(
        QStringLiteral("insert into news values (1, 'antigo', 'antiga', '2020-01-01', 0, false), "
                       "(99, 'fora do feed', 'fica', '2020-01-01', 0, true)"));
    const QByteArray feed = R"([
        {"id_news":1,"titulo":"Nova tela","mensagem":"Linha 1\nLinha \"2\" <b>\u00e7</b>",
         "data_publicacao":"2024-05-10 14:30:00","prioridade":2,"ativo":true},
        {"ativo":"1","prioridade":"1","data_publicacao":"2024-05-11T08:00:00","titulo":"Aviso",
         "mensagem":"Fora do ar","id_news":"2"},
        {"id_news":"abc","titulo":"sem id numerico","ativo":"true"},
        {"titulo":"sem id"},
        "nem um objeto",
        {"id_news":3,"titulo":"Três","mensagem":"", "data_publicacao":"2024-05-12","prioridade":0,"ativo":"TRUE"},
        {"id_news":4,"titulo":"x","data_publicacao":"2024-05-12","ativo":"0"},
        {"id_news":5,"titulo":"x","data_publicacao":"2024-05-12","ativo":"sim"},
        {"id_news":6,"titulo":"x","data_publicacao":"2024-05-12","ativo":1},
        {"id_news":7,"titulo":"x","data_publicacao":"2024-05-12","ativo":false}
    ])";
    TTestHttpServer server(Feed(feed));
    ASSERT_TRUE(server.Listen());
    const TResultadoNovidades resultado =
        BaixaNovidades(database, {TEnderecosNovidades::FeedEm(Base(server)), QString()});

    EXPECT_TRUE(resultado.Sucesso) << resultado.Erro.toStdString();
    // Ten elements less the three skipped ones. The update of row 1 counts as written, just like
    // an insert.
    EXPECT_EQ(resultado.Gravados, 7);
    // Fatal on a mismatch, since the next line indexes the first request.
    ASSERT_EQ(server.Requests.size(), 1);
    EXPECT_EQ(server.Requests[0].Header("Accept"), "application/json");
    // For ativo, true, "1", "TRUE" and 1 are stored as true, while "0", "sim" and false are stored
    // as false. A date without a time becomes midnight, and both a blank and a T are accepted
    // between date and time.
    EXPECT_EQ(
        Linhas(),
        (QStringList{
            QStringLiteral("1|Nova tela|Linha 1\nLinha \"2\" <b>ç</b>|2024-05-10 14:30|2|true"),
            QStringLiteral("2|Aviso|Fora do ar|2024-05-11 08:00|1|true"),
            QStringLiteral("3|Três||2024-05-12 00:00|0|true"),
            QStringLiteral("4|x|<null>|2024-05-12 00:00|<null>|false"),
            QStringLiteral("5|x|<null>|2024-05-12 00:00|<null>|false"),
            QStringLiteral("6|x|<null>|2024-05-12 00:00|<null>|true"),
            QStringLiteral("7|x|<null>|2024-05-12 00:00|<null>|false"),
            QStringLiteral("99|fora do feed|fica|2020-01-01 00:00|0|true"),
        }));
}

TEST_F(NovidadesTest, AnEmptyFeedWritesNothing)
{
    // A body of mere whitespace is not valid JSON, yet it counts as an empty feed and a success,
    // like the two empty arrays.
    for (const QByteArray &body : {QByteArray("[]"), QByteArray("  \r\n "), QByteArray(" [] ")}) {
        TTestHttpServer server(Feed(body));
        ASSERT_TRUE(server.Listen());
        const TResultadoNovidades resultado =
            BaixaNovidades(database, {TEnderecosNovidades::FeedEm(Base(server)), QString()});
        EXPECT_TRUE(resultado.Sucesso);
        EXPECT_EQ(resultado.Gravados, 0);
    }
    EXPECT_TRUE(Linhas().isEmpty());
}

TEST_F(NovidadesTest, TheFallbackServerIsAskedWhenThePrimaryFails)
{
    TTestHttpServer reserva(Feed(R"([{"id_news":8,"titulo":"da reserva","ativo":"1"}])"));
    ASSERT_TRUE(reserva.Listen());
    TTestHttpServer quebrado([](const TTestHttpRequest &) {
        TTestHttpAnswer answer;
        answer.Status = 500;
        answer.Reason = "Internal Server Error";
        return answer;
    });
    ASSERT_TRUE(quebrado.Listen());
    // Nothing listens on this port, so connecting fails before any HTTP answer, unlike quebrado,
    // which does answer but with status 500.
    const QString semServidor = QStringLiteral("http://127.0.0.1:%1").arg(UnusedLocalPort());

    // Both kinds of failure must lead to the fallback. The second pass finds item 8 already stored
    // and still reports 1 written, so the table ends with a single row.
    for (const QString &principal : {semServidor, Base(quebrado)}) {
        const TResultadoNovidades resultado =
            BaixaNovidades(database, {TEnderecosNovidades::FeedEm(principal),
                                      TEnderecosNovidades::FeedEm(Base(reserva))});
        EXPECT_TRUE(resultado.Sucesso) << resultado.Erro.toStdString();
        EXPECT_EQ(resultado.Gravados, 1);
    }
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("8|da reserva|<null>|<null>|<null>|true")});

    // Both down: nothing written, both reasons reported.
    database.Execute(QStringLiteral("delete from news"));
    const TResultadoNovidades resultado =
        BaixaNovidades(database, {TEnderecosNovidades::FeedEm(semServidor),
                                  TEnderecosNovidades::FeedEm(Base(quebrado))});
    EXPECT_FALSE(resultado.Sucesso);
    // The primary's reason must come first. The match stops before the connection details, which
    // can vary.
    EXPECT_TRUE(
        resultado.Erro.startsWith(QStringLiteral("Servidor principal: Não foi possível conectar")))
        << resultado.Erro.toStdString();
    EXPECT_TRUE(resultado.Erro.contains(
        QStringLiteral("Servidor reserva: O servidor 127.0.0.1:%1 respondeu com o erro HTTP 500")
            .arg(quebrado.Port())))
        << resultado.Erro.toStdString();
    EXPECT_TRUE(Linhas().isEmpty());
}

TEST_F(NovidadesTest, AFailureStopsTheDownloadAndKeepsWhatWasWritten)
{
    struct Caso
    {
        QByteArray body;
        int gravados;
        QString erro; // start of the reported reason
    };
    // The first two bodies are refused as a whole: one is JSON but not a list, the other is not
    // JSON. In the third, item 10 is written, the date of item 11 cannot be read and item 12 is
    // not reached, giving a count of 1. That case sets no expected text, so its reason is checked
    // just for being present.
    const Caso casos[] = {
        {R"({"id_news":1})", 0,
         QStringLiteral("A resposta do serviço de novidades não é uma lista.")},
        {"<html>manutencao</html>", 0,
         QStringLiteral("A resposta do serviço de novidades não é um JSON válido")},
        {R"([{"id_news":10,"titulo":"ok","data_publicacao":"2024-01-02"},
            {"id_news":11,"titulo":"data ruim","data_publicacao":"ontem"},
            {"id_news":12,"titulo":"depois do erro","data_publicacao":"2024-01-02"}])",
         1, QString()},
    };
    for (const Caso &caso : casos) {
        // Cleared for each case, so the final check sees the rows of the last case alone.
        database.Execute(QStringLiteral("delete from news"));
        TTestHttpServer server(Feed(caso.body));
        ASSERT_TRUE(server.Listen());
        const TResultadoNovidades resultado =
            BaixaNovidades(database, {TEnderecosNovidades::FeedEm(Base(server)), QString()});
        EXPECT_FALSE(resultado.Sucesso);
        EXPECT_EQ(resultado.Gravados, caso.gravados) << resultado.Erro.toStdString();
        EXPECT_FALSE(resultado.Erro.isEmpty());
        EXPECT_TRUE(resultado.Erro.startsWith(caso.erro)) << resultado.Erro.toStdString();
    }
    // Item 10 stays although the download failed: items written before the error are not rolled
    // back.
    EXPECT_EQ(Linhas(), QStringList{QStringLiteral("10|ok|<null>|2024-01-02 00:00|<null>|false")});
}

// Start-up's download runs in the background: the call returns at once even when the server
// never answers; the items are written on a connection of its own and the caller hears when
// the download ends.
TEST_F(NovidadesTest, TheBackgroundDownloadNeverHoldsTheCaller)
{
    TTestHttpServer mudo([](const TTestHttpRequest &) {
        TTestHttpAnswer answer;
        answer.Hang = true;
        return answer;
    });
    ASSERT_TRUE(mudo.Listen());
    TTestHttpServer server(Feed(R"([{"id_news":8,"titulo":"Em segundo plano","mensagem":"ok",
        "data_publicacao":"2024-05-10 14:30:00","prioridade":1,"ativo":true}])"));
    ASSERT_TRUE(server.Listen());
    QObject contexto;
    bool mudoTerminou = false;
    QElapsedTimer relogio;
    relogio.start();
    BaixaNovidadesEmSegundoPlano(
        database, &contexto, [&mudoTerminou](const TResultadoNovidades &) { mudoTerminou = true; },
        {TEnderecosNovidades::FeedEm(Base(mudo)), QString()});
    // Times the call itself, not the download, which is still waiting for the silent server.
    EXPECT_LT(relogio.elapsed(), 500);

    TResultadoNovidades visto;
    bool terminou = false;
    // Started while the first download still hangs, to show that one does not wait for the other.
    BaixaNovidadesEmSegundoPlano(database, &contexto,
                                 [&](const TResultadoNovidades &resultado) {
                                     visto = resultado;
                                     terminou = true;
                                 },
                                 {TEnderecosNovidades::FeedEm(Base(server)), QString()});
    // Events are processed during the wait, so work posted to this thread can run; a plain sleep
    // would block it. The limit is 20 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&terminou] { return terminou; }, 20000));
    EXPECT_TRUE(visto.Sucesso) << visto.Erro.toStdString();
    EXPECT_EQ(visto.Gravados, 1);
    // Read through the caller's connection, so the rows must already be committed by the one that
    // wrote them.
    EXPECT_EQ(Linhas(),
              QStringList{QStringLiteral("8|Em segundo plano|ok|2024-05-10 14:30|1|true")});
    // The silent download has not reported yet, so the second one really finished ahead of it.
    EXPECT_FALSE(mudoTerminou);
    EXPECT_FALSE(database.InTransaction());
}

} // namespace
