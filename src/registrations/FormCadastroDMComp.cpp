/*
 * Places a registration screen's reactions on top of the handlers a data module has already set on
 * its dataset. LigaDataModule saves the four handlers and installs wrappers: state change, scroll
 * and cancel call the saved handler and then a virtual method, while delete leaves that call to
 * DataSetAfterDelete, which can then catch its failure. The destructor puts the saved handlers
 * back.
 */
#include "registrations/FormCadastroDMComp.h"

#include "core/controls/UtilTela.h"
#include "platform/db/TQuery.h"

TFormCadastroDMComp::TFormCadastroDMComp(QWidget *parent) : TFormBase(parent) {}

TFormCadastroDMComp::~TFormCadastroDMComp()
{
    DesligaDataModule();
}

// Meant for one call per screen: a second one would save the screen's own wrappers as the module's
// handlers, and a wrapper would then call itself without end.
void TFormCadastroDMComp::LigaDataModule(TQuery *query, TDataSource *fonte)
{
    query_ = query;
    fonte_ = fonte;
    stateChangeModulo_ = fonte->OnStateChange;
    afterScrollModulo_ = query->AfterScroll;
    afterCancelModulo_ = query->AfterCancel;
    afterDeleteModulo_ = query->AfterDelete;

    fonte->OnStateChange = {this, [this](QObject *s) {
                                if (stateChangeModulo_)
                                    stateChangeModulo_(s);
                                FonteStateChange();
                            }};
    query->AfterScroll = {this, [this](TDataSet &d) {
                              if (afterScrollModulo_)
                                  afterScrollModulo_(d);
                              DataSetAfterScroll(d);
                          }};
    query->AfterCancel = {this, [this](TDataSet &d) {
                              if (afterCancelModulo_)
                                  afterCancelModulo_(d);
                              DataSetAfterCancel(d);
                          }};
    query->AfterDelete = {this, [this](TDataSet &d) { DataSetAfterDelete(d); }};
}

void TFormCadastroDMComp::DesligaDataModule()
{
    // The pointers are guarded, so a query or source destroyed before the screen is skipped.
    if (fonte_)
        fonte_->OnStateChange = stateChangeModulo_;
    if (query_) {
        query_->AfterScroll = afterScrollModulo_;
        query_->AfterCancel = afterCancelModulo_;
        query_->AfterDelete = afterDeleteModulo_;
    }
    query_ = nullptr;
    fonte_ = nullptr;
}

void TFormCadastroDMComp::FonteStateChange()
{
    Cadastro()->AtualizaToolbar();
}

void TFormCadastroDMComp::DataSetAfterScroll(TDataSet &dataSet)
{
    MostraCodigoPainel(this, &dataSet);
}

void TFormCadastroDMComp::DataSetAfterCancel(TDataSet &dataSet)
{
    if (Cadastro()->GravacaoFalhou()) {
        Cadastro()->AposCancelar(dataSet);
        if (!dataSet.IsEmpty())
            DataSetAfterScroll(dataSet);
    }
    Cadastro()->AtualizaToolbar();
}

void TFormCadastroDMComp::DataSetAfterDelete(TDataSet &dataSet)
{
    try {
        if (afterDeleteModulo_)
            afterDeleteModulo_(dataSet);
    } catch (...) {
        // The database kept the row: so does the screen.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        Cadastro()->AtualizaToolbar();
        throw;
    }
    Cadastro()->AtualizaToolbar();
}
