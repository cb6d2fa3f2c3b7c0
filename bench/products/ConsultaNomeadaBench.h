#pragma once

// The bare side of the price screens' benchmarks: a statement written with named parameters
// (":name") sent through libpq, the values given by name as text (a null QByteArray is NULL).

#include "platform/db/SqlParams.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <libpq-fe.h>

#include <stdexcept>
#include <string>
#include <vector>

// Runs the statement; the result, which the caller clears. Throws std::runtime_error with the
// server's message, or when a parameter has no value.
inline PGresult *ExecutaNomeadaBench(PGconn *conn, const QString &sql,
                                     const QHash<QString, QByteArray> &valores)
{
    const TParsedSql parsed = ParseSqlParams(sql);
    std::vector<QByteArray> textos;
    std::vector<const char *> ponteiros;
    for (const QString &nome : parsed.Names) {
        if (!valores.contains(nome))
            throw std::runtime_error("parameter without value: " + nome.toStdString());
        textos.push_back(valores.value(nome));
    }
    for (const QByteArray &t : textos)
        ponteiros.push_back(t.isNull() ? nullptr : t.constData());
    PGresult *r = PQexecParams(conn, parsed.Text.constData(), int(ponteiros.size()), nullptr,
                               ponteiros.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        const std::string erro = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(erro);
    }
    return r;
}
