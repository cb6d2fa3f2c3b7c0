#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TCriadorLookup;
class TDBEdit;
class TDBGrid;
class TDMComposicaoPro;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Composição de Produto" (classic item "ProdCompPro", key "formcomppro"): a finished product's
// yield per batch, the raw materials one batch consumes and the cost items charged per batch
// (TDMComposicaoPro). "&Novo" takes a product without composition, "&Buscar" one with it;
// products of the application "MATERIA PRIMA" are never offered. Altering is refused while an
// open ("AA") production order of the company has the product.
class TFormCompPro : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCompPro(QWidget *parent = nullptr);
    ~TFormCompPro() override;

    enum TModoComposicao { mcConsulta, mcNovo, mcAlteracao };

    TToolBar *ToolBar1 = nullptr;
    TToolButton *tbNovo = nullptr;
    TToolButton *tbAlterar = nullptr;
    TToolButton *tbGravar = nullptr;
    TToolButton *tbBuscar = nullptr;
    TToolButton *tbImprimir = nullptr;
    TToolButton *tbAjuda = nullptr;
    TToolButton *tbSair = nullptr;
    TPanel *PanelTitulo = nullptr;

    TGroupBox *GroupBoxProduto = nullptr;
    TEdit *EditProCod = nullptr;
    TEdit *EditProDes = nullptr;
    TEdit *EditProEmb = nullptr;
    TEdit *EditProRef = nullptr;
    TEdit *EditProTipo = nullptr;
    TDBEdit *DBEditQtde = nullptr; // proacabqtde

    TGroupBox *GroupBoxMP = nullptr;
    TPanel *PanelMP = nullptr;
    TEdit *EditMP = nullptr;
    TSpeedButton *bbMP = nullptr;
    TEdit *EditMPDes = nullptr;
    TEdit *EditMPQtde = nullptr;
    TEdit *EditMPEmb = nullptr;
    TEdit *EditMPRef = nullptr;
    TEdit *EditMPPeso = nullptr;
    TEdit *EditMPCusto = nullptr;
    TDBGrid *DBGridMP = nullptr;
    TLabel *LabelTotalMP = nullptr;
    TLabel *LabelItens = nullptr;
    TLabel *LabelPeso = nullptr;

    TGroupBox *GroupBoxICP = nullptr;
    TPanel *PanelICP = nullptr;
    TEdit *EditICP = nullptr;
    TSpeedButton *bbICP = nullptr;
    TEdit *EditICPDes = nullptr;
    TEdit *EditICPValor = nullptr;
    TDBGrid *DBGridICP = nullptr;
    TLabel *LabelCustoTotal = nullptr;

    TDMComposicaoPro *DMComposicaoPro = nullptr;

    TModoComposicao Modo() const { return modo_; }

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void FormKeyPress(QObject *sender, QChar &key) override;
    void FormCloseQuery(QObject *sender, bool &canClose);
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbImprimirClick(QObject *sender);
    void tbSairClick(QObject *sender);
    void EditMPExit(QObject *sender);
    void EditMPQtdeKeyPress(QObject *sender, QChar &key);
    void EditICPExit(QObject *sender);
    void EditICPValorKeyPress(QObject *sender, QChar &key);
    void DBGridMPDblClick(QObject *sender);
    void DBGridICPDblClick(QObject *sender);

    // Shows the product and its composition, in browse mode.
    void CarregaProduto(int produto);
    // Enter in "Qtde." / "Valor": the row of the panel's raw material / cost item.
    void IncluiMateriaPrima();
    void IncluiItemCusto();
    void AtualizaTotais();
    // Esc while editing: the question, and on Yes the product as the database holds it.
    bool Desiste();
    // The report's parameters (P_EMP, P_PRO).
    QStringList ParametrosRelatorio() const;

private:
    bool EscolheProduto(bool comComposicao);
    void DefineModo(TModoComposicao modo);
    void LimpaPainelMP();
    void LimpaPainelICP();
    int CodigoMP() const;

    TModoComposicao modo_ = mcConsulta;
    TCriadorLookup *lookupMP_ = nullptr;
    TCriadorLookup *lookupICP_ = nullptr;
};

extern QPointer<TFormCompPro> FormCompPro;
