#pragma once

#include <QDate>
#include <QList>
#include <QString>

// A representative's monthly goals per business line (`metarcadistri`) and their spread over
// the working days of the month (`meta_dia`).

// One business line's goals of the month: a billing value and a mix value, each with its prize
// and prize type ("P" percentage, "V" amount, or empty).
struct TMetaNegocio
{
    int Mestre = 0;
    double FatValor = 0;
    QString FatTipoPremio;
    double FatPremio = 0;
    double MixValor = 0;
    QString MixTipoPremio;
    double MixPremio = 0;
};

// A monthly value spread over `dias` days in cents: each day the same share, the cents left
// over on the last day, so the days add up to the value. No days: an empty list.
QList<double> RateiaValorDias(double valor, int dias);
// A prize spread the same way, unless it is a percentage ("P"), which every day keeps whole.
QList<double> RateiaPremioDias(double premio, const QString &tipo, int dias);

// Saves the representative's goals of the month for the lines given, in one transaction (a
// savepoint of the caller's, when one is open): the representative's `rca` row is locked first
// (two saves of one representative follow each other, the second replacing the first); each
// line's monthly row of that kind, month and year is replaced, with the month's working days
// (`DiasUteisMes` of the session's company); its daily rows of the month and kind are replaced
// by one row per working day. A failure writes nothing.
void GravaMetasRcaDistri(int rca, int tipoMeta, int ano, int mes,
                         const QList<TMetaNegocio> &linhas);
