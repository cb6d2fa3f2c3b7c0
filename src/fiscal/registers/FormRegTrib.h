#pragma once

#include "registrations/FormTabelaSimples.h"

#include <QPointer>

class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TLabel;
class TSpeedButton;
class TUpdateSQL;

// "Regime de Tributação" (classic item "caregtrib", form key "formregtrib"): the tax regimes
// (regtrib) companies and tax rules are keyed by, one at a time: description, kind ("Simples
// Nacional" SN, "Lucro Presumido" LP, "Lucro Real" LR), the CCSA code of the SPED files (a
// lookup on ccsa) and whether the ICMS credit is taken. Codes from regtrib_regtribcod_seq on
// save. A regime a company has is never deleted ("Não é possivel excluir …"); one a rule or a
// PIS/COFINS code names is refused by the database's keys. One instance (FormRegTrib).
class TFormRegTrib : public TFormTabelaSimples
{
    Q_OBJECT
public:
    explicit TFormRegTrib(QWidget *parent = nullptr);
    ~TFormRegTrib() override;

    TQuery *QueryRegTrib;
    TUpdateSQL *UsRegTrib;
    TDataSource *DsRegTrib;

    TLabel *LabelDescricao;
    TDBEdit *DBEditDescricao;
    TDBRadioGroup *DBRadioGroupTipo;
    TGroupBox *GroupBoxSPED;
    TLabel *LabelCCSA;
    TDBEdit *DBEditCCSACod;
    TSpeedButton *bbCCSA;
    TEdit *EditCCSADes;
    TGroupBox *GroupBoxCredito;
    TDBCheckBox *DBCheckBoxCredito;

    // The CCSA input's statements: kind 1 by code (its description), kind 2 the listing by code
    // ordered by description; empty for any other control.
    void RetornaSQLLookup(QObject *controle, int tipo, QString &sql);

    void FormCreate(QObject *sender) override;
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void QueryRegTribAfterScroll(TDataSet &dataSet);
    void DsRegTribStateChange(QObject *sender);

private:
    void MontaTela();
};

extern QPointer<TFormRegTrib> FormRegTrib;
