#pragma once

#include "core/forms/ControladorCadastro.h"
#include "core/forms/FormBase.h"
#include "platform/db/TDataSet.h"
#include "platform/db/TDataSource.h"
#include "platform/ui/Control.h"

#include <QPointer>

class TQuery;

// A registration screen over one of the main data module's datasets (its department and
// section datasets), which number new rows and write them. The module cannot name the screen,
// so while the screen lives it hooks itself onto the dataset's events (state change, after
// scroll, after cancel, after delete), running the module's own handlers first, and puts them
// back when it goes. A save or a delete the database refuses keeps what the user typed or the
// row in place.
class TFormCadastroDMComp : public TFormBase, public TTelaCadastro
{
    Q_OBJECT
public:
    ~TFormCadastroDMComp() override;

protected:
    explicit TFormCadastroDMComp(QWidget *parent = nullptr);

    // Made by the screen's constructor after its controller: hooks the screen onto the dataset.
    void LigaDataModule(TQuery *query, TDataSource *fonte);

    // The screen's part of the dataset's events (the toolbar follows the state by default).
    virtual void FonteStateChange();
    virtual void DataSetAfterScroll(TDataSet &dataSet);
    virtual void DataSetAfterCancel(TDataSet &dataSet);
    virtual void DataSetAfterDelete(TDataSet &dataSet);

private:
    void DesligaDataModule();

    QPointer<TQuery> query_;
    QPointer<TDataSource> fonte_;
    // The module's handlers found when the screen hooked itself on.
    TNotifyEvent stateChangeModulo_;
    TDataSetNotifyEvent afterScrollModulo_;
    TDataSetNotifyEvent afterCancelModulo_;
    TDataSetNotifyEvent afterDeleteModulo_;
};
