#pragma once

// The floor of the entry benchmarks that replay a recorded save: the statements a save sent
// (TGravacaoComandos), sent again by bare libpq with the number sequences the save drew put
// back first, so that the same keys are written, and each repeated text prepared once.

#include "GravacaoComandosBench.h"
#include "MedidasBench.h"
#include "PipelineBench.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "platform/db/TDatabase.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <utility>
#include <vector>

// The sequences of the database and their last values.
inline std::map<QByteArray, QByteArray> Sequencias(PGconn *conn)
{
    std::map<QByteArray, QByteArray> valores;
    PGresult *r = PQexec(conn, "select schemaname || '.' || sequencename, last_value::text from "
                               "pg_sequences where last_value is not null");
    for (int i = 0; i < PQntuples(r); ++i)
        valores[PQgetvalue(r, i, 0)] = PQgetvalue(r, i, 1);
    PQclear(r);
    return valores;
}

// A sequence put at a value; an empty one: back to never drawn.
inline const QByteArray SetvalSequencia =
    "select setval($1::text::regclass, coalesce(nullif($2::text, '')::bigint, (select "
    "start_value from pg_sequences where schemaname || '.' || sequencename = $1::text)), "
    "$2::text <> '')";

// The process's CPU time, in milliseconds.
inline double MsCPU()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

inline std::vector<TEnvio> PoeSequencias(const std::map<QByteArray, QByteArray> &valores)
{
    std::vector<TEnvio> envios;
    for (const auto &[nome, valor] : valores)
        envios.push_back({SetvalSequencia, {nome, valor}});
    return envios;
}

// Each text sent more than once (with the same parameter types) prepared once on the bare
// connection; its sends then name the prepared statement.
inline void PreparaRepetidos(PGconn *conn, std::vector<TEnvio> &envios)
{
    std::map<std::pair<QByteArray, std::vector<Oid>>, int> vezes;
    for (const TEnvio &e : envios)
        ++vezes[{e.sql, e.tipos}];
    std::map<std::pair<QByteArray, std::vector<Oid>>, QByteArray> nomes;
    for (const auto &[chave, n] : vezes) {
        if (n < 2)
            continue;
        const QByteArray nome = "r" + QByteArray::number(int(nomes.size()));
        PGresult *r =
            PQprepare(conn, nome.constData(), chave.first.constData(), int(chave.second.size()),
                      chave.second.empty() ? nullptr : chave.second.data());
        EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQresultErrorMessage(r);
        PQclear(r);
        nomes[chave] = nome;
    }
    for (TEnvio &e : envios) {
        const auto nome = nomes.find({e.sql, e.tipos});
        if (nome != nomes.end()) {
            e.sql = nome->second;
            e.preparado = true;
        }
    }
}

// A save recorded once and replayed as the floor. The recording is refused by its commit (a
// deferred trigger on nf raising "recusada" for the rows `condicao` picks), so that nothing of
// it stands and its keys stay free; the floor sends its statements again, the sequences it drew
// put back first and forward again after, ending with a rollback in place of the commit.
class TGravacaoReproduzida
{
public:
    TGravacaoReproduzida(PGconn *conn, const QString &condicao) : conn_(conn)
    {
        ExecutaSQL(QStringLiteral("create function f_bench_recusa() returns trigger language "
                                  "plpgsql as $$ begin if ") +
                   condicao +
                   QStringLiteral(" then raise exception 'recusada'; end if; return null; end "
                                  "$$"));
        ExecutaSQL(QStringLiteral("create constraint trigger bench_recusa after insert on nf "
                                  "deferrable initially deferred for each row execute function "
                                  "f_bench_recusa()"));
    }

