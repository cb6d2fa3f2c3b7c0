#pragma once

#include "salesforce/FormFolhaPagamentoBase.h"

#include <QPointer>

class TDBGrid;
class TDMFolhaPagamento;
class TGridCustomizado;
class TGridPintor;
class TLabel;
class TSpeedButton;

// "Manutenção de Folhas de Pagamento" (form key "formfolhapagamento"; one instance,
// FormFolhaPagamento): the simple payrolls. Per employee salary, a fixed and a variable
// additional, a discount and the advances; the net pay follows (TPoliticaFolhaPagamento). The
// header part is TFormFolhaPagamentoBase's; this screen adds the charge type, the employee grid
// (the check column, the current row painted), F2 "Ajuste em percentual" on a money column and
// the six totals of the saved marked rows. Its report is "ov_folha_pagamento" (P_FCOD).
class TFormFolhaPagamento : public TFormFolhaPagamentoBase
{
    Q_OBJECT
public:
    explicit TFormFolhaPagamento(QWidget *parent = nullptr);
    ~TFormFolhaPagamento() override;

    TDBEdit *DBEditTCCod = nullptr;
    TSpeedButton *bbTC = nullptr;
    TEdit *EditTCDes = nullptr;
    TGroupBox *GroupFuncionarios = nullptr;
    TDBGrid *DBGridFolhaI = nullptr;
    TLabel *LabelTotalSalario = nullptr;
    TLabel *LabelTotalAdicional = nullptr;
    TLabel *LabelTotalAjuda = nullptr;
    TLabel *LabelTotalDesconto = nullptr;
    TLabel *LabelTotalAdiantamento = nullptr;
    TLabel *LabelTotalLiquido = nullptr;

    TDMFolhaPagamento *DM() const { return dm_; }
    TGridCustomizado *GridCustomizado() const { return gridCustomizado_; }
    TGridPintor *Pintor() const { return pintor_; }
    TDataSource *ObtemDataSource() override;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    // F2: the percentage asked and applied to the grid's selected money column (inserting or
    // altering only).
    void AjustePercentual();
    void AtualizaTotais();

protected:
    TDMFolhaPagamentoBase *DMFolha() const override;
    TFormProcesso *GerarEmProcessamento(int folhacod) override;
    void MudouEstado(TEstadoTela estado) override;
    void MudouRegistro(TDataSet &dataSet) override;

private:
    TDMFolhaPagamento *dm_ = nullptr;
    TGridCustomizado *gridCustomizado_ = nullptr;
    TGridPintor *pintor_ = nullptr;
};

extern QPointer<TFormFolhaPagamento> FormFolhaPagamento;
