#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBCheckBox;
class TDBEdit;
class TLabel;
class TTabSheet;

// "Motivos de Devolução de Nota Fiscal": the reasons an invoice comes back (tdvnf), on the
// finance data module's QueryTDVNF: description, penalty percentage and whether damages are
// handled. No delete while an invoice gives the reason. Its help button does nothing; F1
// helps. Opened by the form key "formtdvnf"; one instance (FormTDVNF).
class TFormTDVNF : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormTDVNF(QWidget *parent = nullptr);
    ~TFormTDVNF() override;

    TTabSheet *TabSheet1;
    TLabel *LabelDescricao;
    TDBEdit *DBEditDescricao;
    TLabel *LabelPenalidade;
    TDBEdit *DBEditPenalidade;
    TDBCheckBox *DBCheckBoxTrataAvaria;
};

extern QPointer<TFormTDVNF> FormTDVNF;
