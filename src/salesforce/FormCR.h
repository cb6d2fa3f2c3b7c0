#pragma once

#include "salesforce/FormCategoria.h"

#include <QPointer>

// "Manutenção de Categorias de R.C.A": the representative categories (cr) on the sales data
// module's QueryCR: description (upper case), sigla and the discount its representatives may
// grant. No delete while a representative or a commission row (crce) uses the category; rules
// (comissao) go with it. Opened by the form key "formcr"; one instance (FormCR).
class TFormCR : public TFormCategoria
{
    Q_OBJECT
public:
    explicit TFormCR(QWidget *parent = nullptr);
    ~TFormCR() override;

    TDBEdit *DBEdit2; // crsigla
    TDBEdit *DBEdit3; // crdesc
};

extern QPointer<TFormCR> FormCR;
