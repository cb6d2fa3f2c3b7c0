#pragma once

// A distributor's month for the fiscal-file benchmarks, on top of the seeded billing generator
// (GeraProdutos, PreparaVendas): company 1 in São Paulo with its documents, address, accountant
// and configuration; products with their tax groups and rules by state pair; parties in eight
// states (clients with and without a delivery municipality, persons, exempt registrations, a
// foreign supplier); sales, purchases, client returns and imports of one month with their items
// (substitution tax, IPI, freight, discounts, apportioned expenses, cancelled notes), a few users'
// work copies, freight bills, the days of the company's fiscal printers (their Z reductions with
// partial totals, products of the day and coupon items, and the products of each printer's month)
// and the sales' titles. Set-based and repeatable (the server's
// random() after setseed, in one session).

#include "GeradorProdutos.h"

#include <QDate>

struct TTamanhoMesFiscal
{
    int Notas = 20000;    // 70 % exits
    int Itens = 10;       // per note
    int Parceiros = 3000; // two thirds clients
    int Produtos = 8000;
    int Fretes = 500;
    int Impressoras = 5;     // fiscal printers of the company, each with a day every day
    int ProdutosDiaECF = 20; // 60D rows of a printer's day
    int ItensDiaECF = 200;   // 60I coupon items of a printer's day
    double Semente = 0.37;
};

// The month the generator fills: March 2024.
inline QDate InicioMesFiscal()
{
    return QDate(2024, 3, 1);
}
inline QDate FimMesFiscal()
{
    return QDate(2024, 3, 31);
}

// Fills a database made by CriaBancoBench.
void GeraMesFiscal(PGconn *conn, const TTamanhoMesFiscal &tamanho);

// `banco` made by CriaBancoBench and filled by GeraMesFiscal; the open connection.
PGconn *CriaBancoMesFiscal(const QByteArray &banco, const TTamanhoMesFiscal &tamanho);

// What the ROI file reads of the month beyond the Sintegra file: the operations in use, each
// client return naming the client's first sale as the returned invoice, and the stock rows of
// its products record: every fifth product in a substitution-tax group (its price then
// written), the item class of the TARE option on every row.
void PreparaMesROI(PGconn *conn);

// What the REA listing reads of the month: the company's stock rows in forty item classes
// (1 to 40, so that "10" sorts before "9"), and each item of the month's invoices the class it
// was sold under (by note and line) with that class's TARE rate (0, 1, 2 or 3.5 %).
void PreparaMesREA(PGconn *conn);
