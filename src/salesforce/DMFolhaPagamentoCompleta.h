#pragma once

#include "salesforce/DMFolhaPagamentoBase.h"

#include <QStringList>

#include <functional>

class TCommandBatch;

// The five totals of the full payroll's marked rows.
struct TTotaisFolhaCompleta
{
    double Salario = 0, Recebimentos = 0, Descontos = 0, Adiantamento = 0, Liquido = 0;
};

// The data of one full payroll (TDMFolhaPagamentoBase), owned by its screen; the generation
// (TServicoGerarFolhaPagamentoCompleta) works on the same instance.
// - QFolha: the header's ten columns only (code, the four stamps, description, month, year,
//   status, due date): a full payroll keeps no account and no charge type, its titles take them
//   from the configuration when generated.
// - QIFolha: the full list (SQLFuncionariosFolhaCompleta) with the statement's twelve calculated
//   fields (TPoliticaFolhaPagamentoCompleta), recomputed whenever a value of the row changes.
// - The five totals (AtualizarTotais) sum the marked rows as they stand, unsaved edits and marks
//   included; they follow every post of a row and every load of the list.
class TDMFolhaPagamentoCompleta : public TDMFolhaPagamentoBase
{
    Q_OBJECT
public:
    explicit TDMFolhaPagamentoCompleta(QObject *owner = nullptr);
    ~TDMFolhaPagamentoCompleta() override;

    // Loads the list, then its totals.
    void CarregarFuncionarios(int mes, int ano) override;

    // Sums "R$ Salário", earnings, deductions, advances and net pay over the marked rows and
    // tells aoAtualizarTotais; an empty or closed list leaves the totals as they were.
    void AtualizarTotais();
    const TTotaisFolhaCompleta &Totais() const { return totais_; }
    std::function<void(const TTotaisFolhaCompleta &totais)> aoAtualizarTotais;

    // Inside the save's transaction: every row of the list (marked "S" or not "N") into
    // `folhai` with its 35 values, an empty value as 0. The old rows are already deleted.
    void GravarItens(int folhacod);

    // The list's fields the user types while inserting or altering, in the grid's order.
    static QStringList CamposEntrada();

protected:
    int GravarCabecalho(TCabecalhoFolha &cabecalho) override;

private:
    void QIFolhaCalcFields(TDataSet &dataSet);

    TField *politica_[26] = {};   // the statement's values (CamposPoliticaFolhaCompleta)
    TField *calculados_[12] = {}; // vlInsalubridade … salarioGerencial
    TField *chk_ = nullptr;
    TField *adiantamento_ = nullptr;
    TTotaisFolhaCompleta totais_;
};
