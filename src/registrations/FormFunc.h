#pragma once

#include "core/forms/FormBase.h"

#include <QPointer>

class TBitBtn;
class TCriadorLookup;
class TDataSet;
class TDataSource;
class TDBEdit;
class TEdit;
class TLabel;
class TPanel;
class TQuery;
class TToolBar;
class TToolButton;
class TUpdateSQL;

// "Manutenção de Funções": the job functions given to employees (table func), one at a time:
// description, abbreviation, occupation code (cbo) and discount percentage. Codes come from
// seq_func on save; they are never typed. Opened by the form key "formfunc"; one instance
// (FormFunc), cleared when it goes.
// - A save the database refuses leaves the row in edit with what was typed (giving it up then
//   drops it); a delete the database refuses (an employee holding the function) puts the row
//   back. Either way the error goes to the application's handler.
// - Browsing a function shows the description of its occupation code beside it.
class TFormFunc : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormFunc(QWidget *parent = nullptr);
    ~TFormFunc() override;

    TQuery *QueryFunc;
    TUpdateSQL *UsFunc;
    TDataSource *DsFunc;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TLabel *LabelDesc;
    TDBEdit *DBEditDesc;
    TLabel *LabelSigla;
    TDBEdit *DBEditSigla;
    TLabel *LabelCBO;
    TDBEdit *DBEditCBOCod;
    TBitBtn *bbCBO;
    TEdit *EditCboDes;
    TLabel *LabelDesconto;
    TDBEdit *DBEditDesconto;

    // The lookup statements of the occupation code: kind 1 its description by code, kind 2
    // the listing by description.
    void MontaSQLLookup(QObject *sender, int tipo, QString &sql);

    void FormCreate(QObject *sender) override;
    void FormShow(QObject *sender) override;
    void FormClose(QObject *sender, TCloseAction &action) override;
    void FormKeyDown(QObject *sender, int &key, TShiftState shift) override;

    void tbNovoClick(QObject *sender);
    void tbAlterarClick(QObject *sender);
    void tbGravarClick(QObject *sender);
    void tbExcluirClick(QObject *sender);
    void tbBuscarClick(QObject *sender);
    void tbSairClick(QObject *sender);

    void QueryFuncNewRecord(TDataSet &dataSet);
    void QueryFuncBeforePost(TDataSet &dataSet);
    void QueryFuncAfterPost(TDataSet &dataSet);
    void QueryFuncAfterScroll(TDataSet &dataSet);
    void QueryFuncAfterDelete(TDataSet &dataSet);
    void QueryFuncAfterCancel(TDataSet &dataSet);
    void DsFuncStateChange(QObject *sender);

private:
    void MontaTela();
    void AtualizaBotoes();
    void MostraDescricaoCBO();

    bool incluir_ = false;
    bool alterar_ = false;
    bool excluir_ = false;
    // The last save reached the cache but not the database: the row went back to editing and
    // its pending change goes if the user gives up.
    bool gravacaoFalhou_ = false;
    TCriadorLookup *lookupCBO_ = nullptr;
};

extern QPointer<TFormFunc> FormFunc;
