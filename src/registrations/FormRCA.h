#pragma once

#include "registrations/FormPapelParceiro.h"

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
class TToolButton;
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
// The party beside it, the toolbar and the shared events stand on TFormPapelParceiro.
class TFormRCA : public TFormPapelParceiro
{
    Q_OBJECT
public:
    explicit TFormRCA(QWidget *parent = nullptr);
    ~TFormRCA() override;

    TTabSheet *TabSheetRCA;
    TTabSheet *TabSheetDadosGerenciais;

    TDBEdit *DBEditParRG;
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

    TQuery *QueryRCA;
    TUpdateSQL *UsRCA;
    TDataSource *DsRCA;

    TFormRCARelatorios *Relatorios = nullptr;
    // Exports the listing of every representative.
    TToolButton *tbExportar = nullptr;

    // The lookups' statements: supervisor and company by this callback, the others from their
    // tables; the report pages' filter edits too.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql) override;

    // The 24 debit/credit boxes from the server function, or zeros when the representative
    // does not use it (then the function is not called).
    void AtualizaDebitoCredito();

    // A representative some client has (as main or alternative) is not deleted: each link
    // found is told.
    void tbExcluirClick(QObject *sender) override;
    void tbBuscarClick(QObject *sender);
    void tbListagemClick(QObject *sender);

    // The representative shown (0 when none), his name and mobile number.
    int CodigoRCA() const;
    QString NomeRCA() const;
    QString FoneRCA() const;

protected:
    void PapelNovoRegistro(TDataSet &dataSet) override;
    void PapelAntesDePostar(TDataSet &dataSet) override;
    void PapelAposRolar(TDataSet &dataSet) override;
    // The row shown again after a cancel.
    void PapelCancelado(TDataSet &dataSet) override;
    // The date of the debit/credit definition is the picker's.
    void CompletaGravacao(TGravacaoParceiro &g) override;

private:
    void CriaCampos();
    void MontaTela();
};

extern QPointer<TFormRCA> FormRCA;
