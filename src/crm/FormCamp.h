#pragma once

#include "salesforce/FormCategoria.h"

#include <QPointer>

// "Manutenção de Campanhas": the campaigns (camp) on the sales data module's QueryCamp, which
// stamps a new campaign with the time and the user. A campaign is never deleted here: the
// delete button stays disabled. Opened by the form key "formcamp"; one instance (FormCamp).
class TFormCamp : public TFormCategoria
{
    Q_OBJECT
public:
    explicit TFormCamp(QWidget *parent = nullptr);
    ~TFormCamp() override;

    TDBEdit *DBEditSigla;
    TDBEdit *DBEditDataInicio;
    TDBEdit *DBEditDataFim;

    void FormCreate(QObject *sender) override;
};

extern QPointer<TFormCamp> FormCamp;
