#pragma once

#include "registrations/FormPapelParceiro.h"

#include <QPointer>

class TDataSet;
class TDataSource;
class TDBCheckBox;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TPageControl;
class TQuery;
class TSpeedButton;
class TTabSheet;
class TUpdateSQL;

// "Manutenção de Empresas": the companies (branches) of the group, each a party (par) with its
// company row (emp), kept together by the screen's own QueryPar and QueryEmp. Opened by the form
// key "formemp"; one instance (FormEmp), cleared when it goes.
// - A new company gets its order, purchase and payable series (CriaSeriesEmpresa) in the
//   transaction that writes its party and company rows.
// - A head office keeps no head office of its own; a company is never its own head office.
// - A company in use (employees, supplier categories and suppliers, orders, invoices, titles,
//   stock, configuration) is not deleted; deleting removes only the company row.
// The party beside it, the toolbar and the shared events stand on TFormPapelParceiro.
class TFormEmp : public TFormPapelParceiro
{
    Q_OBJECT
public:
    explicit TFormEmp(QWidget *parent = nullptr);
    ~TFormEmp() override;

    TTabSheet *TabSheetEmpresa;
    TTabSheet *TabSheetContador;
    TTabSheet *TabSheetDadosFiscais;
    TTabSheet *TabSheetPrecificacao;
    TPageControl *PageControlFiscal;
    TTabSheet *TabSheetSPEDFiscal;
    TTabSheet *TabSheetSPEDPisCofins;

    TDBEdit *DBEditParIERG;
    TDBEdit *DBEditParIEST;
    TDBEdit *DBEditParIM;
    TDBEdit *DBEditParRua;
    TDBEdit *DBEditParBai;
    TDBEdit *DBEditParCEP;
    TDBEdit *DBEditParPaisCod;
    TSpeedButton *bbPais;
    TEdit *EditPaisDes;
    TDBEdit *DBEditParFone;
    TDBEdit *DBEditParFax;
    TDBEdit *DBEditParEmail;
    TDBEdit *DBEditParWWW;
    TDBRadioGroup *DBRadioGroupStatus;
    TGroupBox *GroupBoxMatriz;
    TDBEdit *DBEditEmpMatriz;
    TSpeedButton *bbMatriz;
    TEdit *EditMatrizDes;
    TDBEdit *DBEditEmpContDes;
    TDBEdit *DBEditEmpContCRC;
    TDBEdit *DBEditEmpContTel;
    TDBEdit *DBEditRegTribCod;
    TSpeedButton *bbRegTrib;
    TEdit *EditRegTribDes;
    TDBCheckBox *DBCheckBoxDestacaIPIST;

    TDBEdit *DBEditContMunCod;
    TSpeedButton *bbContMun;
    TEdit *EditContMunDes;
    TEdit *EditContMunUF;

    TDBEdit *DBEditBenefCod;
    TSpeedButton *bbBenef;
    TEdit *EditBenefDes;

    TDBEdit *DBEditPercDespFixa;
    TDBEdit *DBEditPercIRPJ;
    TDBEdit *DBEditPercCSLL;

    TQuery *QueryEmp;
    TUpdateSQL *UsEmp;
    TDataSource *DsEmp;

    // The head-office lookup's statements: kind 1 the name of a company by code, kind 2 the
    // listing; both leave out the company being edited. Any other control: no statement.
    void SQLMatriz(QObject *sender, int tipo, QString &sql);
    // The statements of every lookup of the screen (SQLMatriz for the head office).
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) override;

    void DBRadioGroupStatusClick(QObject *sender);

protected:
    void PapelNovoRegistro(TDataSet &dataSet) override;
    void PapelAntesDePostar(TDataSet &dataSet) override;
    void PapelAposRolar(TDataSet &dataSet) override;
    // The buttons follow; while the company is edited, its head office as its status says.
    void PapelMudouEstado() override;
    // A new company gets its series in the transaction that writes it.
    void CompletaGravacao(TGravacaoParceiro &g) override;

private:
    void MontaTela();
    void CriaCampos();
};

extern QPointer<TFormEmp> FormEmp;
