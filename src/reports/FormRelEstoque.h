#pragma once

#include "reports/FormRelVenda.h"

#include <QPointer>

// The stock report requests: position (with its lot, accounting and broker variants), value,
// turnover, warehouse balance and control, product cuts, product movement and conversions.

// The product filters most stock requests share: supplier, the four-level classification,
// brand, family and application.
struct TFiltrosProdutoRel
{
    TEdit *EditForn = nullptr;
    TClassificacaoRel Classif;
    TEdit *EditMarca = nullptr;
    TEdit *EditFam = nullptr;
    TEdit *EditApp = nullptr;
};

class TFormRelEstoqueBase : public TFormRelVendaBase
{
    Q_OBJECT
protected:
    using TFormRelVendaBase::TFormRelVendaBase;

    // Supplier, classification, brand (`marca`) and family; the application when `comApp`.
    TFiltrosProdutoRel FiltrosProduto(const TSQLLookupEvent &marca, bool comApp = true);
    // "P_FORN", the classification, "P_MARCA", "P_FAM".
    static void Parametros(TPedidoRelatorio &p, const TFiltrosProdutoRel &f);
};

// "Relatório Posição de Estoque" (form key "formrelposicaoestoque"): "&Imprimir" to the print
// manager ("POSICAO_ESTOQUE"), "&Lote", "&Contabil" and "&Broker" to their reports.
class TFormRelPosicaoEstoque : public TFormRelEstoqueBase
{
    Q_OBJECT
public:
    explicit TFormRelPosicaoEstoque(QWidget *parent = nullptr);
    ~TFormRelPosicaoEstoque() override;

    TDateTimePicker *Dti;
    TEdit *EditEmp, *EditPro;
    TFiltrosProdutoRel Filtros;
    TComboBox *ComboUve, *cbAgrup, *cbOrdem, *cbTipoForn, *cbForaDeLinha;
    TRadioGroup *rgSitEstoque;
    TBitBtn *bbImprimirLote, *bbImprimirCont, *bbImpBroker;

    void FormCreate(QObject *sender) override;
    QString NomeRelatorio() const override { return QStringLiteral("ov_posicao_estoque"); }
    QString OperacaoGerenciador() const override { return QStringLiteral("POSICAO_ESTOQUE"); }

    void bbImprimirLoteClick(QObject *sender);
    void bbImprimirContClick(QObject *sender);
    void bbImpBrokerClick(QObject *sender);
    // The request of the three report buttons; "&Contabil" adds one to the grouping.
    TPedidoRelatorio PedidoRelatorio(int somaAgrupamento) const;

protected:
    // The print manager's request.
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Valor de Estoque" (form key "formrelvalorestoque"): pickers not preset.
class TFormRelValorEstoque : public TFormRelEstoqueBase
{
    Q_OBJECT
public:
    explicit TFormRelValorEstoque(QWidget *parent = nullptr);
    ~TFormRelValorEstoque() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp;
    TFiltrosProdutoRel Filtros;
    TComboBox *cbAgrup, *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_valor_estoque"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Giro de Estoque" (form key "formrelgiroestoque"): no dates; opens on the current
// company.
class TFormRelGiroEstoque : public TFormRelEstoqueBase
{
    Q_OBJECT
public:
    explicit TFormRelGiroEstoque(QWidget *parent = nullptr);
    ~TFormRelGiroEstoque() override;

    TEdit *EditEmp, *EditEmpDes, *EditPro;
    TFiltrosProdutoRel Filtros;
    TComboBox *cbCondicao, *cbOrdem;

    void FormCreate(QObject *sender) override;
    QString NomeRelatorio() const override { return QStringLiteral("ov_giro_estoque"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Saldo Armazenagem" (form key "formrelsaldoprodarmaz").
class TFormRelSaldoProdArmaz : public TFormRelEstoqueBase
{
    Q_OBJECT
public:
    explicit TFormRelSaldoProdArmaz(QWidget *parent = nullptr);
    ~TFormRelSaldoProdArmaz() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp;
    TFiltrosProdutoRel Filtros;
    TComboBox *cbAgrup, *cbOrdem;
    TCheckBox *chkEstPositivo;

    QString NomeRelatorio() const override { return QStringLiteral("ov_saldo_prod_armaz"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Controle de Armazenagem" (form key "formrelcontrolearmaz"): no dates.
class TFormRelControleArmaz : public TFormRelEstoqueBase
{
    Q_OBJECT
public:
    explicit TFormRelControleArmaz(QWidget *parent = nullptr);
    ~TFormRelControleArmaz() override;

    TEdit *EditEmp, *EditQtDias, *EditNF;
    TFiltrosProdutoRel Filtros;
    TComboBox *cbAgrup;

    QString NomeRelatorio() const override { return QStringLiteral("ov_controle_armazenagem"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Corte de Produto" (form key "formrelcorteproduto").
class TFormRelCorteProduto : public TFormRelEstoqueBase
{
    Q_OBJECT
public:
    explicit TFormRelCorteProduto(QWidget *parent = nullptr);
    ~TFormRelCorteProduto() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditSup, *EditRCA;
    TFiltrosProdutoRel Filtros;
    TComboBox *cbOrdem;

    QString NomeRelatorio() const override { return QStringLiteral("ov_corte_produto"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório Movimentação de Produto" (form key "formrelmovproduto").
class TFormRelMovProduto : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelMovProduto(QWidget *parent = nullptr);
    ~TFormRelMovProduto() override;

    TGrupoDataRel Periodo;
    TEdit *EditEmp, *EditPro;

    QString NomeRelatorio() const override { return QStringLiteral("ov_mov_produto"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

// "Relatório de Conversão de Estoque" (form key "formrelproconvert"): the "Qualquer data" flag
// travels as "P_QDT".
class TFormRelProConvert : public TFormRelBase
{
    Q_OBJECT
public:
    explicit TFormRelProConvert(QWidget *parent = nullptr);
    ~TFormRelProConvert() override;

    TGrupoDataRel Periodo;
    TCheckBox *cbQualquerdata;
    TEdit *EditEmp, *EditOp;

    QString NomeRelatorio() const override { return QStringLiteral("ov_conversao_estoque"); }

protected:
    void Parametros(TPedidoRelatorio &p) const override;
};

extern QPointer<TFormRelPosicaoEstoque> FormRelPosicaoEstoque;
extern QPointer<TFormRelValorEstoque> FormRelValorEstoque;
extern QPointer<TFormRelGiroEstoque> FormRelGiroEstoque;
extern QPointer<TFormRelSaldoProdArmaz> FormRelSaldoProdArmaz;
extern QPointer<TFormRelControleArmaz> FormRelControleArmaz;
extern QPointer<TFormRelCorteProduto> FormRelCorteProduto;
extern QPointer<TFormRelMovProduto> FormRelMovProduto;
extern QPointer<TFormRelProConvert> FormRelProConvert;
