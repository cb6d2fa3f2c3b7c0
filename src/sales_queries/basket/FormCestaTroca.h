#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

#include <vector>

class TDBEdit;
class TDBGrid;
class TDataSource;
class TEdit;
class TGroupBox;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Alterar Item de Produção de Cesta Básica": the items of the baskets of an open production
// order that came from a proposal are exchanged, one item for one or more products of the same
// total value ("Alterar Item", TFormCestaTrocaItem, by double click on the item), or retyped in
// the item grid. The changes stay in QueryOPIMP's cache until "&Gravar", which in one
// transaction locks the order's row (still "AA"), then the stock rows of the former and the new
// items in product order, writes the items and recounts their reservation ("f_tratar_reserva"),
// so the reservation moves from the stored composition to the one on screen. "&Buscar" shows
// a produced order for viewing only.
// Classic item "venpvtrocaitem" (form key "formcestaopalt"); one instance (FormCestaTroca).
class TFormCestaTroca : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCestaTroca(QWidget *parent = nullptr);
    ~TFormCestaTroca() override;

    static const QString Titulo;
    static const QString MensagemIndisponivel;

    TQuery *QueryOP;
    TDataSource *DsOP;
    TQuery *QueryOPI;
    TDataSource *DsOPI;
    TQuery *QueryOPIMP;
    TUpdateSQL *USOPIMP;
    TDataSource *DsOPIMP;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBoxOrdem, *GroupBoxCesta, *GroupBoxCestas, *GroupBoxItens;
    TDBEdit *DBEditCodigo, *DBEditDtLanc, *DBEditFunc;
    TEdit *EditFuncDes;
    TDBEdit *DBEditCliente, *DBEditLivro, *DBEditPlano, *DBEditCobranca;
    TDBEdit *DBEditClienteDes, *DBEditLivroDes, *DBEditPlanoDes, *DBEditCobrancaDes;
    TDBGrid *DBGridOPI, *DBGridOPIMP;

    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    // The exchange of the current item (the item grid's double click).
    void TrocaItem();

    // Opens the order of that code of the session's company (0: none).
    void AbrirOrdem(int codigo);
    // True while an exchange is being typed.
    bool EmTroca() const { return emTroca_; }

protected:
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void DefineEstado(bool troca);
    void FiltraItensCesta();
    void QueryOPICalcFields();
    void QueryOPIMPCalcFields();
    bool emTroca_ = false;
    bool permiteInsercaoItem_ = false;
    bool usaControleLote_ = false;
};

extern QPointer<TFormCestaTroca> FormCestaTroca;
