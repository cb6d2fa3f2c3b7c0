#pragma once

// The bare libpq side of the benchmarks that compare a screen's writes with the same statements
// sent in one pipeline.

#include <QByteArray>
#include <QList>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

// A statement, or (with preparado) the name of one prepared on the connection. The values are
// text with their type left to the server, unless the optional lists (by position) say
// otherwise: a type's OID, a NULL in place of the value, the binary format.
struct TEnvio
{
    QByteArray sql;
    QList<QByteArray> valores;
    bool preparado = false;
    std::vector<Oid> tipos{};
    std::vector<bool> nulos{};
    std::vector<int> formatos{};
};

// Sends the statements in one pipeline; the answers, in order (the caller clears them, e.g.
// with LimpaRespostas).
inline std::vector<PGresult *> PipelineRespostas(PGconn *conn, const std::vector<TEnvio> &envios)
{
    std::vector<PGresult *> respostas;
    if (PQenterPipelineMode(conn) != 1) {
        ADD_FAILURE() << "pipeline mode refused: " << PQerrorMessage(conn);
        return respostas;
    }
    for (const TEnvio &e : envios) {
        std::vector<const char *> v;
        std::vector<int> tamanhos;
        for (const QByteArray &b : e.valores) {
            const size_t i = v.size();
            v.push_back(i < e.nulos.size() && e.nulos[i] ? nullptr : b.constData());
            tamanhos.push_back(int(b.size()));
        }
        const Oid *tipos = e.tipos.empty() ? nullptr : e.tipos.data();
        const int *formatos = e.formatos.empty() ? nullptr : e.formatos.data();
        const int ok = e.preparado
                           ? PQsendQueryPrepared(conn, e.sql.constData(), int(v.size()), v.data(),
                                                 tamanhos.data(), formatos, 0)
                           : PQsendQueryParams(conn, e.sql.constData(), int(v.size()), tipos,
                                               v.data(), tamanhos.data(), formatos, 0);
        EXPECT_EQ(ok, 1) << PQerrorMessage(conn);
    }
    EXPECT_EQ(PQpipelineSync(conn), 1);
    for (size_t i = 0; i < envios.size(); ++i) {
        PGresult *r = PQgetResult(conn);
        const ExecStatusType st = PQresultStatus(r);
        EXPECT_TRUE(st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        respostas.push_back(r);
        EXPECT_EQ(PQgetResult(conn), nullptr);
    }
    PGresult *sync = PQgetResult(conn);
    EXPECT_EQ(PQresultStatus(sync), PGRES_PIPELINE_SYNC);
    PQclear(sync);
    PQexitPipelineMode(conn);
    return respostas;
}

inline void LimpaRespostas(std::vector<PGresult *> &respostas)
{
    for (PGresult *r : respostas)
        PQclear(r);
    respostas.clear();
}

// Sends every statement in one pipeline and reads every answer.
inline void Pipeline(PGconn *conn, const std::vector<TEnvio> &envios)
{
    std::vector<PGresult *> respostas = PipelineRespostas(conn, envios);
    LimpaRespostas(respostas);
}

// A bare connection with the settings the program's connections take, working for a company.
inline PGconn *ConexaoNuaEmpresa(const char *connInfo, int empresa)
{
    PGconn *conn = PQconnectdb(connInfo);
    EXPECT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    const QByteArray empresaSql =
        "select set_config('orvalek.empresa', '" + QByteArray::number(empresa) + "', false)";
    PQclear(PQexec(conn, empresaSql.constData()));
    PQclear(PQexec(conn, "SET DateStyle TO 'ISO, YMD'; SET IntervalStyle TO 'postgres'; SET jit "
                         "= off"));
    return conn;
}

// An integer list as a PostgreSQL array literal ("{1,2,3}").
inline QByteArray ListaArrayPg(const std::vector<int> &codigos)
{
    QByteArray l = "{";
    for (size_t i = 0; i < codigos.size(); ++i)
        l += (i ? "," : "") + QByteArray::number(codigos[i]);
    return l + '}';
}
