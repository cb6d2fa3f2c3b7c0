#pragma once

// The order book of a mid-size distributor for the sales, stock and invoicing benchmarks, on
// top of the product generator (GeraProdutos and PreparaVendas of GeradorProdutos.h): clients,
// and open desk orders of 20 to 50 lines spread over the products, approved and holding stock
// (the reservation recomputed). Seeded and repeatable: the same seed, sizes and starting book
// give the same rows.

#include <vector>

typedef struct pg_conn PGconn;

struct TTamanhoCarteira
{
    int Produtos = 2000; // the products GeraProdutos made (1..Produtos, main packaging = code)
    int Clientes = 500;  // parties 20001.., each a client of book 1 and seller 10
    int Semente = 42;    // moves which products and quantities each order takes
};

// Clients of the book (once per database).
void GeraClientesCarteira(PGconn *conn, const TTamanhoCarteira &tamanho);

// Adds `pedidos` open orders ("AA", "APROVADO", company 1, operation 1, plan 1, collection type
// 1) of 20 to 50 lines each, one product per line, attended = ordered (1 to 10 units), to the
// clients of GeraClientesCarteira in turn, then recomputes company 1's reservation. Returns the
// number of lines written.
int AcrescentaPedidosAbertos(PGconn *conn, const TTamanhoCarteira &tamanho, int pedidos);

// Adds the history of a company that has been selling those products for a year: billed orders
// ("FT", company 1, operation 1, plan 1, collection type 1) of 40 lines each of the listed
// products (distinct in an order, attended = ordered, 1 to 10 units of the main packaging),
// `linhas` lines in all (rounded down to whole orders), entered between 60 and 425 days ago,
// for the listed clients in turn. Each order is written approved and then billed, as billing
// leaves it (its lines then count as closed). Returns the number of lines written.
int AcrescentaPedidosFaturados(PGconn *conn, const std::vector<int> &produtos,
                               const std::vector<int> &clientes, int linhas);
