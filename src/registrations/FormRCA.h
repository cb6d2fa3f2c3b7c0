#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QMap>
#include <QPointer>

class TDataSet;
class TDataSource;
class TDateTimePicker;
class TDBCheckBox;
class TDBEdit;
class TEdit;
class TPageControl;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;
class TFormRCARelatorios;

// "Manutenção de Vendedores / RCAs": the sales representatives, each a party (par) with its
// representative row (rca), kept by the screen's own QueryPar and QueryRCA and saved together
// in one transaction. Opened by the form key "formrca"; one instance (FormRCA), cleared when
// it goes.
// - The page "Dados Gerenciais" shows the representative's debit/credit account as the server
//   computes it (f_calc_debcred), zeros when he does not use it.
// - A representative some client has as main or alternative representative is not deleted;
//   deleting removes only the representative row.
// - Six report pages about his clients, titles, returns, exchanges, portfolio collection and
//   bonuses (TFormRCARelatorios) read the datasets of TDMRCA.
class TFormRCA : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormRCA(QWidget *parent = nullptr);
    ~TFormRCA() override;

    TPageControl *PageControl1;
    TTabSheet *TabSheetRCA;
    TTabSheet *TabSheetDadosGerenciais;

    TDBEdit *DBEditParDes;
    TDBEdit *DBEditParFan;
    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditParRG;
    TDBEdit *DBEditParMunCod;
    TSpeedButton *bbMun;
    TEdit *EditMunDes;
    TEdit *EditMunUF;
    TDBEdit *DBEditBanCod;
    TSpeedButton *bbBan;
    TEdit *EditBanDes;

    TDateTimePicker *DateTimePickerDebCred;
    TDBEdit *DBEditLimiteEspecial;
    TDBEdit *DBEditPercBonus;
    TDBCheckBox *DBCheckBoxUsaDebCred;
    TDBCheckBox *DBCheckBoxUsaBonifTroca;
    TDBEdit *DBEditSupCod;
    TSpeedButton *bbSup;
    TEdit *EditSupDes;
    TDBEdit *DBEditMargem;
    TDBEdit *DBEditCRCod;
    TSpeedButton *bbCR;
    TEdit *EditCRDes;
    TDBEdit *DBEditLPCod;
    TSpeedButton *bbLP;
    TEdit *EditLPDes;
    TDBEdit *DBEditEmpCod;
    TSpeedButton *bbEmp;
    TEdit *EditEmpDes;
    TDBCheckBox *DBCheckBoxUsaFV;
    TDBCheckBox *DBCheckBoxUsaRoterizacao;

    // The debit/credit boxes by the f_calc_debcred column they show (the summary boxes repeat
    // some columns).
    QMultiMap<QString, TEdit *> CaixasDebCred;
    TEdit *EditSaldo;

    TQuery *QueryPar;
    TUpdateSQL *USPar;
    TDataSource *DsPar;
    TQuery *QueryRCA;
    TUpdateSQL *UsRCA;
    TDataSource *DsRCA;

    TFormRCARelatorios *Relatorios = nullptr;

    // The lookups' statements: supervisor and company by this callback, the others from their
    // tables; the report pages' filter edits too.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);

    // The 24 debit/credit boxes from the server function, or zeros when the representative
    // does not use it (then the function is not called).
    void AtualizaDebitoCredito();

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbListagemClick(QObject *sender);

    void QueryParBeforePost(TDataSet &dataSet);
    void QueryParAfterScroll(TDataSet &dataSet);
    void QueryParAfterCancel(TDataSet &dataSet);
    void QueryRCANewRecord(TDataSet &dataSet);
    void QueryRCABeforePost(TDataSet &dataSet);
    void QueryRCAAfterScroll(TDataSet &dataSet);
    void QueryRCAAfterCancel(TDataSet &dataSet);

    // The representative shown (0 when none), his name and mobile number.
    int CodigoRCA() const;
    QString NomeRCA() const;
    QString FoneRCA() const;

private:
    void CriaCampos();
    void MontaTela();
    void AtualizaBotoes();
};

extern QPointer<TFormRCA> FormRCA;
