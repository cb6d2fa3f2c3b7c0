#pragma once

#include "products/FormPrecoItemBase.h"

// "Preficificar Item DRE [v22.12.28.01]": the item pricing dialog for imported goods. The
// purchase value and freight make the customs value; the import taxes (Siscomex, merchant
// marine levy, import duty, PIS, COFINS and ICMS) go into the purchase cost; the composition
// of the price is shown as an income statement, without ST and with IBS/CBS only when their
// boxes are checked. Same contract with the price grid as TFormPrecoItem.
class TFormPrecoItemDRE : public TFormPrecoItemBase
{
    Q_OBJECT
public:
    explicit TFormPrecoItemDRE(QWidget *parent = nullptr);

    QString VlAduaneiroAnterior;

    TEdit *EditVlAduaneiro, *EditBCIPI, *EditBCICMS, *EditAliqICMS;
    TEdit *EditPercSiscomex, *EditVlSiscomex, *EditPercMarMerc, *EditVlMarMerc;
    TEdit *EditPercII, *EditVlII, *EditPercImpPis, *EditVlImpPis;
    TEdit *EditPercImpCofins, *EditVlImpCofins, *EditPercImpICMS, *EditVlImpICMS;
    TBitBtn *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;

    void CompletaPares() override;
    void EditVlAduaneiroEnter(QObject *sender);
    void EditVlAduaneiroExit(QObject *sender);
    // ".: ORIGEM DAS DESPESAS :." and the ten expense lines of the stock row's last entry.
    void Button7Click(QObject *sender);
    // The text Button7 shows for the product and the stock row's company.
    QString OrigemDespesas() const;

protected:
    void Calcula() override;
    void PintaComparacao() override;

private:
    void MontaLayout();
};
