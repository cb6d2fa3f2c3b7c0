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
class TMemo;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Entrada de Produção": the production of an open basket production order. The user types,
// per basket of the order, how many were produced; saving posts the stock movements (each
// basket's items leave by the planned quantity, the produced baskets enter), sets each basket's
// real cost and marks the order produced ("PD"). The same screen cancels the production entry
// of a produced order that no basket sales order names, reversing the movements and reopening
// it ("AA"). Each is one transaction under the order's row lock, then the stock locks of the
// baskets and items in product order; the reservation of the order's items is recounted there.
// Classic item "vencestaep" (form key "formcestaep"); one instance (FormCestaEP).
class TFormCestaEP : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCestaEP(QWidget *parent = nullptr);
    ~TFormCestaEP() override;

    static const QString Titulo;

    TQuery *QueryOP;
    TDataSource *DsOP;
    TQuery *QueryOPI;
    TUpdateSQL *USOPI;
    TDataSource *DsOPI;

    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbExcluir, *tbBuscar, *tbAjuda, *tbSair;
    TPanel *PanelTitulo;
    TGroupBox *GroupBoxOrdem, *GroupBoxProdutos;
    TDBEdit *DBEditCodigo, *DBEditDtLanc, *DBEditFunc;
    TEdit *EditFuncDes;
    TDBGrid *DBGridOPI;
    TMemo *MemoObs;

    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);

    // Opens the order of that code of the session's company (0: none).
    void AbrirOrdem(int codigo);
    // True while an entry is being typed.
    bool EmEntrada() const { return emEntrada_; }

    static const QString MensagemIndisponivel;

protected:
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

private:
    void DefineEstado(bool entrada);
    void QueryOPIBeforePost();
    void QueryOPICalcFields();
    // The order's baskets and their items, sorted, for the stock locks and the recount.
    std::vector<int> ProdutosOrdem(int ordem) const;
    void Movimenta(int ordem, int produto, int uvecod, const QString &uvedes, const QString &uveun,
                   const QString &natureza, double qtde, const QString &texto,
                   const QString &tipo) const;
    bool emEntrada_ = false;
    bool usaControleLote_ = false;
};

extern QPointer<TFormCestaEP> FormCestaEP;
