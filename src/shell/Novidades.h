#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class QObject;
class TDatabase;

// The maker's news feed: at every start-up the program downloads it into the shared table
// `news`; the main form shows each user the active items of the last 60 days not yet dismissed.

// One news item as the main form shows it.
struct TNewsItem
{
    int Id = 0;
    QString Title;
    QString Message;
    QDateTime Publication;
    int Priority = 0;
};
using TNewsItemArray = QList<TNewsItem>;

// Where the feed is asked: the maker's administration server and, when that request fails, the
// same service on the fallback server (port 8000). Both end in "/admin/news/export/orvalek".
struct TEnderecosNovidades
{
    QString Principal;
    QString Reserva;

    static TEnderecosNovidades Padrao();
    // The feed on a host, e.g. FeedEm("http://10.0.0.5:8000").
    static QString FeedEm(const QString &baseUrl);
};

// What a download did. The start-up ignores it (the download must never disturb it); callers
// that care read why it stopped.
struct TResultadoNovidades
{
    bool Sucesso = false;
    int Gravados = 0; // items inserted or updated, also those written before a failure
    QString Erro;
};

// Downloads the feed (Accept "application/json"; the fallback when the primary fails) and
// writes every item with an integer id into `news`, updating the ones already there. Items
// missing from the feed are kept. Never raises: a failure ends the download and is returned.
TResultadoNovidades
BaixaNovidades(TDatabase &database,
               const TEnderecosNovidades &enderecos = TEnderecosNovidades::Padrao());
// The same on the shared connection.
TResultadoNovidades BaixaNovidades();

// The same in the background, as start-up runs it once the main form shows: the download and
// the writes run on a thread of their own, on a connection of their own made with the
// settings of `database` (never inside a transaction of the program); the call returns at
// once. `aoTerminar` runs afterwards on the calling thread, while `contexto` lives.
void BaixaNovidadesEmSegundoPlano(
    const TDatabase &database, QObject *contexto,
    std::function<void(const TResultadoNovidades &)> aoTerminar = {},
    const TEnderecosNovidades &enderecos = TEnderecosNovidades::Padrao());
