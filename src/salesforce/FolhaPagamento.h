#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

class TDataSet;
class Variant;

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

// A payroll's header as a screen saves it. A new payroll has code 0 and becomes "A".
struct TCabecalhoFolha
{
    int Codigo = 0;
    QString Descricao;
    int Mes = 0;
    int Ano = 0;
    QString Tipo = QStringLiteral("S"); // "S" simple, "C" full: the screen that keeps it
    int Conta = 0;    // 0: none (the full payroll takes its accounts from the configuration)
    int Cobranca = 0; // 0: none
    QDateTime Vencimento;
};

// One employee's row of a payroll as the list shows it.
struct TItemFolha
{
    int Funcionario = 0;
    int CentroCusto = 0;
    double Salario = 0, Adicional = 0, AjudaCusto = 0, Desconto = 0, Adiantamento = 0;
    bool Marcado = false;
    QString Observacao;
    QString Nome;                      // read from the list, not saved
    double AdiantamentoDocumentos = 0; // the month's advance documents, not saved

    double SalarioLiquido() const
    {
        return TPoliticaFolhaPagamento(Salario, Adicional, AjudaCusto, Desconto, Adiantamento)
            .SalarioLiquido();
    }
};

// Saves the header and every row of the list (marked "S" or not "N") in one transaction of its
// own, the old rows replaced: the account is taken again from the configuration ("A conta para
// folha de pagamento não está configurada"), the user and server time stamped, a new code drawn
// from "folha_folhacod_seq". One payroll per month and year across both screens: the unique key
// decides, also between two workstations saving together ("Já existe uma Folha para esse
// mês/ano"). A payroll generated meanwhile, or of the other screen, is refused. Returns the code
// and sets it in `cabecalho`.
int GravarFolhaPagamento(TCabecalhoFolha &cabecalho, const QList<TItemFolha> &itens);

// The header part of every payroll save, in one transaction of its own: a new header drawn from
// "folha_folhacod_seq" and stamped with its creator, or an open one of the header's kind locked,
// its status read again ("Esta Folha de Pagamento já foi gerada.") and stamped with its changer;
// the account and charge type written as given (0 empty); "Já existe uma Folha para esse
// mês/ano" when the month and year are taken. Then the payroll's old rows are deleted and
// `gravarItens` writes the new ones with the payroll's code, inside the same transaction.
// Returns the code and sets it in `cabecalho`.
int GravarCabecalhoFolha(TCabecalhoFolha &cabecalho,
                         const std::function<void(int codigo)> &gravarItens);

// Deletes an open payroll and its rows in one statement, its status re-read under the row lock:
// "Uma Folha de Pagamento gerada não pode ser excluída.".
void ExcluirFolhaPagamento(int codigo);

// Raises `percentual` % on one value of every row (marked or not), each rounded to the cent,
// halves away from zero. `valor` picks the value of a row.
void AjustePercentualFolha(QList<TItemFolha> &itens, double TItemFolha::*valor, double percentual);
// One value raised by `percentual` %, rounded to the cent, halves away from zero.
double AjustePercentualValor(double valor, double percentual);

// The payroll's employee list (the screen's list and what the generation reads): a saved
// payroll lists exactly its saved employees with their saved values; a new one (code 0) every
// employee whose party is not inactive, with the values of the employee's record, the advances
// being the month's advance documents ("CRV" of the company, neither settled, renegotiated,
// excluded nor returned, due in the calendar month). Party 100 never. Ordered by name.
QList<TItemFolha> CarregarFuncionariosFolha(int folhacod, int mes, int ano);

// The list's statement (the screen's QIFolha reads it too): :0 the payroll month, :1 the year,
// :2 the payroll code, :3 the company, :4 and :5 the first and last day of the calendar month.
// Columns chk ("X" marked), funparcod, pardes, funcentrocustocod, folhaivalida, the five values
// funfolhasalario, funfolhaadicional, funfolhaajudacusto, funfolhadesconto, adiantsalario, the
// month's advance documents adiantsalariocalculado, folhaiobs.
extern const QString SQLFuncionariosFolha;
// What both payrolls' lists read from and the filter they share ("from … where …", the payroll's
// rows or the active employees, party 100 never), same parameters; a caller may add "and …".
QString SQLOrigemFuncionariosFolha();
Variant ParametrosFuncionariosFolha(int folhacod, int mes, int ano);
// The current row of a dataset over that statement (the mark read from chk).
TItemFolha ItemFolhaDaLinha(const TDataSet &lista);

// The screen's six totals of a saved payroll's marked rows: salary, additional, allowance,
// discount, advance and net pay (unsaved edits do not count).
struct TTotaisFolha
{
    double Salario = 0, Adicional = 0, AjudaCusto = 0, Desconto = 0, Adiantamento = 0, Liquido = 0;
};
TTotaisFolha TotaisFolha(int folhacod);
