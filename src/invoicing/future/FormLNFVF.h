#pragma once

#include "invoicing/returns/FormLNF.h"

// "Lançamento de Venda Futura" (TFormLNFVF): the return launch dialog listing future sales
// instead: mode "N" the company's own future sales (an operation flagged for future delivery,
// types "VE", "VV", "VI") a delivery may start from, mode "L" their stored deliveries (type
// "SR"), newest first. The rest (loading filter, Total/Parcial, keys, the search by column) is
// the launch dialog's.
class TFormLNFVF : public TFormLNF
{
    Q_OBJECT
public:
    explicit TFormLNFVF(QWidget *parent = nullptr);

    bool SoEmissaoPropria = true;

protected:
    void AjustaModo() override;
    QStringList CondicoesModo() const override;
    QString OrdemNotas() const override;
    bool NotaEscolhivel() override { return true; }
};
