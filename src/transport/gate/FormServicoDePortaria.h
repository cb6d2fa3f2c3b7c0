#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TTabSheet;

// "Serviço de Portaria" (key "formservicodeportaria"): the priced gate services
// (servicoportaria) a gate occurrence names, one at a time; codes from
// "servicoportaria_servportcod_seq". Deleting a service leaves the occurrences that named it
// with their own copy of its value. One instance.
class TFormServicoDePortaria : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormServicoDePortaria(QWidget *parent = nullptr);
    ~TFormServicoDePortaria() override;

    TQuery *QServicoPortaria;
    TDataSource *DsServicoPortaria;
    TTabSheet *TabSheet1;
    TDBEdit *DBEditDescricao; // servportdes
    TDBEdit *DBEditValor;     // servportvl
};

extern QPointer<TFormServicoDePortaria> FormServicoDePortaria;
