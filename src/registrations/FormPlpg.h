#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBRadioGroup;
class TDMPlpg;
class TLabel;

// "Manutenção de Planos de Pagamento": the payment plans that clients and sales orders refer
// to, one plan at a time through its own TDMPlpg. The condition edit takes digits and ";" only;
// the number of instalments is shown, not typed. Opened by the form key "formpp"; one instance
// (FormPlpg), cleared when it goes.
class TFormPlpg : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormPlpg(QWidget *parent = nullptr);
    ~TFormPlpg() override;

    TDBEdit *DBEditCodigo;
    TDBEdit *DBEdit1; // description
    TDBEdit *DBEdit3; // condition
    TDBEdit *DBEdit4; // average term
    TDBEdit *DBEdit5; // financing percentage
    TDBEdit *DBEdit6; // number of instalments (read-only)
    TDBComboBox *DBComboBoxColuna;
    TDBRadioGroup *DBRadioGroupTipo;
    TDBCheckBox *DBCheckBoxDisp;
    TDBCheckBox *DBCheckBoxNegociado;
    TDBCheckBox *DBCheckBoxDispFV;
    TLabel *LabelLegendaColuna;
    TLabel *LabelLegendaTipo;

    TDMPlpg *DMPlpg() const { return dmPlpg_; }

    // Creates the screen's data module (once) and returns its DsPlpg.
    TDataSource *ObtemDataSource() override;

    void DBEdit3KeyPress(QObject *sender, QChar &key);

private:
    TDMPlpg *dmPlpg_ = nullptr;
};

extern QPointer<TFormPlpg> FormPlpg;
