#pragma once

#include "registrations/FormCadastroVenda.h"

#include <QPointer>

// "Manutenção de Rotas": the delivery routes (rota) on the sales data module's QueryRota; no
// delete while a locality lies on the route; after a save the data source's automatic edit is
// off. Opened by the form key "formrota"; one instance (FormRota).
class TFormRota : public TFormCadastroVenda
{
    Q_OBJECT
public:
    explicit TFormRota(QWidget *parent = nullptr);
    ~TFormRota() override;
};

extern QPointer<TFormRota> FormRota;
