#pragma once

#include "reports/FormRelFiscal.h"
#include "reports/FormRelVenda.h"

#include <QPointer>

// Request screens of payables, sales and transport that send their filters to a report by name.

// "Relatório de Contas a Pagar em Aberto" (form key "formrelcpagaberto"): invoice and document
// numbers travel as "X" + text, value and observation as "%" + text + "%" patterns; the report
// binds them all.
class TFormRelCPagAberto : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelCPagAberto(QWidget *parent = nullptr);
    ~TFormRelCPagAberto() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditEmpDes, *EditPar, *EditParDes, *EditFun, *EditConta, *EditContaDes,
        *EditCob, *EditNF, *EditDocCheque, *EditValor, *EditObs, *EditCentroCustoCod, *EditGrupoCli;
    TRadioGroup *rgTipoConta, *rgSitConta;
    TComboBox *cbGrupo, *cbOrdem, *cbTipoCobranca;
    TCheckBox *cbClassifOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_conta_pag_aberto"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relação de Vendas" (form key "formrelrelacaovenda"): "Visão" chooses the financial or the
// loading report; two date groups, the invoice's and its titles'.
class TFormRelRelacaoVenda : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelRelacaoVenda(QWidget *parent = nullptr);
    ~TFormRelRelacaoVenda() override;

    TComboBox *cbVisao;
    TGrupoDataRel Periodo, Periodo2;
    TEdit *EditEmp, *EditEmpDes, *EditCli, *EditLoc, *EditDepp, *EditPro, *EditRCA, *EditMot,
        *EditVei, *EditGrupoCli, *EditValor;
    TComboBox *cbSituacao, *cbStatus, *cbAgrup, *cbOrdem;
    TCheckBox *chkVenda, *chkBonif, *chkTroca, *chkDevol;

    QString NomeRelatorio() const override;
    // The checked operations as a quoted list ("'VE','TR'"); "0" when none.
    QString MontaOperacoes() const;

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Comissão Por Viagem" (form key "formrelcomissaoviag").
class TFormRelComissaoViag : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelComissaoViag(QWidget *parent = nullptr);
    ~TFormRelComissaoViag() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditMot;
    TComboBox *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_comissao_motorista"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Ordem de Produção - Consolidado" (form key "formrelordprodcbconsolidado"): the
// production orders not cancelled nor pending, marked by double click; "P_OPCOD" "0,15,17".
class TFormRelOrdProdCBConsolidado : public TFormRelSelecaoMarcada
{
    Q_OBJECT
public:
    explicit TFormRelOrdProdCBConsolidado(QWidget *parent = nullptr);
    ~TFormRelOrdProdCBConsolidado() override;

    TQuery *QueryOP;

    // "&Selecionar".
    void SelecionarOrdens();
    QString NomeRelatorio() const override { return QStringLiteral("ov_ord_prod_cb_consolidado"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Impressão de Tabela de Preço" (form key "formrellivropreco", also the price screens' print):
// to the print manager "LIVRO_PRECO" with its blank-separated text "P_LP=101,201 P_FORN=0 …".
// The price screens find it by its name and fill `EditLivro`/`EditLivroDes`.
class TFormRelLivroPreco : public TFormRelVendaBase
{
    Q_OBJECT
public:
    explicit TFormRelLivroPreco(QWidget *parent = nullptr);
    ~TFormRelLivroPreco() override;

    TEdit *EditLivro, *EditLivroDes, *EditForn, *EditFam, *EditApp, *EditMarca;
    TClassificacaoRel Classif;
    TComboBox *CbProProm, *cbAgrup, *cbLayout;
    TCheckBox *checkEstDisp;
    TRadioGroup *rgCodRefPro;

    QString NomeRelatorio() const override { return QStringLiteral("ov_livro_preco"); }
    QString OperacaoGerenciador() const override { return QStringLiteral("LIVRO_PRECO"); }
    QString TextoGerenciador() const override;

protected:
    bool Verifica() const override;
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormRelOrdProdCBConsolidado> FormRelOrdProdCBConsolidado;
extern QPointer<TFormRelLivroPreco> FormRelLivroPreco;
extern QPointer<TFormRelCPagAberto> FormRelCPagAberto;
extern QPointer<TFormRelRelacaoVenda> FormRelRelacaoVenda;
extern QPointer<TFormRelComissaoViag> FormRelComissaoViag;
