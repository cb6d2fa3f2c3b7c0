#pragma once

#include <QDate>
#include <QList>
#include <QString>

class TDatabase;

// Holidays and working days.
//
// The table `feriados` keeps three kinds of rows: holidays kept by users (fer_fixo "S") for
// a day and month of every year (fer_ano NULL) or of one year (fer_ano set), the movable
// feasts the program computes from Easter (fer_fixo "N", always with their year), and the
// second-Sunday rule (fer_dia "2D" for a month). `feriadosmv` adds holidays by full date.
//
// One rule decides whether a date is a holiday, for DiaFeriado, DiaUtil, ProximoDiaUtil and
// DiasUteisMes alike: a `feriados` row of the date's month that applies to the date's year
// (fer_ano empty or equal to it) and names its day (or "2D" and the date is the month's second
// Sunday), or a `feriadosmv` row on that date. Rows with text that is not a number in fer_dia,
// fer_mes or fer_ano never match (and never break the statements).

// Kinds of DataFeriadoMovel.
enum TFeriadoMovel {
    fmCarnaval = 1,        // Carnival Tuesday, Easter - 47 days
    fmSextaFeiraSanta = 2, // Good Friday, Easter - 2 days
    fmPascoa = 3,          // Easter Sunday
    fmCorpusChristi = 4    // Corpus Christi, Easter + 60 days
};

// Easter Sunday of a Gregorian year (the anonymous Gregorian computus).
QDate DataPascoa(int ano);

// The movable feast of `tipo` (TFeriadoMovel) in `ano`; an invalid (null) date for any other
// kind.
QDate DataFeriadoMovel(int tipo, int ano);

// Inserts the year's four movable feasts ("CARNAVAL", "SEXTA-FEIRA SANTA", "PASCOA",
// "CORPUS CRISTI"; fer_fixo "N"; day, month and year as texts without leading zeros) unless
// the year already has a movable feast. Runs inside the caller's transaction, or in one of its
// own, and is serialised among workstations starting together, so a year never gets them
// twice. Database errors propagate.
void GeraFeriadosMoveis(TDatabase &database, int ano);

// Deletes every row of `feriados` of that year (movable feasts and one-year holidays).
// Returns the number of rows deleted.
int ApagaFeriadosAno(TDatabase &database, int ano);

// True when the date is a holiday (see the rule above).
bool DiaFeriado(TDatabase &database, const QDate &data);

// The holidays between two dates (both included), ascending.
QList<QDate> FeriadosPeriodo(TDatabase &database, const QDate &inicio, const QDate &fim);

// True for Monday to Friday; with comFeriado, a holiday is not a working day either.
bool DiaUtil(TDatabase &database, bool comFeriado, const QDate &data);

// The date itself when it is a working day (as DiaUtil), else the first later one.
QDate ProximoDiaUtil(TDatabase &database, bool comFeriado, const QDate &data);

// Whether the company works on Saturdays (`conf_trab_sabado` "S" of its `conf` row).
bool EmpresaTrabalhaSabado(TDatabase &database, int codigoEmpresa);

// The working days of a month of the company, ascending: every day except Sundays, Saturdays
// unless the company works on them, and holidays. `trabalhaSabado`, when given, receives the
// company's Saturday flag (for the session).
QList<int> DiasUteisMes(TDatabase &database, int codigoEmpresa, int ano, int mes,
                        bool *trabalhaSabado = nullptr);

// The same routines on the shared connection (dbvux) and, for DiasUteisMes, the session's
// company, whose Saturday flag it keeps in the session (Sessao.TrabalhaSabado).
void GeraFeriadosMoveis(int ano);
int ApagaFeriadosAno(int ano);
bool DiaFeriado(const QDate &data);
bool DiaUtil(bool comFeriado, const QDate &data);
QDate ProximoDiaUtil(bool comFeriado, const QDate &data);
QList<int> DiasUteisMes(int ano, int mes);

// Month names.
class TMesUtil
{
public:
    // "Janeiro" … "Dezembro"; '' outside 1 to 12.
    static QString NomeMes(int mes);
};
