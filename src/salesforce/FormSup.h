#pragma once

#include "salesforce/FormPapelForcaVendas.h"

#include <QPointer>

// "Manutenção de Supervisores" (form key "formsup"; one instance, FormSup): the supervisors
// (supervisor, keyed supparcod), whom representatives, orders and invoices name. One named by a
// representative, or by an order or invoice that is not cancelled ("EX"), is not deleted. The
// listing shows the active ones, the search all.
class TFormSup : public TFormPapelForcaVendas
{
    Q_OBJECT
public:
    explicit TFormSup(QWidget *parent = nullptr);
};

extern QPointer<TFormSup> FormSup;
