#pragma once

#include "sales_queries/basket/FormOrdemCesta.h"

#include <QPointer>
#include <QString>

// "Alterar Item de Produção de Cesta Básica": the items of the baskets of an open production
// order that came from a proposal are exchanged, one item for one or more products of the same
// total value ("Alterar Item", TFormCestaTrocaItem, by double click on the item), or retyped in
// the item grid. The changes stay in QueryOPIMP's cache until "&Gravar", which in one
// transaction locks the order's row (still "AA"), then the stock rows of the former and the new
// items in product order, writes the items and recounts their reservation ("f_tratar_reserva"),
// so the reservation moves from the stored composition to the one on screen. "&Buscar" shows
// a produced order for viewing only.
// Classic item "venpvtrocaitem" (form key "formcestaopalt"); one instance (FormCestaTroca).
class TFormCestaTroca : public TFormOrdemCesta
{
    Q_OBJECT
public:
    explicit TFormCestaTroca(QWidget *parent = nullptr);
    ~TFormCestaTroca() override;

    static const QString Titulo;

    TQuery *QueryOPIMP;
    TUpdateSQL *USOPIMP;
    TDataSource *DsOPIMP;

    TGroupBox *GroupBoxCesta, *GroupBoxCestas, *GroupBoxItens;
    TDBEdit *DBEditCliente, *DBEditLivro, *DBEditPlano, *DBEditCobranca;
    TDBEdit *DBEditClienteDes, *DBEditLivroDes, *DBEditPlanoDes, *DBEditCobrancaDes;
    TDBGrid *DBGridOPIMP;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    // The exchange of the current item (the item grid's double click).
    void TrocaItem();

    void AbrirOrdem(int codigo) override;
    // True while an exchange is being typed.
    bool EmTroca() const { return Alterando(); }

protected:
    void DefineEstado(bool troca) override;

private:
    void FiltraItensCesta();
    void QueryOPIMPCalcFields();
    bool permiteInsercaoItem_ = false;
};

extern QPointer<TFormCestaTroca> FormCestaTroca;
