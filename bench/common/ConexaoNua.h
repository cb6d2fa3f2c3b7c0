#pragma once

// A bare libpq connection for a benchmark's floor or generator, with the session settings the
// program's own connections set (no JIT compilation, ISO dates): a floor must not pay for what
// the program turns off.
//
// A backend that has run bulk inserts, a vacuum or an analyze keeps the memory it grew to and
// afterwards plans and runs joins several times faster than a fresh one. A benchmark's setup
// therefore runs on a connection of its own, closed before the rounds, and each side measures on
// a connection as fresh as the program's: CarregaEmConexaoPropria, or ConexaoFrescaNoLugar for
// a database filled through the connection its creation returned.

#include <libpq-fe.h>

#include <QByteArray>

#include <stdexcept>
#include <string>
#include <utility>

inline PGconn *ConectaNua(const QByteArray &conninfo)
{
    return PQconnectdb(
        (conninfo + " options='-c jit=off -c DateStyle=ISO,YMD -c IntervalStyle=postgres'")
            .constData());
}

// ConectaNua that throws std::runtime_error with libpq's message when the connection fails.
inline PGconn *ConectaNuaOuFalha(const QByteArray &conninfo)
{
    PGconn *c = ConectaNua(conninfo);
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string erro = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error(erro);
    }
    return c;
}

// Runs `carga(PGconn *)` (the inserts, vacuums and analyzes that fill a benchmark's database) on
// a bare connection of its own to `conninfo`, closed when it returns or throws.
template <class Carga> void CarregaEmConexaoPropria(const QByteArray &conninfo, Carga &&carga)
{
    PGconn *c = ConectaNuaOuFalha(conninfo);
    try {
        std::forward<Carga>(carga)(c);
    } catch (...) {
        PQfinish(c);
        throw;
    }
    PQfinish(c);
}

// `carga`, the connection a benchmark's database was created and filled through, closed and a
// fresh bare one to the same database returned in its place, for the rounds.
inline PGconn *ConexaoFrescaNoLugar(PGconn *carga)
{
    const QByteArray banco = PQdb(carga);
    PQfinish(carga);
    return ConectaNuaOuFalha("dbname=" + banco);
}
