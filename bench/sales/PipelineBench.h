#pragma once

// The bare libpq side of the benchmarks that compare a screen's writes with the same statements
// sent in one pipeline.

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

// A statement, or (with preparado) the name of one prepared on the connection.
struct TEnvio
{
    QByteArray sql;
    QList<QByteArray> valores;
    bool preparado = false;
};

// Sends every statement in one pipeline and reads every answer.
inline void Pipeline(PGconn *conn, const std::vector<TEnvio> &envios)
{
    ASSERT_EQ(PQenterPipelineMode(conn), 1);
    for (const TEnvio &e : envios) {
        std::vector<const char *> v;
        for (const QByteArray &b : e.valores)
            v.push_back(b.constData());
        const int ok = e.preparado ? PQsendQueryPrepared(conn, e.sql.constData(), int(v.size()),
                                                         v.data(), nullptr, nullptr, 0)
                                   : PQsendQueryParams(conn, e.sql.constData(), int(v.size()),
                                                       nullptr, v.data(), nullptr, nullptr, 0);
        ASSERT_EQ(ok, 1) << PQerrorMessage(conn);
    }
    ASSERT_EQ(PQpipelineSync(conn), 1);
    for (size_t i = 0; i < envios.size(); ++i) {
        PGresult *r = PQgetResult(conn);
        const ExecStatusType st = PQresultStatus(r);
        EXPECT_TRUE(st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        EXPECT_EQ(PQgetResult(conn), nullptr);
    }
    PGresult *sync = PQgetResult(conn);
    EXPECT_EQ(PQresultStatus(sync), PGRES_PIPELINE_SYNC);
    PQclear(sync);
    PQexitPipelineMode(conn);
}
