#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TPageControl;
class TQuery;
class TRelacaoPessoalFrota;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;

// "Manutenção de Motoristas": a driver is a party (QueryPar) with its mot row (QueryMot), edited
// together and saved in one transaction with the party-role helpers. The page "Relação" lists
// drivers by category and situation, exports and prints them. Opened by the form key "formmot"
// (classic item "venmot"); one instance (FormMot). It is the party save's role screen
// "FormMot".
// - The trade name is the name; a new party's document is reduced to letters and digits ("*"
//   kept); a stored valid CPF or CNPJ cannot be changed.
// - "Bloqueio Automático" is editable only with the right to release drivers with pending
//   settlements.
// - A driver named on an invoice is not deleted; deleting removes only the mot row, and the
//   database refuses it while a loading names the driver.
class TFormMot : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormMot(QWidget *parent = nullptr);
    ~TFormMot() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheetMotoristas;
    TTabSheet *TabSheetRelacao;

    TDBEdit *DBEditParDes;
    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditParRua;
    TDBEdit *DBEditParBai;
    TDBEdit *DBEditParMunCod;
    TSpeedButton *bbCidade;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TDBEdit *DBEditParCEP;
    TDBEdit *DBEditParEmail;
    TDBEdit *DBEditParWWW;
    TDBRadioGroup *DBRadioGroupSituacao;
    TDBEdit *DBEditMotCrCod;
    TSpeedButton *bbCategoria;
    TEdit *EditCrDes;
    TDBEdit *DBEditMotCNHCat;
    TDBEdit *DBEditMotCNHReg;
    TDBEdit *DBEditMotCNHEmissao;
    TDBEdit *DBEditMotCNHValidade;
    TDBCheckBox *DBCheckBoxBloqueio;
    TRelacaoPessoalFrota *Relacao;

    TQuery *QueryPar;
    TUpdateSQL *USPar;
    TDataSource *DsPar;
    TQuery *QueryMot;
    TUpdateSQL *USMot;
    TDataSource *DsMot;

    // The lookups' statements: the category (motcrcod) and the municipality (parmuncod).
    void RetornaSQL(QObject *sender, int tipo, QString &sql);

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void QueryParBeforePost(TDataSet &dataSet);
    void QueryMotNewRecord(TDataSet &dataSet);
    void QueryMotAfterScroll(TDataSet &dataSet);
    void QueryMotAfterDelete(TDataSet &dataSet);
    void DsMotStateChange(QObject *sender);

private:
    void CriaCampos();
    void MontaTela();

    bool podeDesbloquear_ = false; // read at creation
};

extern QPointer<TFormMot> FormMot;
