#pragma once

#include "platform/rtl/Variant.h"

#include <QString>

class TDataSet;

// A layout SELECT of invoices: the statement text and the values of its bound parameters.
struct TSQLNotasLayout
{
    QString Texto;
    Variant Parametros;
};

// Records the print state of the invoices of `notas` (rows with nfempparcod, nfparcod, nfnum,
// nfserie), in their order: each gets a new open 'IM' history row with `motivo` and the logged
// user, every open row of the invoice closed at the server's time (GravaHistoricoStatusNF);
// with `motivo` empty (a first print) the invoice's status becomes 'IM', a reprint with a reason
// keeps it. All the invoices or none: one block (TEscopoSavepoint), also inside a caller's
// transaction, which stays open and usable when the block fails. The dataset is left on its
// first row. Every invoice layout and the graphic reports record through here.
void MarcaNotasImpressas(TDataSet &notas, const QString &motivo);
// The same over a fresh run of a layout SELECT.
void MarcaNotasImpressas(const TSQLNotasLayout &sql, const QString &motivo);
