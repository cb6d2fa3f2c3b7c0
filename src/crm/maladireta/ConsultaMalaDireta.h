#pragma once

#include "core/data/FiltrosConsulta.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The filters of the direct-mail selection as typed: codes and the day as the edits' texts, the
// combo boxes by item number.
struct TFiltrosMalaDireta
{
    QString Vendedor;            // the client's main representative
    QString VendedorAlternativo; // one of the client's other representatives (clirca)
    QString AreaVenda;
    QString Grupo;
    QString Cliente;
    QString Localidade;
    QString RamoAtividade;
    QString Municipio;
    QString UF;
    bool EnderecoEntrega = false; // false: the party's registered municipality
    QString Dia;                  // birthday: day of the month, free text
    int Mes = 0;                  // birthday: 0 none, 1 January ... 12 December
    bool QualquerData = true;     // last purchase in any date
    QDate CompraInicial;
    QDate CompraFinal;
    int Ordem = 0; // index in ChavesOrdem()
    bool Decrescente = false;
};

// A typed state as letters only, upper case.
QString LetrasUF(const QString &texto);

// The direct-mail selection: the clients with their address, representative, sales area, the
// last performed visit's note and the newest valid order's value. Every typed value travels as
// a bound parameter, the order column comes from a fixed list. A code that is not a whole
// number raises "Código inválido: " + the text, a day outside 1 to 31 "Informe um dia válido.",
// before anything is read.
class TConsultaMalaDireta
{
public:
    // The captions of "Ordenar por", in list order.
    static QStringList ChavesOrdem();
    static QStringList Meses(); // " ", "Janeiro" ... "Dezembro"
    static void MontaSQL(const TFiltrosMalaDireta &filtros, TSQLParametrizado &sql);
};
