#pragma once

#include "salesforce/FormCategoria.h"

#include <QPointer>

class TDBCheckBox;

// "Manutenção de Canais de Atendimento": the service channels (canal_atendimento) on the sales
// data module's QCanal_Atendimento: the description, the dates of the bond and "Ativo", stored
// as "S" or "N". Opened by the form key "formcanal_atendimento"; one instance
// (FormCanal_Atendimento).
class TFormCanal_Atendimento : public TFormCategoria
{
    Q_OBJECT
public:
    explicit TFormCanal_Atendimento(QWidget *parent = nullptr);
    ~TFormCanal_Atendimento() override;

    TDBEdit *DBEditInicio;
    TDBEdit *DBEditFim;
    TDBCheckBox *DBCheckBoxAtivo;
};

extern QPointer<TFormCanal_Atendimento> FormCanal_Atendimento;
