#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBEdit;
class TLabel;
class TUpdateSQL;

// "Manutenção de distribuições": the distributions (distri) that suppliers belong to, one at a
// time on the screen's own QueryDistri; codes from seq_distri. No delete while a supplier is of
// the distribution. Opened by the form key "formdistr"; one instance (FormDistr).
class TFormDistr : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormDistr(QWidget *parent = nullptr);
    ~TFormDistr() override;

    TQuery *QueryDistri;
    TUpdateSQL *UsDistri;
    TDataSource *DsDistri;
    TLabel *LabelDistriDes;
    TDBEdit *DBEditDistriDes;
};

extern QPointer<TFormDistr> FormDistr;
