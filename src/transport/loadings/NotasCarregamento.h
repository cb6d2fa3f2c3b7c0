#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

// The invoice list of the assembly of a loading by invoices (`QNotas` of TFormCarNf), one row
// per outgoing invoice (not cancelled) with an item of a sales order that is not a counter
// order: `check` ("X" marked), `nfnum`, `nfserie`, `nfempparcod`, `nfparcod`, `pardes`,
// `nfdemi`, `opnfcod`, `opnftopnfcod`, `nfvc`, `nfpesob`, `nfvol`, `nf_car_ordenacao`,
// `parfan`, `end` (delivery street and district), `mundes`, `munufsigla`; ordered by client,
// number and series.
enum class TListaNotasCarregamento {
    Carregamento,        // browsing: the loading's invoices, marked
    Livres,              // a new loading: the free invoices (no loading, 0 or NULL), unmarked
    CarregamentoELivres, // altering: the loading's invoices marked and the free ones unmarked
};

// The municipality (code, 0: any) and state (empty: any) of the client's delivery address.
struct TFiltroNotasCarregamento
{
    int Municipio = 0;
    QString UF;
};

struct TConsultaNotasCarregamento
{
    QString Sql;
    Variant Parametros;
};

// The statement with every value bound. Free invoices are the company's, never of an
// adjustment operation ('AJ').
TConsultaNotasCarregamento ConsultaNotasCarregamento(TListaNotasCarregamento lista,
                                                     int carregamento, int empresa,
                                                     const TFiltroNotasCarregamento &filtro);

// The loading's running totals kept by the screen while invoices are marked and unmarked.
struct TTotaisNotasCarregamento
{
    int Qtde = 0;
    double Valor = 0;
    double Peso = 0;
    double Volume = 0;
    // `operacao` +1 adds the invoice's amounts, -1 takes them out.
    void AjustarTotais(int operacao, double volume, double peso, double valor);
    void Zerar() { *this = TTotaisNotasCarregamento(); }
};
