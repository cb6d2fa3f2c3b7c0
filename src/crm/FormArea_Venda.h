#pragma once

#include "salesforce/FormCategoria.h"

#include <QPointer>

// "Manutenção de Área de Venda": the sales areas (area_venda) on the sales data module's
// QueryArea_Venda; no delete while a client belongs to the area. Opened by the form key
// "formarea_venda"; one instance (FormArea_Venda).
class TFormArea_Venda : public TFormCategoria
{
    Q_OBJECT
public:
    explicit TFormArea_Venda(QWidget *parent = nullptr);
    ~TFormArea_Venda() override;
};

extern QPointer<TFormArea_Venda> FormArea_Venda;
