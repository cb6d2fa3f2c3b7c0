#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TLabel;
class TUpdateSQL;

// "Tipo de Fornecedor": the supplier types (tforn) that suppliers point to, one two-character
// code typed by the user at a time, on the screen's own QueryTipoForn. Opened by the form key
// "formtipoforn"; one instance (FormTipoForn), cleared when it goes.
class TFormTipoForn : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormTipoForn(QWidget *parent = nullptr);
    ~TFormTipoForn() override;

    TQuery *QueryTipoForn;
    TUpdateSQL *UsTipoForn;
    TDataSource *DsTipoForn;
    TLabel *LabelTForCod;
    TDBEdit *DBEditTForCod;
    TLabel *LabelTForDes;
    TDBEdit *DBEditTForDes;
};

extern QPointer<TFormTipoForn> FormTipoForn;
