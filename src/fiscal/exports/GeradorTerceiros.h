#pragma once

#include <QDate>
#include <QString>

// The parties export "Terceiros.txt" for the outside accounting system: one fixed-width line of
// 613 bytes per invoice of the current company issued in the period (by its day) with a sales
// or purchase operation ('VE', 'CO') of species "NF" whose status is 'GC' or 'C', describing the
// invoice's party: type "TRC", personality ("1" an individual, by the count of digits of its
// document), document digits, name, trade name, street, CEP "00000-000", district,
// municipality, state, birth date, phones, e-mail, site, registrations, country and the
// municipality's IBGE code. A client is written with its delivery street, CEP, district, phones
// and registration and with its billing municipality (state, IBGE code and country with it).
// Lines end with CR LF, in Windows-1252, through the fiscal-file kit (TValidadorTerceiros):
// whole or nothing. A period without invoices writes an empty file.
class TGeradorTerceiros
{
public:
    // The file's path: the Desktop folder followed by "Terceiros.txt".
    static QString CaminhoArquivo();

    // Writes the file of the period into `caminho`; the number of lines. Failures raise (no
    // file then, an earlier one untouched).
    static int GeraArquivo(const QDate &inicio, const QDate &fim, const QString &caminho);

    // The selection (binds :empresa, :inicio, :fim), one row per invoice in invoice order.
    static QString SQLTerceiros();
};
