#pragma once

// Seeded, repeatable data for the product benchmarks: a database created from the compiled
// schema, then brands, products with their packagings, stock rows per company, a base price
// book with a price per product and a book derived from it. The same seed and sizes give the
// same rows (the server's random() after setseed, in one session).

#include <QByteArray>

#include <cstddef>

typedef struct pg_conn PGconn;
typedef struct pg_result PGresult;

struct TTamanhoProdutos
{
    int Produtos = 50000;
    int Marcas = 50;
    int Empresas = 2;      // companies 1..n, each with a stock row per product
    double Semente = 0.42; // setseed() argument, between -1 and 1
};

// Price books the generator writes: the base book holds every product's price; the derived
// book has the base book as lplpcod with 10 % majoration and every flag 'S', and no prices.
inline constexpr int LivroBase = 1;
inline constexpr int LivroDerivado = 2;

// The benchmark's database: ORVALEK_BENCH_DB when set, else `padrao`.
QByteArray NomeBancoBench(const char *padrao);

// Drops and recreates `banco` on the server libpq finds through the environment, loads the
// compiled schema and returns an open connection to it. Throws std::runtime_error.
PGconn *CriaBancoBench(const QByteArray &banco);

// Fills an empty database made by CriaBancoBench.
void GeraProdutos(PGconn *conn, const TTamanhoProdutos &tamanho);

// Added on top of GeraProdutos for the product listings: every product in one department
// (`depp` 1, "GERAL") and, in each company, a principal supplier row (`fpe`, kind "P") from
// `fornecedores` suppliers (parties 1001 onwards, each in `forn`), the product's supplier
// chosen by its code. Repeatable like GeraProdutos.
void GeraFornecedoresProdutos(PGconn *conn, const TTamanhoProdutos &tamanho, int fornecedores = 20);

// The selling setting of the order benchmarks, on top of GeraProdutos: every product sold in
// three packagings (1; 6 at −2 %; 12 at −5 %; the main one keeps its bar code) with free stock in
// company 1, a tax group with substitution tax for every NCM (São Paulo), seller 10 (category
// discount 4 %), client 20 of book 1, plans 1 (price column 1) and 2 (column 3, factor 1,035), a
// general promotion and a by-product promotion of every 50th product.
void PreparaVendas(PGconn *conn, const TTamanhoProdutos &tamanho);

// The billing setting, on top of PreparaVendas: clients 20 and 20001 to 21000 delivering in
// their company's state (ICMS contributors), a sale operation (1, status "GC", species "NF",
// makes titles) numbered by layout 1 from 100, its CFOP and tax group (ICMS 18 %) on every
// stock row, the company's title sequence, a collection type (1), plan 2 with its terms
// (30;60), and `pedidos` approved orders of `itens` lines each for the clients 20001 to 21000
// in turn (random products in their main packaging, 1 to 10 units, as sales_bench makes
// them), reserved, each with its open status row; and a history of 5,000 invoices (series 2)
// with their titles, so that the planner meets tables of a company that has been billing.
// Repeatable.
void PreparaFaturamento(PGconn *conn, int pedidos, int itens);
// Service notes on top of PreparaFaturamento: a service operation (7, type "SE", nature "S",
// status "G"), two services (1 and 2), and `notas` notes of company 1 for the clients 20001 to
// 21000 in turn, two services and a total of 100 each, entered over the last year; one in three
// billed ("FT", numbered, with its electronic note authorised), one in ten an entry ("SA"),
// the others open ("AA"). Repeatable.
void PreparaNotasServico(PGconn *conn, int notas);
// The billing setting of service notes on top of PreparaFaturamento: operation 7 (type "SE",
// nature "S", status "GC", makes titles, species "SE") numbered by layout 1, the company issuing
// NF-e, `servicos` services, and `notas` open notes of company 1 for the clients 20001 to 21000
// in turn, each of the `servicos` services (10.00 each) in `parcelas` instalments adding up to
// the total (collection type 1, 30 days apart). Repeatable.
void PreparaNotasServicoAbertas(PGconn *conn, int notas, int servicos, int parcelas);
// The billing benchmarks' database: `banco` made by CriaBancoBench with `produtos` products of
// one company, PreparaVendas and PreparaFaturamento(`pedidos`, `itens`); the open connection.
PGconn *CriaBancoFaturamento(const QByteArray &banco, int produtos, int pedidos, int itens);
// Bills every order of company 1 as the billing screens do ("f_realizar_faturamento", in code
// order); run it inside the caller's transaction.
inline constexpr const char *SqlFaturaPedidosBench =
    "select count(*) from (select (select f_realizar_faturamento(10, 1, pvcod, 0, "
    "now()::timestamp, now()::timestamp, 0, 0, 0) limit 1) from pv where pvempparcod = 1 order "
    "by pvcod) f";

// A year of sales of company 1 on top of GeraProdutos: `itens` invoice items (ten an invoice,
// random products, 1 to 10 units of the main packaging) under a sale operation of type "VE"
// (90) for party 20, issued over the last 365 days. Repeatable.
void GeraVendasAno(PGconn *conn, const TTamanhoProdutos &tamanho, int itens = 1000000);

// The sales queries' database: `banco` made by CriaBancoBench with 5,000 products of one
// company and GeraVendasAno's `itens` invoice items, then `espalha` run on it (the benchmark's
// own spread of clients, dates and values); closed.
void CriaBancoVendasAno(const QByteArray &banco, int itens, void (*espalha)(PGconn *conn));

// Reads every cell of a result, as a screen that fetches every value does: the sum of the
// values' lengths, a NULL counting 1 (hand it to benchmark::DoNotOptimize).
size_t LeTodasCelulas(const PGresult *r);

// Runs one statement, throwing std::runtime_error with the server's message on failure.
void ExecutaBench(PGconn *conn, const QByteArray &sql);
