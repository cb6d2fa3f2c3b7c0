#pragma once

#include "reports/FormRelBase.h"

#include <QPointer>

class TComboBox;
class TCheckBox;
class TRadioGroup;
class TEdit;
class TBitBtn;

// The client screens: where the clients are and who groups them.
class TFormRelClienteBase : public TFormRelBase
{
    Q_OBJECT
public:
    TEdit *EditLoc, *EditUF, *EditMun, *EditRota, *EditRA, *EditGrupoCli, *EditAV;

protected:
    using TFormRelBase::TFormRelBase;
    // Locality, state (letters accepted), municipality, route, region, client group, sales area.
    void FiltrosLocal();
};

// "Relatório Lista de Clientes" (form key "formrellistacliente"): the print manager's
// "RELATORIO_CLIENTE", codes as integers, both date boxes starting on "Qualquer Data".
class TFormRelListaCliente : public TFormRelClienteBase
{
    Q_OBJECT
public:
    explicit TFormRelListaCliente(QWidget *parent = nullptr);
    ~TFormRelListaCliente() override;

    TEdit *EditRCA, *EditForn, *EditPro;
    TComboBox *cbSTACli, *cbGrupo, *cbOrdem;
    TGrupoDataRel Cadastro, Compra;
    TCheckBox *cbCad, *cbComp;

    QString NomeRelatorio() const override { return QStringLiteral("ov_lista_cliente"); }
    QString OperacaoGerenciador() const override { return QStringLiteral("RELATORIO_CLIENTE"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "RELATÓRIO RELAÇÃO  DE CONTRATOS" (form key "formrellistaclientecomodato"). The loan
// contracts have no report of ours yet: the request is built and the screen says so.
class TFormRelListaClienteComodato : public TFormRelClienteBase
{
    Q_OBJECT
public:
    explicit TFormRelListaClienteComodato(QWidget *parent = nullptr);
    ~TFormRelListaClienteComodato() override;

    TGrupoDataRel Contrato;
    TEdit *EditComodCod, *EditCli, *EditPro, *EditRCA;
    TComboBox *cbComodSit, *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_lista_contrato_comodato"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
    // Shows that the report is not available and stops the request.
    bool Verifica() const override;
};

// "Relação de Vendedor" (form key "formrelrca"): supervisors, categories and representatives
// chosen several at a time travel as their codes.
class TFormRelRCA : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelRCA(QWidget *parent = nullptr);
    ~TFormRelRCA() override;

    TEdit *EditSup, *EditSupDes, *EditRca, *EditRcaDes, *EditCR, *EditCRDes;
    TComboBox *cbUF;
    TRadioGroup *rgSituacao;

    QString NomeRelatorio() const override { return QStringLiteral("ov_lista_rca"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Comissão por Liquidez" (form key "relcomissaoliquidez"): "&Imprimir" the
// summary, "&Imprimir Det." the documents, over the same filters.
class TRelComissaoLiquidez : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TRelComissaoLiquidez(QWidget *parent = nullptr);
    ~TRelComissaoLiquidez() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditRca;
    TBitBtn *bbImprimirDoc;

    QString NomeRelatorio() const override
    {
        return QStringLiteral("ov_comissao_vendedor_doc_quitado_resumo");
    }
    void bbImprimirDocClick(QObject *sender);

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormRelListaCliente> FormRelListaCliente;
extern QPointer<TFormRelListaClienteComodato> FormRelListaClienteComodato;
extern QPointer<TFormRelRCA> FormRelRCA;
extern QPointer<TRelComissaoLiquidez> RelComissaoLiquidez;
