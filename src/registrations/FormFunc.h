#pragma once

#include "core/forms/ControladorCadastro.h"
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
class TFormFunc : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormFunc(QWidget *parent = nullptr);
    ~TFormFunc() override;

    TQuery *QueryFunc;
    TUpdateSQL *UsFunc;
    TDataSource *DsFunc;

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

    void QueryFuncNewRecord(TDataSet &dataSet);
    void QueryFuncBeforePost(TDataSet &dataSet);
    void QueryFuncAfterPost(TDataSet &dataSet);
    void QueryFuncAfterScroll(TDataSet &dataSet);
    void QueryFuncAfterDelete(TDataSet &dataSet);
    void QueryFuncAfterCancel(TDataSet &dataSet);

private:
    void MontaTela();
    void MostraDescricaoCBO();

    TCriadorLookup *lookupCBO_ = nullptr;
};

extern QPointer<TFormFunc> FormFunc;
