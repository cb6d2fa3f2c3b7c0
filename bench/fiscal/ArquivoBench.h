#pragma once

// What the fiscal-file benchmarks share: the program's side opened on the benchmark's database,
// a written file read back, the byte comparison of the writer's file with its floor's before the
// rounds, the process CPU of a side and the rounds of the writer alternated with its floor.

#include "../common/RodadasAlternadas.h"
#include "core/data/Conexao.h"
#include "core/data/ControleTransacao.h"
#include "core/data/Sessao.h"
#include "platform/db/StatementTrace.h"
#include "platform/db/TDatabase.h"

#include <libpq-fe.h>

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <string>
#include <vector>

// The connection string of the database `conexao` is on.
inline QByteArray TextoConexaoBench(PGconn *conexao)
{
    return QByteArray("host=") + PQhost(conexao) + " port=" + PQport(conexao) +
           " dbname=" + PQdb(conexao) + " user=" + PQuser(conexao);
}

// The program's side: its home in `pasta`, the shared connection on the database `conexao` is
// on, the transactions on that connection, company 1 on the session.
inline void AbreProgramaBench(PGconn *conexao, const QTemporaryDir &pasta)
{
    qputenv("ORVALEK_HOME", pasta.filePath(QStringLiteral("programa")).toUtf8());
    dbvux().SetConnectionString(TextoConexaoBench(conexao));
    dbvux().Open();
    TControleTransacao::DefinirBanco(&dbvux());
    DefineEmpresaSessao(1);
}

// A floor's own bare connection to the database `conexao` is on: a fresh backend, as the
// program's, with the program's session setting that changes how the server runs a statement
// (no JIT).
inline PGconn *AbreConexaoNuaBench(PGconn *conexao)
{
    PGconn *nua = PQconnectdb(TextoConexaoBench(conexao) + " options='-c jit=off'");
    if (PQstatus(nua) != CONNECTION_OK) {
        const std::string erro = PQerrorMessage(nua);
        PQfinish(nua);
        throw std::runtime_error(erro);
    }
    return nua;
}

inline QByteArray LeArquivoBench(const QString &caminho)
{
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Prints the file's size and lines; on the first differing byte prints both lines from it and
// throws, so the run stops.
inline void ComparaArquivosBench(const QByteArray &nosso, const QByteArray &nua)
{
    std::fprintf(stderr, "arquivo de %lld bytes, %lld linhas\n", qlonglong(nosso.size()),
                 qlonglong(nosso.count('\n')));
    if (nosso == nua)
        return;
    qsizetype i = 0;
    while (i < nosso.size() && i < nua.size() && nosso[i] == nua[i])
        ++i;
    const qsizetype inicio = nosso.lastIndexOf('\n', i) + 1;
    std::fprintf(stderr, "primeira diferença no byte %lld:\nnosso: %s\npiso:  %s\n", qlonglong(i),
                 nosso.mid(inicio, 160).constData(), nua.mid(inicio, 160).constData());
    throw std::runtime_error("o piso não escreve os mesmos bytes que o gerador");
}

inline double CpuProcessoMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// The rounds of a writer (`nome`) alternated with its floor ("nua"): each side's process CPU a
// round ("cpu_<nome>_ms", "cpu_nua_ms") and, with `contaComandos`, the statements the writer sends
// a round ("comandos_<nome>"), as medians beside the rounds' own.
template <typename Escritor, typename Piso>
void RodadasArquivoBench(benchmark::State &state, const std::string &nome, Escritor escritor,
                         Piso piso, bool contaComandos = false)
{
    TRodadasAlternadas rodadas(nome, "nua");
    std::vector<double> cpu, cpuNua, comandos;
    for (auto _ : state) {
        rodadas.Rodada(
            state,
            [&] {
                int enviados = 0;
                if (contaComandos)
                    SetStatementTrace([&enviados](const TDatabase &, const QByteArray &,
                                                  const TPgParams &) { ++enviados; });
                const double antes = CpuProcessoMs();
                escritor();
                cpu.push_back(CpuProcessoMs() - antes);
                if (contaComandos) {
                    SetStatementTrace({});
                    comandos.push_back(enviados);
                }
            },
            [&] {
                const double antes = CpuProcessoMs();
                piso();
                cpuNua.push_back(CpuProcessoMs() - antes);
            });
    }
    if (contaComandos)
        state.counters["comandos_" + nome] = MedianaRodadas(comandos);
    state.counters["cpu_" + nome + "_ms"] = MedianaRodadas(cpu);
    state.counters["cpu_nua_ms"] = MedianaRodadas(cpuNua);
    rodadas.Registra(state);
}
