#pragma once

#include "core/forms/FormBase.h"

class TBitBtn;
class TCriadorLookup;
class TEdit;
class TOrdemProducao;
class TPanel;
class TSpeedButton;

// "Incluir Matéria Prima de Reprocesso": a product with reprocessing stock added to the
// composition of the item being entered on the production order screen, with the quantity of
// it one batch takes ("Qtde Equivalente"). A raw material of the composition itself is refused.
class TFormOPIncluiMPReprocesso : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormOPIncluiMPReprocesso(TOrdemProducao *ordem, QWidget *parent = nullptr);
    ~TFormOPIncluiMPReprocesso() override;

    TPanel *PanelTitulo = nullptr;
    TEdit *EditProCod = nullptr;
    TSpeedButton *bbPro = nullptr;
    TEdit *EditProDes = nullptr;
    TEdit *EditEmb = nullptr;
    TEdit *EditEmbDes = nullptr;
    TEdit *EditUN = nullptr;
    TEdit *EditQtdeReprocesso = nullptr;
    TEdit *EditCustoCompra = nullptr;
    TEdit *EditProRef = nullptr;
    TEdit *EditQtdeEquivalente = nullptr;
    TBitBtn *bbOK = nullptr;
    TBitBtn *bbCancelar = nullptr;
    TCriadorLookup *LookupPro = nullptr;

    // The dialog for a new row (codigo 0) or for the composition's reprocessing row of that
    // raw material with its quantity; on "&OK" the row is written into the composition of the
    // order's item panel. True when confirmed.
    static bool Executa(TOrdemProducao *ordem, int codigo = 0, double qtde = 0);

    void FormShow(QObject *sender) override;
    void bbOKClick(QObject *sender);
    void bbCancelarClick(QObject *sender);
    // The checks of "&OK"; raise with their texts.
    void Valida();

private:
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    TOrdemProducao *ordem_;
};
