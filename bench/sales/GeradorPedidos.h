#pragma once

// The order book of a mid-size distributor for the sales, stock and invoicing benchmarks, on
// top of the product generator (GeraProdutos and PreparaVendas of GeradorProdutos.h): clients,
// and open desk orders of 20 to 50 lines spread over the products, approved and holding stock
// (the reservation recomputed). Seeded and repeatable: the same seed, sizes and starting book
// give the same rows.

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
