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

#include <initializer_list>
#include <libpq-fe.h>
#include <map>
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

double Mediana(std::vector<double> v);
// The median of the entries [inicio, fim), elapsed and CPU.
TTempo MedianaEntre(const std::vector<TTempo> &v, int inicio, int fim);
TTempo Mediana(const std::vector<TTempo> &v);

// The machine's load average (/proc/loadavg).
QByteArray Carga();

} // namespace faturamento_bench
