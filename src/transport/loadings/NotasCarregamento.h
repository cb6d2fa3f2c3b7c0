#pragma once

#include "platform/rtl/Variant.h"

#include <QDate>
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

// The filters of the search dialog of other invoices (TFormBuscaNotasCar). Empty texts and a
// client 0 leave their condition out; the number, the value and the loading are found anywhere
// in the value's text, as typed.
struct TFiltroBuscaNotasCarregamento
{
    QString Numero;
    QString Valor;
    int Cliente = 0;
    QString Carregamento;
    bool QualquerData = true;
    bool PorSaida = false; // the period by exit date ("D.Venc"), else by launch date ("D.Lanc")
    QDate Dti;
    QDate Dtf;
};

// The search dialog's result: the list's columns (`end` is the billing street and district)
// and the loading the invoice is on (`nfpvcarcod`, NULL when free), the company's outgoing
// invoices of every loading, never of an adjustment operation nor of a counter order; ordered
// by number. Every value bound.
TConsultaNotasCarregamento ConsultaBuscaNotasCarregamento(int empresa,
                                                          const TFiltroBuscaNotasCarregamento &f);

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
