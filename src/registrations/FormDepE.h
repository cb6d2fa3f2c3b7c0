#pragma once

#include "registrations/FormCadastroDMComp.h"

#include <QPointer>

class TDBEdit;
class TLabel;

// "Manutenção de Departamentos de Empresas": the departments of a company (table depe), one at
// a time, edited through the department datasets of the main data module (QueryDepE, DsDepE),
// which number new departments and write them. Opened by the form key "formdepe"; one instance
// (FormDepE), cleared when it goes.
class TFormDepE : public TFormCadastroDMComp
{
    Q_OBJECT
public:
    explicit TFormDepE(QWidget *parent = nullptr);

    TLabel *LabelDesc;
    TDBEdit *DBEditDesc;

private:
    void MontaTela();
};

extern QPointer<TFormDepE> FormDepE;
