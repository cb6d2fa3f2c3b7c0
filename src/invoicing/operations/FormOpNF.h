#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TMemo;
class TMemoCRUD;
class TPageControl;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;

// The datasets of the fiscal operations register: the operation (opnf, by code) and its row
// of the current company (eol: the layout, so the number sequence, its invoices draw from).
// Both keep their changes in cache; the screen writes them in one transaction.
class TDMOpnf : public QObject
{
    Q_OBJECT
public:
    explicit TDMOpnf(QObject *dono);

    TQuery *QOpnf;
    TUpdateSQL *UsOpnf;
    TDataSource *DsOPNF;
    TQuery *QEOL;
    TUpdateSQL *UsEOL;
    TDataSource *DsEOL;
};

// "Manutenção de Operações da Nota Fiscal" (form key "formopnf"): the fiscal operations every
// invoice names, with their CFOPs, tax groups, PIS/COFINS and IPI data, flags, and the layout
// each company prints (and numbers) their invoices with. One instance (FormOpNF).
//
// Gravar checks the row, then, in one transaction, locks the operation's row (so an invoice
// committed meanwhile is counted before status or layout may change), writes opnf, the
// company's eol row and the observation; any failure leaves all three as they were and the
// row in edit with what was typed.
class TFormOpNF : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormOpNF(QWidget *parent = nullptr);
    ~TFormOpNF() override;

    TDMOpnf *DM;

    TPageControl *PageControl1;
    TTabSheet *TabSheetCadastro;
    TTabSheet *TabSheetTributacao;
    TTabSheet *TabSheetObservacao;
    TTabSheet *TabSheetConfiguracoes;

    TDBEdit *DBEditCodigo;
    TDBEdit *DBEditDescricao;
    TDBRadioGroup *DBRadioGroupNatureza;
    TDBEdit *DBEditTOPNF;
    TSpeedButton *bbTOpNF;
    TEdit *EditTOpNFDes;
    TDBRadioGroup *DBRadioGroup2; // Rateio
    TDBRadioGroup *DBRadioGroupStatus;
    TDBRadioGroup *DBRadioGroupSituacao;
    TDBEdit *DBEditCC_Contabil;
    TDBEdit *DBEditEspecie;
    TDBEdit *DBEditConta;
    TSpeedButton *bbConta;
    TEdit *EditContaDes;
    TSpeedButton *bbNovaConta;
    TDBEdit *DBEditCC;
    TSpeedButton *bbCC;
    TEdit *Edit_Centro_Custo;
    TSpeedButton *bbNovoCC;
    TDBEdit *DBEditLayout;
    TSpeedButton *bbLay;
    TEdit *EditLayDes;
    TDBCheckBox *DBCheckBoxVendeCPF;

    TDBCheckBox *DBCheckBoxCFOP;
    TDBEdit *DBEditCfopE;
    TSpeedButton *bbCFOPEst;
    TEdit *EditCFOPEstDes;
    TDBEdit *DBEditCfopI;
    TSpeedButton *bbCFOPInter;
    TEdit *EditCFOPInterEst;
    TDBEdit *DBEditCfopINContr;
    TSpeedButton *bbCFOPInterNContr;
    TEdit *EditCFOPInterEstNcontr;
    TDBCheckBox *DBCheckBoxGT;
    TDBEdit *DBEditGtE;
    TSpeedButton *bbGTEst;
    TEdit *EditGTEstDes;
    TDBEdit *DBEditGtI;
    TSpeedButton *bbGTInter;
    TEdit *EditGTInterDes;
    TDBCheckBox *DBCheckBoxPisCofins;
    TDBEdit *DBEditPis_cst;
    TSpeedButton *bbcstpis;
    TDBEdit *DBEditCofins_cst;
    TSpeedButton *bbcstcofins;
    TDBCheckBox *DBCheckBoxIPI;
    TDBEdit *DBEditIpi_Cst;
    TSpeedButton *bbcstipi;

    TMemo *memoObs;

    // The lookup statements of every code edit (kind 1 by code, kind 2 the listing).
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);
    // "Rateio" enabled only for the types "SE", "CF" and "CT"; otherwise emptied while editing.
    void AplicaRegraRateio();
    // The descriptions, the company's eol row, the observation and the apportionment rule of
    // the operation shown.
    void CarregaRegistro();

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void TipoAlterado();
    void DBRadioGroupNaturezaClick(QObject *sender);

    void QOpnfNewRecord(TDataSet &dataSet);
    void QOpnfBeforePost(TDataSet &dataSet);
    void QOpnfAfterPost(TDataSet &dataSet);
    void QOpnfBeforeDelete(TDataSet &dataSet);
    void QOpnfAfterDelete(TDataSet &dataSet);
    void QOpnfAfterScroll(TDataSet &dataSet);
    void QOpnfAfterCancel(TDataSet &dataSet);
    void DsOPNFStateChange(QObject *sender);

private:
    void MontaTela();
    void MontaCadastro();
    void MontaTributacao();
    void MontaConfiguracoes();
    void AtualizaControles();
    bool Editando() const;
    void AbreEOL();
    void ConfirmaCaches();

    std::unique_ptr<TMemoCRUD> memo_;
    Variant codigoExcluido_;
};

extern QPointer<TFormOpNF> FormOpNF;
