#pragma once

// One statement through bare libpq with its text parameters, for the floors of the benchmarks:
// the result (the caller clears it), or std::runtime_error with the server's message.

#include <libpq-fe.h>

#include <QByteArray>
#include <QList>

#include <stdexcept>
#include <string>
#include <vector>

inline PGresult *ExecutaComandoNua(PGconn *conexao, const QByteArray &sql,
                                   const QList<QByteArray> &valores = {})
{
    std::vector<const char *> v;
    for (const QByteArray &b : valores)
        v.push_back(b.constData());
    PGresult *r = PQexecParams(conexao, sql.constData(), int(v.size()), nullptr, v.data(), nullptr,
                               nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro);
    }
    return r;
}
