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

// The answers of `quantas` statements sent by EnviaEmPipelineNua: each accepted one (rows; with
// `comandos` also a command's answer) given to `cada` with the statement's index, then the sync
// read and pipeline mode left. Any other answer ends with std::runtime_error carrying the server's
// first message, once every answer was read.
template <class Cada>
void RecebePipelineNua(PGconn *conexao, size_t quantas, bool comandos, Cada &&cada)
{
    std::string erro;
    for (size_t i = 0; i < quantas; ++i)
        while (PGresult *r = PQgetResult(conexao)) {
            const ExecStatusType estado = PQresultStatus(r);
            if (estado == PGRES_TUPLES_OK || (comandos && estado == PGRES_COMMAND_OK))
                cada(i, r);
            else if (erro.empty())
                erro = PQresultErrorMessage(r);
            PQclear(r);
        }
    PQclear(PQgetResult(conexao)); // the sync
    PQexitPipelineMode(conexao);
    if (!erro.empty())
        throw std::runtime_error(erro);
}

inline void PipelineNua(PGconn *conexao, const std::vector<TInstrucaoNua> &instrucoes)
{
    EnviaEmPipelineNua(conexao, instrucoes);
    RecebePipelineNua(conexao, instrucoes.size(), true, [](size_t, const PGresult *) {});
}

// Queries sent bare in one pipeline, every cell of every answer read (the sum of the values'
// lengths, a NULL counting 1, added to `celulas`): the rows of each. Any error ends with
// std::runtime_error carrying the server's first message.
inline std::vector<int> ConsultasEmPipelineNua(PGconn *conexao,
                                               const std::vector<TInstrucaoNua> &consultas,
                                               size_t &celulas)
{
    EnviaEmPipelineNua(conexao, consultas);
    std::vector<int> linhas(consultas.size(), -1);
    RecebePipelineNua(conexao, consultas.size(), false, [&](size_t i, const PGresult *r) {
        linhas[i] = PQntuples(r);
        for (int l = 0; l < linhas[i]; ++l)
            for (int c = 0; c < PQnfields(r); ++c)
                celulas += size_t(PQgetlength(r, l, c)) + (PQgetisnull(r, l, c) ? 1 : 0);
    });
    return linhas;
}
