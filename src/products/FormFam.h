#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TLabel;
class TUpdateSQL;

// "Família de Aplicações de Produtos": the product families (fam), a description each (may be
// empty), codes from "seq_Fam"; no delete while a product of any company is of the family.
// Opened by the menu item "ComProFam" (form key "formfam"); one instance (FormFam).
class TFormFam : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormFam(QWidget *parent = nullptr);
    ~TFormFam() override;

    TQuery *QueryFam;
    TUpdateSQL *UsFam;
    TDataSource *DsFam;
    TLabel *LabelDescricao;
    TDBEdit *DBEdit1; // famdes
};

extern QPointer<TFormFam> FormFam;
