#pragma once

#include "salesforce/FormFolhaPagamentoBase.h"

#include <QPointer>

class TDBGrid;
class TDMFolhaPagamentoCompleta;
class TGridCustomizado;
class TLabel;
struct TTotaisFolhaCompleta;

// "Manutenção de Folhas de Pagamento" (form key "formfolhapagcompleta"; one instance,
// FormFolhaPagamentoCompleta): the full payrolls, each employee's pay statement
// (TPoliticaFolhaPagamentoCompleta). The header part is TFormFolhaPagamentoBase's (no charge
// type: the generation takes it from the configuration); this screen adds the employee grid of
// 42 columns (the check column; the input columns editable, in the window colour, only while
// inserting or altering) and the five totals of the marked rows, which follow every mark and
// every posted value before any save. Its generation is TServicoGerarFolhaPagamentoCompleta on
// the screen's own data module; its report "ov_folha_pagamento_completa" (P_FOLHACOD).
class TFormFolhaPagamentoCompleta : public TFormFolhaPagamentoBase
{
    Q_OBJECT
public:
    explicit TFormFolhaPagamentoCompleta(QWidget *parent = nullptr);
    ~TFormFolhaPagamentoCompleta() override;

    TGroupBox *GroupFuncionarios = nullptr;
    TDBGrid *DBGridFolhaI = nullptr;
    TLabel *LabelTotalSalario = nullptr;
    TLabel *LabelTotalRecebimentos = nullptr;
    TLabel *LabelTotalDescontos = nullptr;
    TLabel *LabelTotalAdiantamento = nullptr;
    TLabel *LabelTotalLiquido = nullptr;

    TDMFolhaPagamentoCompleta *DM() const { return dm_; }
    TGridCustomizado *GridCustomizado() const { return gridCustomizado_; }
    TDataSource *ObtemDataSource() override;

protected:
    TDMFolhaPagamentoBase *DMFolha() const override;
    TFormProcesso *GerarEmProcessamento(int folhacod) override;
    void MudouEstado(TEstadoTela estado) override;

private:
    void MostraTotais(const TTotaisFolhaCompleta &totais);

    TDMFolhaPagamentoCompleta *dm_ = nullptr;
    TGridCustomizado *gridCustomizado_ = nullptr;
};

extern QPointer<TFormFolhaPagamentoCompleta> FormFolhaPagamentoCompleta;
