#pragma once

#include "salesforce/FormPapelForcaVendas.h"

#include <QPointer>

// "Manutenção de Promotores" (form key "formprom"; one instance, FormProm): the promoters
// (prom), whom clients name (cli.clipromparcod); one used by a client is not deleted.
class TFormProm : public TFormPapelForcaVendas
{
    Q_OBJECT
public:
    explicit TFormProm(QWidget *parent = nullptr);
};

extern QPointer<TFormProm> FormProm;
