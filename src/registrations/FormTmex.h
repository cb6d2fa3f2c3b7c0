#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TDBRadioGroup;
class TLabel;
class TTabSheet;

// "Tipos de Motivos de Exclusão ": the reasons orders, loadings and cash movements are excluded
// for (tme), on the finance data module's QTmex: description and what the reason is used for
// (order, loading or cash movement), both required. No delete while an order, a loading or a
// cash movement gives the reason. Opened by the form key "formtmex"; one instance (FormTmex).
class TFormTmex : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormTmex(QWidget *parent = nullptr);
    ~TFormTmex() override;

    TTabSheet *TabSheet1;
    TLabel *LabelTmeDes;
    TDBEdit *DBEditTmeDes;
    TDBRadioGroup *DBRadioGroupUtilidade;
};

extern QPointer<TFormTmex> FormTmex;
