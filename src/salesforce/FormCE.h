#pragma once

#include "salesforce/FormCategoria.h"

#include <QPointer>

// "Manutenção de Categorias de Comissões dos Produtos": the product commission categories (ce)
// on the sales data module's QueryCE: description and sigla, both upper case. The guards look at
// the current company's products and commission rows (crce); another company's are refused by
// the keys. Rules (comissao) go with the category. Opened by the form key "formce"; one instance
// (FormCE).
class TFormCE : public TFormCategoria
{
    Q_OBJECT
public:
    explicit TFormCE(QWidget *parent = nullptr);
    ~TFormCE() override;

    TDBEdit *DBEdit2; // cesigla
};

extern QPointer<TFormCE> FormCE;
