#pragma once

#include "sales_queries/basket/FormOrdemCesta.h"

#include <QPointer>
#include <QString>

#include <vector>

// "Entrada de Produção": the production of an open basket production order. The user types,
// per basket of the order, how many were produced; saving posts the stock movements (each
// basket's items leave by the planned quantity, the produced baskets enter), sets each basket's
// real cost and marks the order produced ("PD"). The same screen cancels the production entry
// of a produced order that no basket sales order names, reversing the movements and reopening
// it ("AA"). Each is one transaction under the order's row lock, then the stock locks of the
// baskets and items in product order; the reservation of the order's items is recounted there.
// Classic item "vencestaep" (form key "formcestaep"); one instance (FormCestaEP).
class TFormCestaEP : public TFormOrdemCesta
{
    Q_OBJECT
public:
    explicit TFormCestaEP(QWidget *parent = nullptr);
    ~TFormCestaEP() override;

    static const QString Titulo;

    TUpdateSQL *USOPI;
    TToolButton *tbExcluir;
    TGroupBox *GroupBoxProdutos;
    TMemo *MemoObs;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);

    void AbrirOrdem(int codigo) override;
    // True while an entry is being typed.
    bool EmEntrada() const { return Alterando(); }

protected:
    void DefineEstado(bool entrada) override;
    void Desiste() override;

private:
    void QueryOPIBeforePost();
    // The order's baskets and their items, sorted, for the stock locks and the recount.
    std::vector<int> ProdutosOrdem(int ordem) const;
    void Movimenta(int ordem, int produto, int uvecod, const QString &uvedes, const QString &uveun,
                   const QString &natureza, double qtde, const QString &texto,
                   const QString &tipo) const;
};

extern QPointer<TFormCestaEP> FormCestaEP;
