#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"

#include <QPointer>

#include <functional>

class TDataSet;
class TDBEdit;
class TLabel;
class TPanel;
class TToolBar;
class TToolButton;

// "Manutenção de Departamentos de Empresas": the departments of a company (table depe), one at
// a time, edited through the department datasets of the main data module (QueryDepE, DsDepE),
// which number new departments and write them. Opened by the form key "formdepe"; one instance
// (FormDepE), cleared when it goes.
//
// The main data module cannot name this screen, so while the screen lives it hooks itself
// onto that module's department dataset (state change, after scroll, after cancel, after
// delete), running the module's own handlers first, and puts them back when it goes.
// A save or a delete the database refuses keeps what the user typed or the row in place.
class TFormDepE : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    explicit TFormDepE(QWidget *parent = nullptr);
    ~TFormDepE() override;

    TLabel *LabelDesc;
    TDBEdit *DBEditDesc;

    // The screen's part of the department dataset's events.
    void QueryDepEAfterScroll(TDataSet &dataSet);
    void QueryDepEAfterCancel(TDataSet &dataSet);
    void QueryDepEAfterDelete(TDataSet &dataSet);

private:
    void MontaTela();
    void LigaDataModule();
    void DesligaDataModule();

    // The module's handlers found when the screen hooked itself on.
    TNotifyEvent stateChangeModulo_;
    TDataSetNotifyEvent afterScrollModulo_;
    TDataSetNotifyEvent afterCancelModulo_;
    TDataSetNotifyEvent afterDeleteModulo_;
    bool ligado_ = false;
};

extern QPointer<TFormDepE> FormDepE;