    // Records `grava` (whose failure, the refusal, it handles itself), then takes the refusal
    // away. ORVALEK_BENCH_STATEMENTS set lists the recorded statements by count.
    template <class Funcao> void Grava(Funcao grava)
    {
        const std::map<QByteArray, QByteArray> antes = Sequencias(conn_);
        TGravacaoComandos gravacao;
        gravacao.Inicia();
        grava();
        gravacao.Para();
        for (const TEnvio &e : gravacao.Comandos()) {
            if (e.sql.trimmed().compare("commit", Qt::CaseInsensitive) == 0)
                break;
            gravados_.push_back(e);
        }
        gravados_.push_back({"rollback", {}});
        for (const auto &[nome, valor] : Sequencias(conn_)) {
            const auto a = antes.find(nome);
            const QByteArray anterior = a == antes.end() ? QByteArray() : a->second;
            if (anterior != valor)
                sorteadas_[nome] = anterior;
        }
        ExecutaSQL(QStringLiteral("drop trigger bench_recusa on nf"));
        ExecutaSQL(QStringLiteral("drop function f_bench_recusa()"));
        if (std::getenv("ORVALEK_BENCH_STATEMENTS")) {
            std::map<QByteArray, int> comandos;
            for (const TEnvio &e : gravados_)
                ++comandos[e.sql.left(160)];
            for (const auto &[sql, n] : comandos)
                std::printf("%5d  %s\n", n, sql.constData());
        }
        PreparaRepetidos(conn_, gravados_);
    }

    // The floor's round; its milliseconds.
    double Reproduz()
    {
        std::map<QByteArray, QByteArray> agora = Sequencias(conn_);
        std::vector<TEnvio> envios = PoeSequencias(sorteadas_);
        envios.insert(envios.end(), gravados_.begin(), gravados_.end());
        for (const auto &[nome, valor] : sorteadas_)
            envios.push_back({SetvalSequencia, {nome, agora[nome]}});
        QElapsedTimer t;
        t.start();
        Pipeline(conn_, envios);
        return double(t.nsecsElapsed()) / 1e6;
    }

    size_t Comandos() const { return gravados_.size(); }

private:
    PGconn *conn_;
    std::vector<TEnvio> gravados_;
    std::map<QByteArray, QByteArray> sorteadas_;
};

// The rounds of a recorded-save benchmark: the program's save (its time, the program's own CPU
// time in it and its round trips on dbvux) and the floor, alternated (which goes first
// alternating too); the first round warms the caches and is not counted. Each round is printed.
class TRodadasReproduzidas
{
public:
    TRodadasReproduzidas(TGravacaoReproduzida &piso, const char *lado) : piso_(piso), lado_(lado) {}

    template <class Funcao> void Rodada(int r, Funcao grava)
    {
        double ms = 0, msCPU = 0, msPiso = 0;
        const auto programa = [&] {
            const quint64 antes = dbvux().RoundTrips();
            QElapsedTimer t;
            t.start();
            const double cpu = MsCPU();
            grava();
            ms = double(t.nsecsElapsed()) / 1e6;
            msCPU = MsCPU() - cpu;
            viagens_ = dbvux().RoundTrips() - antes;
        };
        if (r % 2 == 0) {
            programa();
            msPiso = piso_.Reproduz();
        } else {
            msPiso = piso_.Reproduz();
            programa();
        }
        if (r == 0)
            return;
        programa_.push_back(ms);
        pisos_.push_back(msPiso);
        razoes_.push_back(ms / msPiso);
        std::printf("round %d: %s %.1f ms (%.1f ms of the program's CPU), floor %.1f ms, %.2fx\n",
                    r, lado_, ms, msCPU, msPiso, razoes_.back());
    }

    // The summary of the run, after `oQue` (what was saved).
    void Resumo(const char *oQue) const
    {
        const double g = Mediana(programa_), p = Mediana(pisos_);
        std::printf("%s: %.1f ms in %llu round trips; floor (%zu statements pipelined) %.1f ms; "
                    "%.2fx (rounds' ratios: median %.2fx, %.2f-%.2fx)\n",
                    oQue, g, static_cast<unsigned long long>(viagens_), piso_.Comandos(), p, g / p,
                    Mediana(razoes_), *std::min_element(razoes_.begin(), razoes_.end()),
                    *std::max_element(razoes_.begin(), razoes_.end()));
    }

private:
    TGravacaoReproduzida &piso_;
    const char *lado_;
    std::vector<double> programa_, pisos_, razoes_;
    quint64 viagens_ = 0;
};
