#pragma once

#include "reports/FormRelBase.h"

#include <QPointer>

// The payables report requests: paid, summary, by cost centre and by account group.

// The filters the paid, cost-centre and account-group requests share: issue, due or entry date
// (type sent as its index) and payment or write-off date (index plus one), company, partner,
// collection, employee, cash register, account, invoice, document, value and observation
// patterns, order, cost centre and the invoice range.
class TFormRelCPagBase : public TFormRelBase
{
    Q_OBJECT
public:
    TGrupoDataRel Data1, Data2;
    TEdit *EditEmp, *EditEmpDes, *EditPar, *EditParDes, *EditCob, *EditFuncB, *EditCXB, *EditCXBDes,
        *EditConta, *EditContaDes, *EditNF, *EditDocCheque, *EditValor, *EditObs,
        *EditCentroCustoCod, *EditNfIni, *EditNfFim;
    TComboBox *cbAgrup = nullptr, *cbOrdem;
    TCheckBox *cbClassifOrdem;

protected:
    // `agrupamentos` empty: the screen has no "Agrupamento".
    TFormRelCPagBase(QWidget *parent, const QString &nomeObjeto, const QString &titulo,
                     bool parceiroMulti, TLookupRel centroCusto, const QString &funcionario,
                     const QStringList &agrupamentos);

    // "P_DTQD1" up to "P_NOTAFIM", "P_AGRUP" after "P_CXB" when the screen has it.
    void ParametrosComuns(TPedidoRelatorio &p) const;
};

// "Relatório de Contas a Pagar Quitado" (form key "formrelcpagquitado").
class TFormRelCPagQuitado : public TFormRelCPagBase
{
    Q_OBJECT
public:
    explicit TFormRelCPagQuitado(QWidget *parent = nullptr);
    ~TFormRelCPagQuitado() override;

    TEdit *EditGrupoCli, *EditGC, *EditGCDes;

    QString NomeRelatorio() const override { return QStringLiteral("ov_conta_pag_quitada"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Contas a Pagar por Centro de Custo" (form key "formrelcpagcentrocusto").
class TFormRelCPagCentroCusto : public TFormRelCPagBase
{
    Q_OBJECT
public:
    explicit TFormRelCPagCentroCusto(QWidget *parent = nullptr);
    ~TFormRelCPagCentroCusto() override;

    TRadioGroup *rgSitConta;
    TEdit *EditCCRIni, *EditCCRFim;

    QString NomeRelatorio() const override { return QStringLiteral("ov_conta_pag_centro_custo"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Contas a Pagar por Grupo de Contas" (form key "formrelcpaggrupoconta").
class TFormRelCPagGrupoConta : public TFormRelCPagBase
{
    Q_OBJECT
public:
    explicit TFormRelCPagGrupoConta(QWidget *parent = nullptr);
    ~TFormRelCPagGrupoConta() override;

    TRadioGroup *rgSitConta;

    QString NomeRelatorio() const override { return QStringLiteral("ov_conta_pag_grupo_conta"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "RELATÓRIO DE CONTAS A PAGAR RESUMO" (form key "formrelcpagresumo").
class TFormRelCPagResumo : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelCPagResumo(QWidget *parent = nullptr);
    ~TFormRelCPagResumo() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditForn, *EditFornDes, *EditGConta, *EditConta;
    TRadioGroup *rgTipoconta;
    TComboBox *cbApresentacao;

    QString NomeRelatorio() const override { return QStringLiteral("ov_cpag_resumo"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormRelCPagQuitado> FormRelCPagQuitado;
extern QPointer<TFormRelCPagResumo> FormRelCPagResumo;
extern QPointer<TFormRelCPagCentroCusto> FormRelCPagCentroCusto;
extern QPointer<TFormRelCPagGrupoConta> FormRelCPagGrupoConta;
