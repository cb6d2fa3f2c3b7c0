#pragma once

#include "reports/FormRelBase.h"

#include <QPointer>

// The receivables report requests: documents open, open for collection, and paid.

// The filters the open and the collection requests share.
class TFormRelCRecebAbertoBase : public TFormRelBase
{
    Q_OBJECT
public:
    TGrupoDataRel Emissao, Vencimento;
    TEdit *EditEmp, *EditEmpDes, *EditCli, *EditGrupoCli, *EditRCA, *EditNF, *EditDocCheque,
        *EditNNum, *EditCartCli, *EditCartCliDes, *EditCob, *EditCobDes, *EditCart, *EditCartDes;
    TComboBox *cbTipoCobranca, *cbAgrup, *cbOrdem;
    TRadioGroup *rgTipoconta;
    TCheckBox *chkCRFORN, *chkCRVALE, *chkCRCLI;

protected:
    TFormRelCRecebAbertoBase(QWidget *parent, const QString &nomeObjeto, const QString &titulo,
                             bool cobranca);
    // The parameters both requests send first: the two date groups, companies, client, client
    // group and representative.
    void Periodos(TPedidoRelatorio &p) const;
};

// "Relatório de Contas a Receber em Aberto" (form key "formrelcrecebaberto").
class TFormRelCRecebAberto : public TFormRelCRecebAbertoBase
{
    Q_OBJECT
public:
    explicit TFormRelCRecebAberto(QWidget *parent = nullptr);
    ~TFormRelCRecebAberto() override;

    TEdit *EditCarCod, *EditContaG, *EditCentroCustoCod, *EditAreaVenda, *EditLocalidade,
        *EditValor;
    TRadioGroup *rgPosicao;
    TComboBox *cbCustodia, *cbDeposito, *cbAntecipacao, *cbAntecipacaoPeriodo, *cbAvalista;
    TCheckBox *cbRenegociado;

    QString NomeRelatorio() const override { return QStringLiteral("ov_creceb_aberto"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Contas a Receber em Aberto - Cobrança" (form key "formrelcrecebabertocob"):
// the spreadsheet format asks for the report's spreadsheet form, without "P_SIT".
class TFormRelCRecebAbertoCob : public TFormRelCRecebAbertoBase
{
    Q_OBJECT
public:
    explicit TFormRelCRecebAbertoCob(QWidget *parent = nullptr);
    ~TFormRelCRecebAbertoCob() override;

    TEdit *EditLoc, *EditSup;
    TComboBox *cbStatus, *cbStaCli;

    QString NomeRelatorio() const override;

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Contas a Receber Quitadas" (form key "formrelcrecebquitado").
class TFormRelCRecebQuitado : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelCRecebQuitado(QWidget *parent = nullptr);
    ~TFormRelCRecebQuitado() override;

    TGrupoDataRel Data1, Data2;
    TEdit *EditEmp, *EditEmpDes, *EditCli, *EditGrupoCli, *EditRCA, *EditNF, *EditDocCheque,
        *EditNNum, *EditCarCod, *EditFuncB, *EditConta, *EditContaDes, *EditCob, *EditCobDes,
        *EditCentroCustoCod, *EditValor, *EditCx;
    TComboBox *cbTipoCobranca, *cbAgrup, *cbStatus, *cbOrdem;
    TCheckBox *chkCRFORN, *chkCRVALE, *chkCRCLI, *chkRelContabil;

    QString NomeRelatorio() const override;

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormRelCRecebAberto> FormRelCRecebAberto;
extern QPointer<TFormRelCRecebAbertoCob> FormRelCRecebAbertoCob;
extern QPointer<TFormRelCRecebQuitado> FormRelCRecebQuitado;
