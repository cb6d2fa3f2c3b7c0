#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormCRUDDataSet.h"

#include <QPointer>

class TDateTimePicker;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TDMRCAMv;
class TEdit;
class TMemo;
class TSpeedButton;

// "Manutenção de Movimentações de RCA" (form key "formrcamv"; one instance, FormRCAMv): the
// manual movements of a representative's debit/credit account, one at a time through its own
// TDMRCAMv. A movement is its row and nothing else (no cash, title or document). Saving takes
// the date from the picker and the history from the memo into the row and writes them in one
// statement of one transaction; a refusal is shown and the row stays in edit as typed.
class TFormRCAMv : public TFormCRUDDataSet, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormRCAMv(QWidget *parent = nullptr);
    ~TFormRCAMv() override;

    TDBEdit *DBEdit3; // value
    TDBEdit *DBEditRcaCod;
    TSpeedButton *bbRca;
    TEdit *EditRcaDes;
    TDBEdit *DBEditEmpCod;
    TSpeedButton *bbEmp;
    TEdit *EditEmpDes;
    TDateTimePicker *Dtconc;
    TDBCheckBox *DBCheckBoxAtiva;
    TDBRadioGroup *DBRadioGroupNatureza;
    TMemo *MemoHistorico;

    TDMRCAMv *DMRCAMv() const { return dm_; }
    TDataSource *ObtemDataSource() override;

    // The statements of the representative's and the company's lookups.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) const;
    void tbGravarClick(QObject *sender);

private:
    void MudouEstado(TEstadoTela estado);
    void MudouRegistro(TDataSet &dataSet);

    TDMRCAMv *dm_ = nullptr;
};

extern QPointer<TFormRCAMv> FormRCAMv;
