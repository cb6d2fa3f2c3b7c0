#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

// The statements of the counter cash register's effectivation page. Every value a filter or the
// configuration gives is bound; what varies in the text is a fixed fragment of the program, one
// for each filter in use.

// A statement and the values of its :0, :1 … in order.
struct TSelecaoBalcao
{
    QString SQL;
    QList<Variant> Parametros;
};

// The instalment filter: the counter channels (the orders' pvcanal), the titles' company (0:
// every company), the entry period of the titles (cprdlan from De to Ate, both days included)
// unless QualquerData, and each code above 0: debtor, the invoice's loading, the invoice's
// representative, the title's number.
struct TFiltroParcelasBalcao
{
    QStringList Canais;
    int Empresa = 0;
    bool QualquerData = false;
    QDate De, Ate;
    int Cliente = 0;
    int Carregamento = 0;
    int Vendedor = 0;
    int Nota = 0;
};

// The open instalments ("A") of the receivable titles ("CRC", "CRO") of counter orders'
// invoices, with the columns of the page's list (the blank mark "check", "parcela" as number-
// series/instalment in 10 characters, the descriptions of the collection type, debtor, account
// and cost centre, the invoice's loading, number and operation, its NF-e protocol, and the
// title's invoice key cprnfcod); ordered by cprdocnum, cprpgdvenc.
TSelecaoBalcao SelecaoParcelasBalcao(const TFiltroParcelasBalcao &filtro);

// The invoices without titles: the company's outgoing invoices whose operation makes no titles
// (opnfcpr "N") and is not an adjustment ("AJ"), each code above 0 narrowing by loading,
// representative, client and number; with the blank mark "check", the invoice key and its
// operation's kind. Ordered by company, number, series and client.
struct TFiltroNotasSemContasBalcao
{
    int Empresa = 0;
    int Carregamento = 0;
    int Vendedor = 0;
    int Cliente = 0;
    int Nota = 0;
};
TSelecaoBalcao SelecaoNotasSemContasBalcao(const TFiltroNotasSemContasBalcao &filtro);

// The filter lookups (kind 1 by code, :0; kind 2 the listing, :0 the typed pattern): the
// loadings with an invoice of an outgoing operation that has an open instalment or makes no
// titles, described by the invoice's driver; the representatives; the companies (the report's).
QString SQLCarregamentoBalcao(int tipo);
QString SQLVendedorBalcao(int tipo);
QString SQLEmpresaBalcao(int tipo);

// Whether a loading still has open instalments of receivable titles ("CRC", "CRO") whose invoice
// (by number, series, party and company) it carries.
bool CarregamentoComParcelasAbertas(int carregamento);
