/*
 * Fetches a JSON list of news items over HTTP and upserts them into the table news. BaixaFeed gets
 * the body, trying the second address when the first fails, and GravaNovidades parses it and
 * writes item by item, counting as it goes. The public functions wrap these two steps and turn
 * exceptions into the text of a TResultadoNovidades. One does so on the caller's connection, the
 * other on a new thread with its own connection, reporting back through a Qt signal.
 */
#include "shell/Novidades.h"

#include "core/data/Conexao.h"
#include "platform/db/TDatabase.h"
#include "platform/net/HttpClient.h"
#include "platform/net/NetError.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variant.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QPointer>
#include <QThread>

#include <memory>

namespace {

// Starts with a slash because FeedEm strips those at the end of the base.
const QString kCaminhoFeed = QStringLiteral("/admin/news/export/orvalek");

// The download runs in the background once the main form shows: short time-outs all the
// same, so that a missing network holds a thread and a connection for seconds, not minutes.
constexpr int kTempoConexaoMs = 5000;
constexpr int kTempoTotalMs = 15000;

// The parameters follow the order of the array built in GravaNovidades. The casts are there
// because the values are sent as text. ON CONFLICT needs a unique index or key on id_news, and
// makes a repeated download update the rows instead of failing.
const QString kGravaNovidade = QStringLiteral(
    "INSERT INTO news (id_news, titulo, mensagem, data_publicacao, prioridade, ativo) "
    "VALUES (:0, :1, :2, :3::timestamp, :4::int2, :5::bool) "
    "ON CONFLICT (id_news) DO UPDATE SET titulo = EXCLUDED.titulo, "
    "mensagem = EXCLUDED.mensagem, data_publicacao = EXCLUDED.data_publicacao, "
    "prioridade = EXCLUDED.prioridade, ativo = EXCLUDED.ativo");

// A member as the text the database converts; Null when missing or null.
Variant TextoMembro(const QJsonObject &item, const QString &nome)
{
    const QJsonValue valor = item.value(nome);
    switch (valor.type()) {
    case QJsonValue::String:
        return Variant(valor.toString());
    case QJsonValue::Bool:
        return Variant(valor.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
    case QJsonValue::Double: {
        const double numero = valor.toDouble();
        const qint64 inteiro = qint64(numero);
        // A whole number is written without a decimal point or exponent, so that 3.0 becomes "3",
        // which toInt and the int2 cast accept.
        if (double(inteiro) == numero)
            return Variant(QString::number(inteiro));
        // Seventeen significant digits are enough to restore the same double when the text is read
        // back.
        return Variant(QString::number(numero, 'g', 17));
    }
    case QJsonValue::Array:
        return Variant(
            QString::fromUtf8(QJsonDocument(valor.toArray()).toJson(QJsonDocument::Compact)));
    case QJsonValue::Object:
        return Variant(
            QString::fromUtf8(QJsonDocument(valor.toObject()).toJson(QJsonDocument::Compact)));
    default:
        return Variant::Null();
    }
}

QByteArray BaixaFeed(const TEnderecosNovidades &enderecos)
{
    // One client serves both requests with the same limits, so a primary that does not answer uses
    // up its own wait before the fallback is tried.
    THttpClient cliente;
    cliente.SetConnectTimeout(kTempoConexaoMs);
    cliente.SetTimeout(kTempoTotalMs);
    cliente.SetHeader("Accept", "application/json");
    try {
        return cliente.Get(enderecos.Principal).Body;
    } catch (const ENetError &principal) {
        // Only an ENetError leads to the fallback; another exception goes straight to the caller.
        // When both requests fail, the error carries both messages.
        try {
            return cliente.Get(enderecos.Reserva).Body;
        } catch (const ENetError &reserva) {
            throw Exception(QStringLiteral("Servidor principal: %1\nServidor reserva: %2")
                                .arg(principal.Message(), reserva.Message()));
        }
    }
}

void GravaNovidades(TDatabase &database, const QByteArray &corpo, int &gravados)
{
    const QByteArray texto = corpo.trimmed();
    // An empty body counts as a success with nothing written. It has to be caught before the
    // parser, which reports an error for empty text.
    if (texto.isEmpty() || texto == "[]")
        return;
    QJsonParseError erro;
    const QJsonDocument documento = QJsonDocument::fromJson(texto, &erro);
    if (erro.error != QJsonParseError::NoError) {
        throw Exception(QStringLiteral("A resposta do serviço de novidades não é um JSON válido "
                                       "(%1, posição %2).")
                            .arg(erro.errorString())
                            .arg(erro.offset));
    }
    if (!documento.isArray())
        throw Exception(QStringLiteral("A resposta do serviço de novidades não é uma lista."));
    for (const QJsonValue &valor : documento.array()) {
        // An element that is not an object is skipped, so that it does not stop the items after
        // it.
        if (!valor.isObject())
            continue;
        const QJsonObject item = valor.toObject();
        bool inteiro = false;
        // Going through text accepts both 7 and "7". Values such as 7.5 or "abc" fail toInt and
        // the item is skipped.
        const int id =
            VarToStr(TextoMembro(item, QStringLiteral("id_news"))).trimmed().toInt(&inteiro);
        if (!inteiro)
            continue;
        const QString ativo = VarToStr(TextoMembro(item, QStringLiteral("ativo"))).toLower();
        // True, "TRUE", 1 and "1" count as active; other values are written as false.
        const bool ativa = ativo == QLatin1String("true") || ativo == QLatin1String("1");
        database.Execute(kGravaNovidade,
                         VarArrayOf({id, TextoMembro(item, QStringLiteral("titulo")),
                                     TextoMembro(item, QStringLiteral("mensagem")),
                                     TextoMembro(item, QStringLiteral("data_publicacao")),
                                     TextoMembro(item, QStringLiteral("prioridade")),
                                     QString::fromLatin1(ativa ? "true" : "false")}));
        // Counted only after Execute returns. As the counter is the caller's own variable, it
        // keeps its value when a later item throws.
        ++gravados;
    }
}

} // namespace

QString TEnderecosNovidades::FeedEm(const QString &baseUrl)
{
    QString base = baseUrl;
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + kCaminhoFeed;
}

TEnderecosNovidades TEnderecosNovidades::Padrao()
{
    return {FeedEm(QStringLiteral("http://admin.orvalek.com.br")),
            FeedEm(QStringLiteral("http://news.orvalek.com.br:8000"))};
}

TResultadoNovidades BaixaNovidades(TDatabase &database, const TEnderecosNovidades &enderecos)
{
    TResultadoNovidades resultado;
    try {
        // The feed is fully downloaded before GravaNovidades starts, so a failed download leaves
        // the table untouched. Sucesso is set only once both steps have finished.
        GravaNovidades(database, BaixaFeed(enderecos), resultado.Gravados);
        resultado.Sucesso = true;
    } catch (const Exception &e) {
        resultado.Erro = e.Message();
    } catch (const std::exception &e) {
        resultado.Erro = QString::fromUtf8(e.what());
    }
    return resultado;
}

TResultadoNovidades BaixaNovidades()
{
    return BaixaNovidades(dbvux());
}

void BaixaNovidadesEmSegundoPlano(const TDatabase &database, QObject *contexto,
                                  std::function<void(const TResultadoNovidades &)> aoTerminar,
                                  const TEnderecosNovidades &enderecos)
{
    // The settings of the connection, for one of the thread's own.
    const TDatabase::TSettings configuracao = database.Settings();
    // Shared by the thread and the final handler, since this function returns before either is
    // done. The thread writes it before finished is emitted and the handler reads it afterwards,
    // so no lock is needed.
    auto resultado = std::make_shared<TResultadoNovidades>();
    QThread *tarefa = QThread::create([configuracao, enderecos, resultado] {
        // Exceptions must be caught inside the thread function; one that escaped it would end the
        // program.
        try {
            TDatabase banco;
            banco.SetSettings(configuracao);
            // The feed first: no connection is held while the network is slow.
            const QByteArray corpo = BaixaFeed(enderecos);
            banco.Open();
            GravaNovidades(banco, corpo, resultado->Gravados);
            resultado->Sucesso = true;
        } catch (const Exception &e) {
            resultado->Erro = e.Message();
        } catch (const std::exception &e) {
            resultado->Erro = QString::fromUtf8(e.what());
        }
    });
    // The thread object deletes itself after finishing, so nobody else may delete it or keep the
    // pointer.
    QObject::connect(tarefa, &QThread::finished, tarefa, &QObject::deleteLater);
    if (contexto && aoTerminar) {
        // With contexto as the receiver, Qt runs the handler on the thread contexto lives in and
        // drops it if contexto is destroyed first.
        QObject::connect(tarefa, &QThread::finished, contexto,
                         [resultado, aoTerminar] { aoTerminar(*resultado); });
    }
    // Started last, so that a thread that ends quickly cannot emit finished before the connections
    // exist.
    tarefa->start();
}
