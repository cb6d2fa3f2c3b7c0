#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TDMDescPV;
class TEdit;
class TLabel;
class TSpeedButton;

// "Desconto de Pedido de Venda": the pre-authorised discounts of TDMDescPV (DsDescPV) for an
// active representative and client and a negotiated plan. The lists of the three codes are
// enabled only while inserting or altering; the descriptions follow the row. The search shows
// "Disponível" or "Utilizado". Opened by the form key "formdescpv"; one instance (FormDescPV).
class TFormDescPV : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormDescPV(QWidget *parent = nullptr);
    ~TFormDescPV() override;

    TDMDescPV *DMDescPV;
    TLabel *LabelRCA, *LabelCliente, *LabelPlano, *LabelPerc;
    TDBEdit *DBEditRCA, *DBEditCliente, *DBEditPlano, *DBEditPerc;
    TEdit *EditRCADes, *EditClienteDes, *EditPlanoDes;
    TSpeedButton *bbRCA, *bbCliente, *bbPlano;

private:
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    void AtualizaDescricoes();
    void AtualizaBotoes();
};

extern QPointer<TFormDescPV> FormDescPV;
