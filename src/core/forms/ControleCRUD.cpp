#include "core/forms/ControleCRUD.h"

#include "core/data/ControleTransacao.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

TControleCRUD::TControleCRUD(TDataSource *dataSource) : dataSource_(dataSource) {}

TControleCRUD::~TControleCRUD() = default;

TDataSource *TControleCRUD::DataSource() const
{
    return static_cast<TDataSource *>(dataSource_.data());
}

TDataSet *TControleCRUD::DataSet() const
{
    TDataSource *dataSource = DataSource();
    return dataSource ? dataSource->DataSet() : nullptr;
}

void TControleCRUD::Incluir()
{
    if (TDataSet *dataSet = DataSet())
        dataSet->Insert();
}

void TControleCRUD::Alterar()
{
    if (TDataSet *dataSet = DataSet())
        dataSet->Edit();
}

namespace {

// The cache is cleared once the rows are durable: at once, or when the caller's transaction
// on the shared connection commits (a rollback keeps them pending).
void MarcaGravado(TDataSet &dataSet)
{
    auto *query = dynamic_cast<TQuery *>(&dataSet);
    TDatabase *banco = query ? query->Database() : nullptr;
    if (banco && banco->InTransaction() && banco == TControleTransacao::Banco()) {
        QPointer<TDataSet> alvo(&dataSet);
        TControleTransacao::AposConfirmar([alvo] {
            if (alvo)
                alvo->CommitUpdates();
        });
        return;
    }
    dataSet.CommitUpdates();
}

} // namespace

void TControleCRUD::Gravar()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    dataSet->Post();
    if (dataSet->CachedUpdates() && dataSet->UpdatesPending()) {
        try {
            dataSet->ApplyUpdates();
        } catch (...) {
            // Nothing reached the database: keep the row in edit so the user can correct it
            // and save again, or give up.
            aplicacaoFalhou_ = true;
            dataSet->Edit();
            throw;
        }
        MarcaGravado(*dataSet);
    }
    aplicacaoFalhou_ = false;
    if (dataSet->AfterScroll)
        dataSet->AfterScroll(*dataSet);
}

TDataSet *TControleCRUD::CancelaDescartando()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return nullptr;
    dataSet->Cancel();
    if (aplicacaoFalhou_) {
        aplicacaoFalhou_ = false;
        if (dataSet->CachedUpdates() && dataSet->UpdatesPending())
            dataSet->CancelUpdates();
    }
    return dataSet;
}

void TControleCRUD::Cancelar()
{
    TDataSet *dataSet = CancelaDescartando();
    if (!dataSet)
        return;
    // What the screen shows beside the fields (descriptions, memos, the code) follows the row
    // the cancel left, also when it left none (a new row given up on an empty dataset).
    if (dataSet->AfterScroll)
        dataSet->AfterScroll(*dataSet);
}

void TControleCRUD::CancelarEFechar()
{
    if (TDataSet *dataSet = CancelaDescartando())
        dataSet->Close();
}

void TControleCRUD::Reabrir()
{
    TDataSet *dataSet = DataSet();
    if (!dataSet)
        return;
    if (dataSet->Active())
        dataSet->Close();
    if (auto *query = dynamic_cast<TQuery *>(dataSet)) {
        TParams &params = query->Params();
        for (int i = 0; i < params.Count(); ++i)
            params[i].SetValue(Variant(0));
    }
    dataSet->Open();
}

bool TControleCRUD::PossuiRegistro() const
{
    TDataSet *dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || dataSet->FieldCount() == 0)
        return false;
    const TField &campo = dataSet->Fields(0);
    return !campo.IsNull() && !campo.AsString().isEmpty();
}
