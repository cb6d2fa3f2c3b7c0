#pragma once

// What the receiving screens' listing benchmarks share: the statements a screen's connection
// sends, recorded with their values (GravacaoComandosBench.h), sent bare in one pipeline with
// every value of every row read, and the alternated rounds.

#include "GravacaoComandosBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "platform/db/PgLink.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"

#include <QElapsedTimer>

#include <cstdio>
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <vector>

// The bare side: the recorded statements in one pipeline, every value of every row read; the
// rows of the answers.
inline int ListagemNua(PGconn *conn, const std::vector<TEnvio> &comandos)
{
    std::vector<PGresult *> respostas = PipelineRespostas(conn, comandos);
    int linhas = 0;
    qint64 caracteres = 0;
    for (PGresult *r : respostas) {
        const int n = PQntuples(r), colunas = PQnfields(r);
        linhas += n;
        for (int l = 0; l < n; ++l)
            for (int c = 0; c < colunas; ++c)
                caracteres += PQgetlength(r, l, c) + (PQgetvalue(r, l, c)[0] != 0);
    }
    LimpaRespostas(respostas);
    EXPECT_GT(caracteres, 0);
    return linhas;
}

// Each recorded text prepared once on the bare connection (as the screen's statements are on its
// own), named `prefixo` + its position.
inline void PreparaComandos(PGconn *conn, std::vector<TEnvio> &comandos, const QByteArray &prefixo)
{
    for (size_t i = 0; i < comandos.size(); ++i) {
        TEnvio &e = comandos[i];
        const QByteArray nome = prefixo + QByteArray::number(int(i));
        PGresult *p = PQprepare(conn, nome.constData(), e.sql.constData(), int(e.tipos.size()),
                                e.tipos.empty() ? nullptr : e.tipos.data());
        ASSERT_EQ(PQresultStatus(p), PGRES_COMMAND_OK) << PQresultErrorMessage(p);
        PQclear(p);
        e.sql = nome;
        e.preparado = true;
    }
}

// The rounds of a listing benchmark: the screen's side and the bare side alternated (which goes
// first alternating too), each round printed with its ratio.
struct TRodadasListagem
{
    std::vector<double> Tela, Nua, Razoes;
    quint64 Viagens = 0; // the screen's round trips in the last round
};

template <class Tela, class Nua>
TRodadasListagem MedeRodadasListagem(int rodadas, Tela &&tela, Nua &&nua)
{
    TRodadasListagem r;
    for (int i = 0; i < rodadas; ++i) {
        double ms = 0, msNua = 0;
        const auto ladoTela = [&] {
            const quint64 antes = dbvux().RoundTrips();
            QElapsedTimer c;
            c.start();
            tela();
            ms = double(c.nsecsElapsed()) / 1e6;
            r.Viagens = dbvux().RoundTrips() - antes;
        };
        const auto ladoNu = [&] {
            QElapsedTimer c;
            c.start();
            nua();
            msNua = double(c.nsecsElapsed()) / 1e6;
        };
        if (i % 2 == 0) {
            ladoTela();
            ladoNu();
        } else {
            ladoNu();
            ladoTela();
        }
        r.Tela.push_back(ms);
        r.Nua.push_back(msNua);
        r.Razoes.push_back(ms / msNua);
        std::printf("round %d: screen %.1f ms, bare %.1f ms, %.2fx\n", i + 1, ms, msNua,
                    r.Razoes.back());
    }
    return r;
}
