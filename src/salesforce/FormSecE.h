#pragma once

#include "registrations/FormCadastroDMComp.h"

#include <QPointer>

class TBitBtn;
class TCriadorLookup;
class TDBEdit;
class TEdit;
class TLabel;

// "Manutenção de Seções de Empresas": the sections of each company department (table sece),
// edited through the section datasets of the main data module (QuerySecE, DsSecE), which number
// a new section inside its department and write it. Opened by the form key "formsece"; one
// instance (FormSecE), cleared when it goes. The department is chosen only for a new section:
// a section never moves to another department.
class TFormSecE : public TFormCadastroDMComp
{
    Q_OBJECT
public:
    explicit TFormSecE(QWidget *parent = nullptr);

    TLabel *LabelDesc;
    TDBEdit *DBEditDesc;
    TLabel *LabelDepE;
    TDBEdit *DBEditDepECod;
    TBitBtn *bbDepE;
    TEdit *EditDepEDes;

    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);
    void tbGravarClick();
    void tbExcluirClick();

protected:
    void FormCreate(QObject *sender) override;
    void FonteStateChange() override;
    void DataSetAfterScroll(TDataSet &dataSet) override;

private:
    void MontaTela();
    void MostraDescricaoDepartamento();

    TCriadorLookup *lookupDepE_ = nullptr;
};

extern QPointer<TFormSecE> FormSecE;
