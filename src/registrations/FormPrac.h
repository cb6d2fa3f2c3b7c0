#pragma once

#include "registrations/FormCadastroVenda.h"

#include <QPointer>

// "Manutenção de Praças": the places (prac) on the sales data module's QueryPrac; no delete
// while a locality belongs to the place. Opened by the form key "formpraca"; one instance
// (FormPrac).
class TFormPrac : public TFormCadastroVenda
{
    Q_OBJECT
public:
    explicit TFormPrac(QWidget *parent = nullptr);
    ~TFormPrac() override;
};

extern QPointer<TFormPrac> FormPrac;
