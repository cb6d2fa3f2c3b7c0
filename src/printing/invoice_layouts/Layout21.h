#pragma once

#include "printing/invoice_layouts/Layout20.h"

#include <QSet>

// Layout 21: layout 20's form with the frame's text file ("Nota.txt": no page heads, form feeds
// or print state there), the exit date and time for every operation, and the basket block before
// the other items: for each basket of the invoice one priced line (its CFOP and ICMS rate by the
// issuer's and the recipient's states) followed by its components, code and description only.
TQuadroNota QuadroLayout21();

class TLayoutNota21 : public TLayoutNota20
{
public:
    TLayoutNota21();

protected:
    void AoLerSelecao() override;
    void AoAbrirItens() override;
    // An item of an order line of one of the invoice's baskets (its component).
    bool ItemProprio() override;
    int ContaItemProprio() override { return 1; }
    // The basket lines: one per basket.
    int LinhasAdicionais() override;
    // Every basket line and component, through the fit test.
    void ImprimeListasProprias() override;
    int LinhasListasProprias() const override;
    // The current basket's line (the "cestas" row) and the current item as its component.
    void ImprimeCesta();
    void ImprimeItemCesta();

private:
    // The basket of the current item's order line (0: none).
    int Cesta();

    // The selection's baskets, one row per invoice and basket, in basket order.
    std::unique_ptr<TQuery> cestas_;
    QSet<int> cestasDaNota_;
    int componentes_ = 0;
};

// The entry of layout code 21.
void ImprimeNFLayout21(const TSQLNotasLayout &sql, const QString &motivo, const QString &destino,
                       bool avisar);
