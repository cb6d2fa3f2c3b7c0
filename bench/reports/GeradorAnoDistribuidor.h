#pragma once

// A distributor's year for the report benchmarks, composed on the landed generators (products
// and the selling and billing settings of GeradorProdutos.h) and adding what none of them
// makes: companies, supervisors and representatives, clients with groups and localities, a year
// of invoices with their items and stock exits, the receivables of each invoice (accounts,
// instalments, documents and their link) settled as the months go by, payables to suppliers,
// the cash movements of every settlement, a year of purchase invoices from the suppliers, monthly
// stock snapshots and the daily ones of the last weeks. Seeded and repeatable:
// the same seed and sizes give the same rows.

#include <QByteArray>

typedef struct pg_conn PGconn;

struct TTamanhoAnoDistribuidor
{
    int Empresas = 5;
    int Supervisores = 30;
    int Representantes = 300;
    int Clientes = 20000;
    int Produtos = 10000;
    int Notas = 200000;
    int NotasCompra = 20000; // purchase invoices of the suppliers, of ItensNota lines
    int ItensNota = 10;
    int Parcelas = 3; // receivable instalments of each invoice (30, 60, 90 days)
    int Fornecedores = 200;
    int ContasPagar = 20000;       // payable accounts of two instalments
    int DiasFechamentoDiario = 60; // days back with a daily stock snapshot (Sundays without)
    double Semente = 0.37;
};

// Parties and codes the generator uses: supervisors 30001.., representatives 31001..,
// clients 40001.., suppliers 60001..; collection types 2 "BOLETO" (BO) and 3 "DUPLICATA" (DH);
// one cash register per company (its code the company's); client groups 1..10; localities
// 1..20.
inline constexpr int PrimeiroCliente = 40001;
inline constexpr int PrimeiroRepresentante = 31001;

void GeraAnoDistribuidor(PGconn *conn, const TTamanhoAnoDistribuidor &tamanho);

// The sales orders behind the year's invoices, for the reports that read them: one invoiced order
// ("FT") per invoice that was not cancelled, its code the invoice's, of the invoice's company,
// client, representative, operation, collection type and value; its status entries confirmed
// ("AP") one to three days before the invoice, approved ("AA") two hours later and invoiced
// ("FT") at the invoice's time; the invoice's items naming it (`nfippcod`). Not for a year to
// which a benchmark adds its own orders from the invoices (the same codes).
void GeraPedidosAnoDistribuidor(PGconn *conn);

// `banco` created (CriaBancoBench) and filled; the open connection.
PGconn *CriaBancoAnoDistribuidor(const QByteArray &banco, const TTamanhoAnoDistribuidor &tamanho);
