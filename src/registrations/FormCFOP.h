#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/rtl/Variant.h"

#include <QPointer>
#include <QString>

class TDataSet;
class TDataSource;
class TDBEdit;
class TDBRadioGroup;
class TEdit;
class TGroupBox;
class TMemo;
class TPanel;
class TQuery;
class TSpeedButton;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Manutenção de C.F.O.P.s - Códigos Fiscais de Operações" (form key "formcfop"): the fiscal
// operation codes (cfop) that tax groups, fiscal operations and invoices refer to, one code at
// a time. The code is typed by the user and unique; nature and origin are chosen in two radio
// groups; the description lives in a memo of its own, written by its own statement in the
// transaction that saves the row; the return CFOP is any other code, looked up by code or
// listed. A code used by a tax group is never deleted. One instance (FormCFOP), cleared when
// it goes.
//
// A save that fails leaves nothing in the database (the row's statement and the description's
// are rolled back together) and puts the row back in edit with what was typed; giving it up
// then drops the change.
class TFormCFOP : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormCFOP(QWidget *parent = nullptr);
    ~TFormCFOP() override;

    TGroupBox *GroupBoxCodigo;
    TDBEdit *DBEdit2; // cfopcod
    TDBRadioGroup *DBRadioGroupNatureza;
    TDBRadioGroup *DBRadioGroupOrigem;
    TGroupBox *GroupBoxDescricao;
    TMemo *MemoDes; // cfopdes, not bound to the field
    TGroupBox *GroupBoxCFOPDev;
    TDBEdit *DBEdit7; // cfop_devolucao
    TSpeedButton *bbCFOPDev;
    TEdit *EditCFOPDevDes;

    TQuery *QueryCFOP;
    TUpdateSQL *UsCFOP;
    TDataSource *DsCFOP;

    // The return-CFOP statements (kind 1: description by code; kind 2: the listing), both
    // leaving out the code being edited.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);
    // The memo shows the saved description of the current code (emptied when there is none);
    // the return CFOP's description is shown beside its code. The memo's text is remembered.
    void CarregaDescricao();
    // Writes the memo's text into the current code's row when it differs from the text last
    // loaded or saved. Runs inside the save's transaction; true when it wrote.
    bool GravaDescricao();
    // The description last loaded or saved.
    QString DescricaoMemorizada() const { return descricaoMemorizada_; }

    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void bbCFOPDevClick(QObject *sender);

    void DBEdit7Change(QObject *sender);
    void DBEdit7Enter(QObject *sender);
    void DBEdit7Exit(QObject *sender);
    void DBEdit7KeyPress(QObject *sender, QChar &key);

    void DsCFOPStateChange(QObject *sender);
    void QueryCFOPAfterScroll(TDataSet &dataSet);
    void QueryCFOPAfterCancel(TDataSet &dataSet);
    void QueryCFOPNewRecord(TDataSet &dataSet);
    void QueryCFOPAfterEdit(TDataSet &dataSet);
    void QueryCFOPBeforePost(TDataSet &dataSet);
    void QueryCFOPAfterPost(TDataSet &dataSet);
    void QueryCFOPAfterDelete(TDataSet &dataSet);

private:
    void MontaTela();
    void AtualizaControles();
    bool Editando() const;
    QString CodigoEditado() const;

    QString descricaoMemorizada_;
    Variant codigoInicioEdicao_;
};

extern QPointer<TFormCFOP> FormCFOP;
