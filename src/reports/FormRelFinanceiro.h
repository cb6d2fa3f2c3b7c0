#pragma once

#include "reports/FormRelBase.h"

#include <QPointer>

// The finance report requests beside receivables and payables: account statement, cash flow,
// representatives' debit/credit, titles' history and billed versus financial.

// "Relatório Demonstrativo de Conta" (form key "formreldemonstrativoconta").
class TFormRelDemonstrativoConta : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelDemonstrativoConta(QWidget *parent = nullptr);
    ~TFormRelDemonstrativoConta() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditGC, *EditConta;
    TComboBox *cbApresentacao;

    QString NomeRelatorio() const override { return QStringLiteral("ov_demonstrativo_conta"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Demonstrativo de Fluxo de Caixa" (form key "formreldemfluxocaixa").
class TFormRelDemFluxoCaixa : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelDemFluxoCaixa(QWidget *parent = nullptr);
    ~TFormRelDemFluxoCaixa() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp;
    TComboBox *cbApresentacao;

    QString NomeRelatorio() const override
    {
        return QStringLiteral("ov_demonstrativo_fluxo_caixa");
    }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Débito/Crédito" (form key "formreldebcred"): its pickers keep their design date.
class TFormRelDebCred : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelDebCred(QWidget *parent = nullptr);
    ~TFormRelDebCred() override;

    TGrupoDataRel Emissao;
    TEdit *EditSup, *EditRCA;
    TComboBox *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_debito_credito"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Histórico de Títulos" (form key "formrelhisttitulos").
class TFormRelHistTitulos : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelHistTitulos(QWidget *parent = nullptr);
    ~TFormRelHistTitulos() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditCli, *EditTcCod, *EditDoc, *EditNossoNum, *EditNumTitulo, *EditParc;

    QString NomeRelatorio() const override { return QStringLiteral("ov_historico_titulos"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório - Faturado X Financeiro" (form key "formrelrelacaofinanceiroxfaturado").
class TFormRelFatXFinanceiro : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelFatXFinanceiro(QWidget *parent = nullptr);
    ~TFormRelFatXFinanceiro() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditEmpDes, *EditFornCod, *EditGrupoCliCod, *EditOpnfCod, *EditOpnfDes,
        *EditTipoOpnfCod, *Editpar, *EditTCCod, *EditPPCod, *Editnfnum, *EditSerie, *EditNFEspecie,
        *EditCarCod;
    TComboBox *cbOrdem;
    TRadioGroup *RGEx;

    QString NomeRelatorio() const override
    {
        return QStringLiteral("ov_consulta_faturado_x_financeiro");
    }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormRelDemonstrativoConta> FormRelDemonstrativoConta;
extern QPointer<TFormRelDemFluxoCaixa> FormRelDemFluxoCaixa;
extern QPointer<TFormRelDebCred> FormRelDebCred;
extern QPointer<TFormRelHistTitulos> FormRelHistTitulos;
extern QPointer<TFormRelFatXFinanceiro> FormRelFatXFinanceiro;
