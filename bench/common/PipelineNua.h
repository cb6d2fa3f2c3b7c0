#pragma once

// Statements sent bare through libpq in one pipeline, every answer read: the floors of the
// benchmarks whose screens write in one transaction. Text parameters, a null QByteArray sent as
// NULL; any error ends with std::runtime_error carrying the server's first message.

#include <libpq-fe.h>

#include <QByteArray>
#include <QList>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

using TInstrucaoNua = std::pair<QByteArray, QList<QByteArray>>;

// The statements sent in pipeline mode, the sync after them; the caller reads the answers.
inline void EnviaEmPipelineNua(PGconn *conexao, const std::vector<TInstrucaoNua> &instrucoes)
{
    if (PQenterPipelineMode(conexao) != 1)
        throw std::runtime_error(PQerrorMessage(conexao));
    for (const auto &[sql, valores] : instrucoes) {
        std::vector<const char *> v;
        for (const QByteArray &b : valores)
            v.push_back(b.isNull() ? nullptr : b.constData());
        if (PQsendQueryParams(conexao, sql.constData(), int(v.size()), nullptr, v.data(), nullptr,
                              nullptr, 0) != 1)
            throw std::runtime_error(PQerrorMessage(conexao));
    }
    PQpipelineSync(conexao);
}

inline void PipelineNua(PGconn *conexao, const std::vector<TInstrucaoNua> &instrucoes)
{
    EnviaEmPipelineNua(conexao, instrucoes);
    std::string erro;
    for (size_t i = 0; i < instrucoes.size(); ++i)
        while (PGresult *r = PQgetResult(conexao)) {
            const ExecStatusType estado = PQresultStatus(r);
            if (estado != PGRES_TUPLES_OK && estado != PGRES_COMMAND_OK && erro.empty())
                erro = PQresultErrorMessage(r);
            PQclear(r);
        }
    PQclear(PQgetResult(conexao)); // the sync
    PQexitPipelineMode(conexao);
    if (!erro.empty())
        throw std::runtime_error(erro);
}

// Queries sent bare in one pipeline, every cell of every answer read (the sum of the values'
// lengths, a NULL counting 1, added to `celulas`): the rows of each. Any error ends with
// std::runtime_error carrying the server's first message.
inline std::vector<int> ConsultasEmPipelineNua(PGconn *conexao,
                                               const std::vector<TInstrucaoNua> &consultas,
                                               size_t &celulas)
{
    EnviaEmPipelineNua(conexao, consultas);
    std::string erro;
    std::vector<int> linhas;
    for (size_t i = 0; i < consultas.size(); ++i) {
        int n = -1;
        while (PGresult *r = PQgetResult(conexao)) {
            if (PQresultStatus(r) == PGRES_TUPLES_OK) {
                n = PQntuples(r);
                for (int l = 0; l < n; ++l)
                    for (int c = 0; c < PQnfields(r); ++c)
                        celulas += size_t(PQgetlength(r, l, c)) + (PQgetisnull(r, l, c) ? 1 : 0);
            } else if (erro.empty()) {
                erro = PQresultErrorMessage(r);
            }
            PQclear(r);
        }
        linhas.push_back(n);
    }
    PQclear(PQgetResult(conexao)); // the sync
    PQexitPipelineMode(conexao);
    if (!erro.empty())
        throw std::runtime_error(erro);
    return linhas;
}
