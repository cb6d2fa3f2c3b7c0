#pragma once

#include <QDate>

class TDataSource;
class TFormDivParc;

// The instalments a title screen generates from its total ("Qt.Parcelas" and the "Dividir
// Parcelas" dialog), shared by the receivable and payable title screens and the account entry.
struct TDivisaoParcelas
{
    int Quantidade = 0;
    double Total = 0;
    QDate Competencia; // the title's issue date
    int Parceiro = 0;  // the title's partner: a client's maximum term is checked
    int TipoCobranca = 0;
    QDate PrimeiroVencimento;
    int Intervalo = 30;
    bool MesmoDia = false; // the same day of each month (the interval then only counts the term)

    // The dialog's four values.
    void LeDialogo(const TFormDivParc &dialogo);
};

// Replaces the instalments of `parcelas` (the source of a cached cprpg dataset) by the division:
// - a count of 0 or less deletes every instalment and generates none;
// - a client whose maximum term (cli.clipz, none read as 0) is below count x interval is asked
//   first ("O prazo dado excede o prazo máximo do cliente." …): anything but Yes changes
//   nothing and gives false;
// - otherwise every instalment is deleted and `Quantidade` rows are posted: numbers 1..n, the
//   total split in cents with the remainder on the first, the collection type, the competence
//   date, due dates from the first one at the interval or on the same day of the following
//   months (a month without that day takes its last day, the next months the day again).
// Values and dates are computed before any row is touched, so a refused count (above the most
// instalments) leaves the rows as they were. True when the rows were replaced.
bool DividirParcelas(TDataSource &parcelas, const TDivisaoParcelas &divisao);
