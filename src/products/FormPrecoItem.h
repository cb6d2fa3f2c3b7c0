#pragma once

#include "products/FormPrecoItemBase.h"

// "Preficificar Item [v25.08.20.01]": the price of one product in one price book worked out
// from its last entry (costs and credits), its sale expenses, taxes (IBS/CBS among them),
// provisions and margin, with the ideal and current prices side by side, their ST from
// "f_retornar_st" and the IRPJ/CSLL by the company's tax regime. Writes nothing to the
// database; the price grid fills it from its row and takes the values back when confirmed.
class TFormPrecoItem : public TFormPrecoItemBase
{
    Q_OBJECT
public:
    explicit TFormPrecoItem(QWidget *parent = nullptr);

protected:
    void Calcula() override;
    void PintaComparacao() override;

private:
    void MontaLayout();
};
