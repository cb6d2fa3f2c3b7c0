#pragma once

// The full payroll's pay statement of one employee: the earnings, the deductions, the income
// tax (IRRF), the FGTS and the employer's costs. Percentages enter as typed (12 is 12 %); money
// is kept as read (four decimals) and nothing is rounded here: the titles take each amount
// rounded to the cent (ValorTituloFolhaCompleta).

// The base salary S every percentage of the statement is applied to.
class TSalarioBase
{
public:
    explicit TSalarioBase(double salario) : salario_(salario) {}
    double Valor() const { return salario_; }

private:
    double salario_;
};

// What the employee earns.
class TRecebimentos
{
public:
    TRecebimentos(TSalarioBase salario, double salarioFamilia, double gratificacao,
                  double quinquenio, double ajudaCusto, double percInsalubridade, double horaExtra,
                  double assiduidade, double adicionalNoturno, double descansoSemanalRemunerado,
                  double comissao);

    // Unhealthiness % of the salary.
    double ValorInsalubridade() const;
    // Salary and every earning, the unhealthiness premium included.
    double Total() const;

    double Salario() const { return salario_.Valor(); }
    double Gratificacao() const { return gratificacao_; }
    double Quinquenio() const { return quinquenio_; }
    double AjudaCusto() const { return ajudaCusto_; }
    double HoraExtra() const { return horaExtra_; }
    double Assiduidade() const { return assiduidade_; }
    double AdicionalNoturno() const { return adicionalNoturno_; }
    double DescansoSemanalRemunerado() const { return descansoSemanalRemunerado_; }
    double Comissao() const { return comissao_; }

private:
    TSalarioBase salario_;
    double salarioFamilia_, gratificacao_, quinquenio_, ajudaCusto_, percInsalubridade_, horaExtra_,
        assiduidade_, adicionalNoturno_, descansoSemanalRemunerado_, comissao_;
};

// What is deducted from the employee and what the employer pays on top. The two INSS values
// and the total are taken on a calculation base given by the caller; the vouchers on the salary.
class TDescontos
{
public:
    TDescontos(TSalarioBase salario, double percINSS, double percValeTransporte,
               double percValeRefeicao, double percValeAlimentacao, double percINSSEmpregador,
               double valeTransporteEmpregador, double valeRefeicaoEmpregador,
               double valeAlimentacaoEmpregador, double mensalidadeSindical,
               double pensaoAlimenticia, double faltas);

    double ValorINSS(double base) const;
    double ValorINSSEmpregador(double base) const;
    double ValorValeTransporte() const;
    double ValorValeRefeicao() const;
    double ValorValeAlimentacao() const;
    // The employer's meal and food voucher values taken as a percentage of the salary (what the
    // managerial salary adds).
    double ValorValeRefeicaoEmpregador() const;
    double ValorValeAlimentacaoEmpregador() const;
    // INSS, union fee, the three vouchers, alimony and absences.
    double Total(double base) const;

private:
    TSalarioBase salario_;
    double percINSS_, percValeTransporte_, percValeRefeicao_, percValeAlimentacao_,
        percINSSEmpregador_, valeTransporteEmpregador_, valeRefeicaoEmpregador_,
        valeAlimentacaoEmpregador_, mensalidadeSindical_, pensaoAlimenticia_, faltas_;
};

// One employee's statement, built from the 26 values of the row in this order.
class TPoliticaFolhaPagamentoCompleta
{
public:
    TPoliticaFolhaPagamentoCompleta(double salario, double salarioFamilia, double gratificacao,
                                    double quinquenio, double ajudaCusto, double percInsalubridade,
                                    double horaExtra, double assiduidade, double adicionalNoturno,
                                    double descansoSemanalRemunerado, double comissao,
                                    double percINSS, double percValeTransporte,
                                    double percValeRefeicao, double percValeAlimentacao,
                                    double percINSSEmpregador, double valeTransporteEmpregador,
                                    double valeRefeicaoEmpregador, double valeAlimentacaoEmpregador,
                                    double mensalidadeSindical, double percIRRF, double percFGTS,
                                    double deducaoIRRF, double deducaoDependentesIRRF,
                                    double pensaoAlimenticia, double faltas);

    const TRecebimentos &Recebimentos() const { return recebimentos_; }
    const TDescontos &Descontos() const { return descontos_; }

    // Salary, bonus, five-year bonus, unhealthiness, overtime, attendance and night premium.
    double BaseCalculo() const;
    double ValorINSS() const;
    double ValorINSSEmpregador() const;
    double ValorFGTS() const;
    // (base − INSS − dependants deduction) × IRRF % − IRRF deduction; a deduction larger than
    // the tax gives no tax, never a negative one that would raise the net pay.
    double ValorIRRF() const;
    double TotalDescontos() const;
    // Earnings − deductions − IRRF − the advances.
    double SalarioLiquido(double adiantamentos) const;
    // What the employee costs the company as management sees it.
    double SalarioGerencial() const;

private:
    TSalarioBase salario_;
    TRecebimentos recebimentos_;
    TDescontos descontos_;
    double percIRRF_, percFGTS_, deducaoIRRF_, deducaoDependentesIRRF_;
};

// A title's amount: rounded to the cent, halves away from zero, so that its instalment adds up
// to it. A kind whose amount rounds to 0,00 writes no title.
double ValorTituloFolhaCompleta(double valor);

#include <QString>

class TDataSet;
class Variant;

// The full payroll's employee list (its screen's list and what its generation reads): the
// employees that take part in payrolls (`fungerarfolha` "S"), a saved payroll's rows with their
// saved values, a new payroll's active employees with their record's defaults, each value else 0
// (alimony too: an empty one would leave the net pay empty), read with four decimals. Parameters
// as for the simple list (ParametrosFuncionariosFolha). Ordered by company, then name.
extern const QString SQLFuncionariosFolhaCompleta;

// The list's fields that build the statement, in the order of its 26 values.
extern const char *const CamposPoliticaFolhaCompleta[26];

// The statement of 26 values in that order.
TPoliticaFolhaPagamentoCompleta PoliticaFolhaCompleta(const double (&valores)[26]);

// The statement of the current row of a dataset over that list; the advances are its
// `adiantsalario`.
TPoliticaFolhaPagamentoCompleta PoliticaDaLinhaFolhaCompleta(const TDataSet &lista);
