#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>
#include <QString>

class TDataSet;
class TDataSource;
class TDBEdit;
class TDBGrid;
class TEdit;
class TPanel;
class TQuery;
class TSpeedButton;
class TUpdateSQL;

// "Sequencia de notas fiscais" (form key "formel"): the invoice number sequences of the current
// company, one per print layout (el: the layout, chosen in a new sequence and fixed after, the
// current number and the series), and the fiscal
// operations that number from each (eol). Operations are added, changed and removed in the
// entry panel and kept in cache until Gravar, which writes the sequence row and its
// operations in one transaction. The sequence row is updated under the same row lock billing
// takes when it draws a number, so a save waits for a running billing instead of racing it.
// One instance (FormEL).
class TFormEL : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormEL(QWidget *parent = nullptr);
    ~TFormEL() override;

    TDBEdit *DBEditLayout; // ellaycod: typed only in a new sequence (part of el's key)
    TSpeedButton *bbLay;
    TEdit *EditLayDes;
    TDBEdit *DBEdit1; // elnfnum
    TDBEdit *DBEdit9; // elnfserie
    TDBGrid *DBGridCP;
    TPanel *Panel1;
    TEdit *EditCodOPNF;
    TSpeedButton *bbEOL;
    TEdit *EditEolDes;
    TEdit *EditVCPF;

    TQuery *QueryEL;
    TUpdateSQL *UsEL;
    TDataSource *DsEL;
    TQuery *QueryEOL;
    TUpdateSQL *UsEOL;
    TDataSource *DsEOL;

    // The lookup statements of the layout and of the operation code (kind 1 by code, kind 2
    // the listing).
    void RetornaSQLLookup(QObject *sender, int tipo, QString &sql);
    // An operation was chosen: when the sequence lists it already, alter, delete or cancel.
    void CopiaEOL();
    // False (after its warning) when the code or the CPF answer is missing.
    bool ValidaOperacao();
    // Adds the operation to the sequence's cached rows, or changes its CPF answer.
    void LancaOperacao();
    void ConfirmaOperacao();

    // Enter moves to the next control, except in EditVCPF, where it confirms the operation.
    void FormKeyPress(QObject *sender, QChar &key) override;

    void tbNovoClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void bbEOLClick(QObject *sender);
    void EditCodOPNFExit(QObject *sender);
    void DBGridCPDblClick(QObject *sender);

private:
    void MontaTela();
    void AtualizaControles();
    bool Editando() const;
    bool SequenciaAlterada() const;
    bool LocalizaOperacao(const QString &codigo);
    void AbreOperacoes();
    void LimpaEntrada();
};

extern QPointer<TFormEL> FormEL;
