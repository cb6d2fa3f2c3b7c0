#pragma once

// The bare side of the billing benchmarks: the orders of the billing setting read once (their
// lines and the values billing would give them), and the same rows billing writes for them —
// the number sequence's row, the invoice with its totals, its items with every column billing
// fills, each product's stock row once with its exit and reservation, the movements with their
// balances before, the title and its two instalments, the invoice's state and NF-e rows, the
// order's status with its history, the client's purchase dates — written by prepared
// statements, one pipeline sync per order, in a transaction rolled back; with the timing
// helpers both billing benchmarks print with.

#include <QByteArray>
#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <libpq-fe.h>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace faturamento_bench {

struct TLinha
{
    int procod;
    QByteArray procodTexto, uvecod, uvedes, uveun, mult, qtde, preco, total, icms;
    double base; // stock units leaving
};

struct TPedido
{
    QByteArray pvcod, cliente, total, icms;
    std::vector<TLinha> linhas;
};

struct TEstoque
{
    double qtde, cont;
};

struct TTempo
{
    double ms = 0;  // elapsed
    double cpu = 0; // the server process's CPU
};

// Runs one statement; std::runtime_error with the server's message on failure.
PGresult *Executa(PGconn *conn, const char *sql, std::initializer_list<QByteArray> valores = {});

// Prepares each {name, text} statement on the connection; std::runtime_error on a refusal.
void PreparaComandos(PGconn *conn, const char *const (*comandos)[2], size_t quantos);

// Reads a pipeline's answers up to its sync; the first refusal's message as std::runtime_error
// once they are all read. With `linhas`, the first row of each answer that returned rows.
void LeAteSincronia(PGconn *conn, std::vector<std::vector<QByteArray>> *linhas = nullptr);

// A connection to a database of the local server; throws std::runtime_error when refused.
PGconn *ConectaBancoBench(const QByteArray &banco);

// A fresh copy of the prepared database for one round ("<base>_r<round>"), and its removal.
QByteArray CopiaBancoRodada(const QByteArray &base, int rodada);
void ApagaBancoBench(const QByteArray &banco);

// The approved orders of the company 1 with their lines, in order code order.
std::vector<TPedido> LePedidos(PGconn *conn);

// The stock rows of company 1 by product.
std::map<int, TEstoque> LeEstoque(PGconn *conn);

// Milliseconds the connection's server process has been on a CPU (its /proc schedstat: the
// server runs on this machine, as with scripts/pg-local); -1 when it cannot be read. On a
// loaded machine this moves far less than the elapsed time.
double CpuServidor(PGconn *conn);

// The bare rows of the orders written in one transaction, rolled back; elapsed and server CPU.
TTempo NuaLibpq(PGconn *conn, const std::vector<TPedido> &pedidos, std::map<int, TEstoque> estoque);

// Statements prepared on the connection under `prefixo` + their position (one parameter each).
void PreparaLista(PGconn *conn, const char *prefixo, const std::vector<std::string> &comandos);

// One transaction of the first `comandos` statements prepared under `prefixo`, each given
// `codigo`, in one pipeline with one sync; elapsed and server CPU.
TTempo TransacaoNua(PGconn *conn, const char *prefixo, size_t comandos, int codigo);

double Mediana(std::vector<double> v);
// The median of the entries [inicio, fim), elapsed and CPU.
TTempo MedianaEntre(const std::vector<TTempo> &v, int inicio, int fim);
TTempo Mediana(const std::vector<TTempo> &v);
// The sum of the entries, elapsed and CPU.
TTempo Soma(const std::vector<TTempo> &v);

// The machine's load average (/proc/loadavg).
QByteArray Carga();

// The rounds a billing benchmark runs: ORVALEK_BENCH_ROUNDS when set (at least 1), else
// `padrao`.
int RodadasBench(int padrao);

// How many units (deliveries, returns …) a round makes: the environment variable `variavel`
// when it gives at least 20, else `padrao`.
int UnidadesBench(const char *variavel, int padrao);

// That both sides wrote the same: `sql` (one value, its one parameter each side's own) run for
// the program's side and the bare side, printed after `rotulo` as "programa X; nua Y".
void ConfereLados(PGconn *conn, const char *rotulo, const char *sql, const QByteArray &programa,
                  const QByteArray &nua);

// The program's shared connection (dbvux) on `banco`, as a login leaves it: transactions on
// it, company 1, user 10 ("BENCH").
void ConectaProgramaBench(const QByteArray &banco);

// The database of the other outgoing invoices' benchmarks, made anew: the product generator's
// 2,000 products of one company with the selling and billing setting (clients 20001 on), an
// operation 5 "REMESSA" (exit, status "GC") on layout 1 and a party 11 (a second user); the
// connection to it, left open for the caller's own rows.
PGconn *PreparaBaseOutrasNFEs(const QByteArray &base);

// The frame of a billing benchmark program's main(): an offscreen Qt application reading
// numbers in the C locale; the database (ORVALEK_BENCH_DB, else `padrao`) made by `prepara`;
// the billing column pairs registered; `corpo` given the database and the rounds (RodadasBench,
// default `rodadas`), between the machine's load printed before and after; then the database
// dropped. A failure is printed and gives exit code 1.
int ProgramaBenchFaturamento(int argc, char **argv, const char *padrao, int rodadas,
                             const std::function<void(const QByteArray &base)> &prepara,
                             const std::function<void(const QByteArray &base, int rodadas)> &corpo);

// What one round measured of one kind of call: each call of the program and of the floor, in
// the order made.
struct TParRodada
{
    std::string nome; // as the figures name it, e.g. "gravação"
    std::vector<TTempo> programa, nua;
};

// The rounds of a billing benchmark that runs each round on its own copy of `base` (dropped
// after it): `rodada` measures the pairs on the copy. Prints every round and, at the end, each
// pair's medians of the rounds' sums against the goal `meta`, the server's CPU, and how the
// first pair's program call grows through the round (the median of calls 6–15 against that of
// the last ten, goal 1.5). `unidades` names what one round does, e.g. "1000 entregas".
void RodadasEmCopias(const QByteArray &base, int rodadas, const std::string &unidades, double meta,
                     const std::function<std::vector<TParRodada>(const QByteArray &copia)> &rodada);

// Per-statement statistics of stretches of a run, for tracing what grows through it. Active
// when ORVALEK_BENCH_STATS names a file prefix and the server has pg_stat_statements loaded
// (track "all" for the statements inside functions and triggers). ORVALEK_BENCH_STATS_RANGES
// lists the stretches as "first-last" units (orders or invoices) separated by commas (default
// "1-100,901-1000"): the statistics are reset before a stretch's first unit and written, on a
// connection of their own, to "<prefix>_<first>-<last>.txt" after its last one (statements by
// total execution and planning time; calls, time, planning time (with
// pg_stat_statements.track_planning), buffers and rows, per call too).
class TEstatisticasTrechos
{
public:
    explicit TEstatisticasTrechos(const QByteArray &conninfo);
    ~TEstatisticasTrechos();
    bool Ativo() const { return conn_ != nullptr; }
    // Called before unit `n` (1-based) starts and after it ends.
    void Antes(int n);
    void Depois(int n);

private:
    PGconn *conn_ = nullptr;
    QByteArray prefixo_;
    std::vector<std::pair<int, int>> trechos_;
};

} // namespace faturamento_bench
