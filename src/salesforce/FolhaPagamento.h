#pragma once

#include <QDate>
#include <QString>

// Payroll rules shared by the simple and the full payroll: the month, the net pay and the due
// date of the titles.
//
// A payroll month runs 1 to 14: 1 to 12 are calendar months, 13 and 14 the thirteenth salary
// paid in November and in December.

// The calendar month of a payroll month: 13 gives 11, 14 gives 12, 1 to 12 stay.
int MesCalendarioFolha(int mes);

// "Janeiro" … "Dezembro", "13º Novembro", "13º Dezembro"; '' outside 1 to 14.
QString NomeMesFolha(int mes);

// The payroll's default description: the month's name, " de " and the year
// ("13º Novembro de 2024").
QString DescricaoFolha(int mes, int ano);

// The first and the last day of the payroll month's calendar month.
QDate PrimeiroDiaMesFolha(int mes, int ano);
QDate UltimoDiaMesFolha(int mes, int ano);

// The titles' due date: the fourth working day (holidays are not working days) counted from
// the day after the first of the month that follows the calendar month (December is followed
// by January of the next year).
QDate VencimentoFolha(int mes, int ano);

// The five money values of one employee in a payroll. The net pay is exact to the four
// decimals the payroll keeps; the titles take it rounded to the cent (SalarioLiquidoTitulo).
class TPoliticaFolhaPagamento
{
public:
    TPoliticaFolhaPagamento(double salario, double adicional, double ajudaCusto, double desconto,
                            double adiantamento);

    // Salary + additional + allowance − discount − advance.
    double SalarioLiquido() const;
    // The net pay rounded to the cent, halves away from zero: what a title is written with.
    double SalarioLiquidoTitulo() const;

private:
    qint64 liquido_; // in ten-thousandths
};
