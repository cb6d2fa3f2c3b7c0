#pragma once

#include "core/forms/FormBase.h"
#include "transport/loadings/ServicoTrocaItem.h"

#include <QPointer>

class TDataSource;
class TDataSet;
class TDBGrid;
class TEdit;
class TMemTable;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;

// "Trocar Itens do Carregamento" (banner "TROCA DE ITENS", form key "formtrocaitem", classic
// item "VenCarTroca"): substitutes for the order lines of a mapped loading not yet invoiced.
// `QueryItens` (products of the loading), `QueryIPV` (the current product's lines by order),
// `QueryPVISt` (the substitutes of the current line, shown from the screen's substitutes list);
// the substitute's product and sale packaging, `EditEstoque` net of the other substitutes of the
// product, Enter in `EditQtde` records it; "&Gravar" hands the list to TServicoTrocaItem::Gravar
// (a refusal or failure is shown and the rows stay for another attempt).
class TFormTrocaItem : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormTrocaItem(QWidget *parent = nullptr);
    ~TFormTrocaItem() override;

    TToolBar *ToolBar1;
    TToolButton *tbAlterar, *tbGravar, *tbBuscar, *tbSair;
    TPanel *PanelTitulo, *PanelCodigo;
    TQuery *QueryCar, *QueryItens, *QueryIPV;
    TMemTable *QueryPVISt;
    TDataSource *DsCar, *DsItens, *DsIPV, *DsPVISt;
    TDBGrid *DBGrid1, *DBGrid2, *DBGrid3;
    TEdit *EditProCod, *EditProDes, *EditSsegcod, *EditEstoque, *EditQtde;
    TSpeedButton *bbPro;

    void FormShow(QObject *sender) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbBuscarClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void EditProCodExit(QObject *sender);
    void bbProClick(QObject *sender);
    void DBGrid3DblClick(QObject *sender);
    // Enter in EditQtde: the checks, then the substitute recorded.
    bool RegistrarSubstituto();

    bool Editando() const { return editando_; }
    const QList<TSubstitutoTroca> &Substitutos() const { return substitutos_; }

private:
    void DefinirModo(bool editando);
    void AbrirCarregamento();
    void QueryItensAfterScroll(TDataSet &d);
    void QueryIPVAfterScroll(TDataSet &d);
    void MostrarSubstitutos();
    // The substitute's product and packaging chosen: the description, a repeated substitute's
    // question and the stock shown.
    void ProdutoEscolhido();
    void CalcularEstoque();
    void LimparEntrada();
    int ItemPedido() const;
    int ItemProduto() const;
    int ItemEmbalagem() const;
    int IndiceSubstituto(int produto, int embalagem) const;

    bool editando_ = false;
    QString ultimoProduto_;
    QList<TSubstitutoTroca> substitutos_;
    QList<QString> descricoes_; // of substitutos_, by index
};

extern QPointer<TFormTrocaItem> FormTrocaItem;
