#pragma once

// The statements a program side sends, recorded by the data layer's statement trace with their
// bound values, and sent again by bare libpq: the floors of the fiscal benchmarks that do the
// same reads or writes as the program without it.

#include "platform/db/PgLink.h"
#include "platform/db/StatementTrace.h"

#include <libpq-fe.h>

#include <QByteArray>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// A statement as the program sent it: its text, its values as libpq took them and their types.
struct TComandoGravado
{
    QByteArray Sql;
    std::vector<QByteArray> Valores;
    std::vector<bool> Nulos;
    std::vector<Oid> Tipos;
};

// From now on, the statements sent that `aceita` takes (every one when empty) are added to
// `destino`; SetStatementTrace({}) stops it.
inline void GravaComandos(std::vector<TComandoGravado> &destino,
                          std::function<bool(const QByteArray &sql)> aceita = {})
{
    SetStatementTrace(
        [&destino, aceita](const TDatabase &, const QByteArray &sql, const TPgParams &p) {
            if (aceita && !aceita(sql))
                return;
            TComandoGravado c{sql, {}, {}, {}};
            for (int i = 0; i < p.Count(); ++i) {
                const char *v = p.Values()[i];
                c.Valores.push_back(v ? QByteArray(v, p.Lengths()[i]) : QByteArray());
                c.Nulos.push_back(v == nullptr);
                c.Tipos.push_back(p.Types()[i]);
            }
            destino.push_back(std::move(c));
        });
}

// The statements sent in pipeline mode, a sync after every thousand (as the data layer's batch
// does, so that neither side waits on a full socket); every answer kept in order (the caller
// clears them) and every cell of the rows read, its length added to `celulas`. `preparado`,
// when given, names the statement prepared on the connection to send instead of the text.
// The first error ends with std::runtime_error carrying the server's message.
inline std::vector<PGresult *>
PipelineGravados(PGconn *conexao, const std::vector<TComandoGravado> &comandos, size_t &celulas,
                 const std::function<const char *(const TComandoGravado &)> &preparado = {})
{
    constexpr size_t PorViagem = 1000;
    if (PQenterPipelineMode(conexao) != 1)
        throw std::runtime_error(PQerrorMessage(conexao));
    std::vector<PGresult *> respostas;
    std::vector<const char *> v;
    std::vector<int> tamanhos;
    std::string erro;
    for (size_t inicio = 0; inicio < comandos.size(); inicio += PorViagem) {
        const size_t fim = std::min(comandos.size(), inicio + PorViagem);
        for (size_t k = inicio; k < fim; ++k) {
            const TComandoGravado &c = comandos[k];
            v.clear();
            tamanhos.clear();
            for (size_t i = 0; i < c.Valores.size(); ++i) {
                v.push_back(c.Nulos[i] ? nullptr : c.Valores[i].constData());
                tamanhos.push_back(int(c.Valores[i].size()));
            }
            const int ok = preparado ? PQsendQueryPrepared(conexao, preparado(c), int(v.size()),
                                                           v.data(), tamanhos.data(), nullptr, 0)
                                     : PQsendQueryParams(conexao, c.Sql.constData(), int(v.size()),
                                                         c.Tipos.data(), v.data(), tamanhos.data(),
                                                         nullptr, 0);
            if (ok != 1)
                throw std::runtime_error(PQerrorMessage(conexao));
        }
        PQpipelineSync(conexao);
        for (size_t k = inicio; k < fim; ++k) {
            PGresult *r = PQgetResult(conexao);
            const ExecStatusType estado = PQresultStatus(r);
            if (estado == PGRES_TUPLES_OK) {
                for (int l = 0; l < PQntuples(r); ++l)
                    for (int c = 0; c < PQnfields(r); ++c)
                        celulas += size_t(PQgetlength(r, l, c)) + (PQgetisnull(r, l, c) ? 1 : 0);
            } else if (estado != PGRES_COMMAND_OK && erro.empty()) {
                erro = PQresultErrorMessage(r);
            }
            respostas.push_back(r);
            PQgetResult(conexao); // the end of this statement's answer
        }
        PQclear(PQgetResult(conexao)); // the sync
    }
    PQexitPipelineMode(conexao);
    if (!erro.empty()) {
        for (PGresult *r : respostas)
            PQclear(r);
        throw std::runtime_error(erro);
    }
    return respostas;
}

// Every distinct statement of `comandos` prepared once on the bare connection (names beginning
// with `prefixo`), as the data layer keeps the statements it sends again prepared: the name to
// send each one by, for PipelineGravados.
inline std::function<const char *(const TComandoGravado &)>
PreparaComandosGravados(PGconn *conn, const std::vector<TComandoGravado> &comandos,
                        const std::string &prefixo)
{
    auto nomes = std::make_shared<std::map<QByteArray, std::string>>();
    for (const TComandoGravado &c : comandos) {
        if (nomes->count(c.Sql))
            continue;
        const std::string nome = prefixo + std::to_string(nomes->size() + 1);
        PGresult *r =
            PQprepare(conn, nome.c_str(), c.Sql.constData(), int(c.Tipos.size()), c.Tipos.data());
        if (PQresultStatus(r) != PGRES_COMMAND_OK)
            throw std::runtime_error(PQresultErrorMessage(r));
        PQclear(r);
        (*nomes)[c.Sql] = nome;
    }
    return [nomes](const TComandoGravado &c) { return nomes->at(c.Sql).c_str(); };
}
