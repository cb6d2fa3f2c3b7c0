#pragma once

#include "core/forms/FormBase.h"

#include <QMap>
#include <QPair>
#include <QPointer>
#include <QSet>

class TCheckBox;
class TDataSet;
class TDataSource;
class TDBGrid;
class TDMCarregamento;
class TEdit;
class TGroupBox;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
struct TDivergencia;

// "Lançamento de Divergências - Carregamento" (form key "formdivped", and "formdivpv" for a
// company that does not separate by order): a loading in MP or MT, its products ("Produtos":
// attended and loaded totals by product and packaging) and, for the current product, the order
// lines ("Itens": "Qtde. Atend. Carregamento" typed) and the current line's lots ("Lotes").
// "Qtde. Atendida" takes a product's new loaded total, spread over its lines
// (RatearQuantidadeCarregada) while "Ratear nos Itens" is ticked; the save checks the totals and
// the lots and writes everything in one transaction (TServicoDivergencia).
class TFormDivCar : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDivCar(QWidget *parent = nullptr);
    ~TFormDivCar() override;

    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelTitulo;
    TDMCarregamento *DMCar;
    TEdit *EditData, *EditQtde, *EditValor, *EditPeso, *EditStatus, *EditEntregas, *EditVolume;
    TEdit *EditLPro;        // "Localizar Produto"
    TEdit *EditQtdeAte;     // "Qtde. Atendida"
    TCheckBox *CheckRateio; // "Ratear nos Itens"
    TQuery *QueryItens;
    TQuery *QueryIPV;
    TQuery *QueryLotes;
    TDataSource *DsItens, *DsIPV, *DsLotes;
    TDBGrid *DBGridProdutos;
    TDBGrid *DBGridItens;
    TDBGrid *DBGridLotes;
    TGroupBox *GroupLotes;

    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;
    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbSairClick(QObject *sender);
    // Enter in "Localizar Produto" and in "Qtde. Atendida".
    void EditLProEnter();
    void EditQtdeAteEnter();
    void CheckRateioClick();

    // The loading of the company with its products, lines and lots (the choice of "&Novo").
    void AbreCarregamento(int carcod);
    bool Editando() const { return editando_; }
    // The changed-products list: the new loaded total by (product, packaging).
    const QMap<QPair<int, int>, double> &ProdutosAlterados() const { return alterados_; }
    // The save after the question; true when written.
    bool Gravar();

private:
    void DefinirModo(bool editando);
    void QueryItensAfterScroll(TDataSet &d);
    void QueryIPVAfterScroll(TDataSet &d);
    void QueryIPVBeforePost(TDataSet &d);
    void FormCloseQuery(QObject *sender, bool &podeFechar);
    void MostraCabecalho();
    void Desistir();
    QPair<int, int> ProdutoAtual() const;
    TDivergencia Coleta() const;

    bool editando_ = false;
    bool forcarRateio_ = false;
    QString qtdeAoEntrar_;
    QMap<QPair<int, int>, double> alterados_;
    QSet<QPair<int, int>> itensAlterados_; // (order, line)
    QSet<QString> lotesAlterados_;
};

extern QPointer<TFormDivCar> FormDivCar;
