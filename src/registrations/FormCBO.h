#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBEdit;
class TDMCBO;
class TLabel;

// "Manutenção de C.B.O.s - Códigos Brasileiros de Ocupações": the occupation codes that job
// functions refer to, one code at a time through its own TDMCBO. Opened by the form key
// "formcbo"; one instance (FormCBO), cleared when it goes.
class TFormCBO : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCBO(QWidget *parent = nullptr);
    ~TFormCBO() override;

    TLabel *LabelCBOCod;
    TDBEdit *DBEditCBOCod;
    TLabel *LabelCBODes;
    TDBEdit *DBEditCBODes;

    TDMCBO *DMCBO() const { return dmCBO_; }

    // Creates the screen's data module (once) and returns its DsCBO.
    TDataSource *ObtemDataSource() override;

private:
    TDMCBO *dmCBO_ = nullptr;
};

extern QPointer<TFormCBO> FormCBO;
