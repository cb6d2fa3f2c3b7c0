#pragma once

// The query screens' benchmarks: the program's connection opened on the benchmark's database
// for company 1, and the bare side — the screen's own statement sent through libpq with its
// named parameters as text values, every cell read.

#include "../common/InstrucaoNua.h"
#include "GeradorProdutos.h"
#include "core/data/Conexao.h"
#include "core/data/Sessao.h"
#include "platform/db/SqlParams.h"
#include "platform/db/TDatabase.h"
#include "platform/rtl/Variant.h"
#include "products/FrameFormPrecoFiltros.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <vector>

// The program's connection on the benchmark's database, working for company 1 as a user that
// is no seller (every sale visible).
inline void ConectaTelaBench(const QByteArray &banco)
{
    dbvux().SetConnectionString("dbname=" + banco);
    dbvux().Open();
    Sessao.CodigoEmpresa = 1;
    Sessao.CodigoUsuario = 20;
    dbvux().Execute(QStringLiteral("select set_config('orvalek.empresa', '1', false)"));
}

// A statement with named parameters as libpq text values.
struct TComandoPuro
{
    QByteArray Texto;
    std::vector<QByteArray> Valores;
    std::vector<const char *> Ponteiros;
};

inline TComandoPuro ComandoPuro(const QString &texto, const TSQLParametrizado &sql)
{
    TComandoPuro c;
    TInstrucaoNua nua = InstrucaoNua(texto, sql);
    c.Texto = nua.first;
    c.Valores.assign(nua.second.cbegin(), nua.second.cend());
    for (const QByteArray &v : c.Valores)
        c.Ponteiros.push_back(v.isNull() ? nullptr : v.constData());
    return c;
}

inline int LeTudo(PGconn *conn, const TComandoPuro &c, benchmark::State &state)
{
    PGresult *r = PQexecParams(conn, c.Texto.constData(), int(c.Ponteiros.size()), nullptr,
                               c.Ponteiros.data(), nullptr, nullptr, 0);
    if (PQresultStatus(r) != PGRES_TUPLES_OK)
        state.SkipWithError(PQresultErrorMessage(r));
    const int linhas = PQntuples(r);
    benchmark::DoNotOptimize(LeTodasCelulas(r));
    PQclear(r);
    return linhas;
}

// The statements sent in one pipeline, every cell of every answer read; the rows of each (-1
// for one that failed, its message on stderr).
inline std::vector<int> LeTudoEmPipeline(PGconn *conn, const std::vector<const TComandoPuro *> &cs)
{
    std::vector<int> linhas;
    PQenterPipelineMode(conn);
    for (const TComandoPuro *c : cs)
        PQsendQueryParams(conn, c->Texto.constData(), int(c->Ponteiros.size()), nullptr,
                          c->Ponteiros.data(), nullptr, nullptr, 0);
    PQpipelineSync(conn);
    for (size_t i = 0; i < cs.size(); ++i) {
        int n = -1;
        while (PGresult *r = PQgetResult(conn)) {
            if (PQresultStatus(r) == PGRES_TUPLES_OK) {
                n = PQntuples(r);
                benchmark::DoNotOptimize(LeTodasCelulas(r));
            } else {
                std::fprintf(stderr, "%s\n", PQresultErrorMessage(r));
            }
            PQclear(r);
        }
        linhas.push_back(n);
    }
    PQclear(PQgetResult(conn)); // the sync
    PQexitPipelineMode(conn);
    return linhas;
}
