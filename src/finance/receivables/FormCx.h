#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBEdit;
class TDBCheckBox;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;

// "Manutenção de Caixas/Bancos": the cash registers and bank accounts of the companies (cx) on
// the screen's own QueryCx. A save checks the required fields, a bank account's bank data and
// the last cheque's six digits, in that order; a new register is written with its first
// closing. A register with movements is not deleted; one without is deleted with its closing
// rows. The search lists every company's registers, inactive ones in red. Opened by the form
// key "formcx"; one instance (FormCx).
class TFormCx : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormCx(QWidget *parent = nullptr);
    ~TFormCx() override;

    TQuery *QueryCx;
    TUpdateSQL *UsCx = nullptr;
    TDataSource *DsCx;

    TTabSheet *TabSheet1;
    TDBEdit *DBEditDescricao;
    TDBEdit *DBEditBanCod;
    TEdit *EditBanDes;
    TSpeedButton *bbBan;
    TDBEdit *DBEditAgencia;
    TDBEdit *DBEditDvAgencia;
    TDBEdit *DBEditConta;
    TDBEdit *DBEditDvConta;
    TDBEdit *DBEditSigla;
    TDBEdit *DBEditCheque;
    TDBRadioGroup *DBRadioGroupTipo;
    TDBRadioGroup *DBRadioGroupSituacao;
    TGroupBox *GroupBoxRetorno;
    TDBEdit *DBEditSeqRet;
    TDBEdit *DBEditSeqRetDesc;
    TDBEdit *DBEditContrato;
    TDBCheckBox *DBCheckBoxUsaSeq;
    TDBCheckBox *DBCheckBoxUsaOFX;
    TDBEdit *DBEditContaContabil;
    TDBEdit *DBEditHistContabil;

    void QueryCxNewRecord(TDataSet &dataSet);
    // The checks of a save, in order; each failure raises with its field.
    void QueryCxBeforePost(TDataSet &dataSet);
    void QueryCxAfterScroll(TDataSet &dataSet);
    void DsCxStateChange(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
};

extern QPointer<TFormCx> FormCx;
