/*
 * Wires a cached query, its update object and its data source together from a register's
 * configuration, and hooks the dataset events that write changes. A new row starts with a
 * provisional key, which ChaveNova replaces just before the post, while a delete is applied as
 * soon as it leaves the cache.
 */
#include "crm/DMCadastroCRM.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/MontaSQLGravacao.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

TDMCadastroCRM::TDMCadastroCRM(const TConfiguracao &configuracao, QObject *owner)
    : QObject(owner), configuracao_(configuracao)
{
    // Any number of screens may hold one.
    setObjectName(QString());
    // Refers to the member copy, not the argument, because the event handlers go on reading the
    // configuration after the constructor returns.
    const TConfiguracao &c = configuracao_;

    Query = new TQuery(&dbvux(), this);
    Query->setObjectName(c.NomeQuery);
    Query->SQL().SetText(QStringLiteral("select * from ") + c.Tabela + QStringLiteral(" where ") +
                         c.Chave + QStringLiteral(" = :0"));
    c.DeclaraCampos(*Query);
    Query->SetCachedUpdates(true);

    // The insert and update statements are built from the fields before every post.
    Update = new TUpdateSQL(this);
    Update->setObjectName(c.NomeUpdate);
    // For table cliente_grupo and key cg_codigo this gives "delete from cliente_grupo where
    // cg_codigo = :OLD_cg_codigo".
    Update->DeleteSQL().SetText(QStringLiteral("delete from ") + c.Tabela +
                                QStringLiteral(" where ") + c.Chave + QStringLiteral(" = :OLD_") +
                                c.Chave);
    Query->SetUpdateObject(Update);

    Fonte = new TDataSource(this);
    Fonte->setObjectName(c.NomeFonte);
    Fonte->SetDataSet(Query);

    Query->OnNewRecord = {this, [this](TDataSet &d) { QueryNewRecord(d); }};
    Query->BeforePost = {this, [this](TDataSet &d) { QueryBeforePost(d); }};
    if (c.AntesExcluir)
        Query->BeforeDelete = {this, c.AntesExcluir};
    Query->AfterDelete = {this, [this](TDataSet &d) { QueryAfterDelete(d); }};
}

TDMCadastroCRM::~TDMCadastroCRM() = default;

void TDMCadastroCRM::QueryNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(configuracao_.Chave).SetAsInteger(0);
    FocaCampoCodigo(dataSet.FindField(configuracao_.CampoFoco));
}

void TDMCadastroCRM::QueryBeforePost(TDataSet &dataSet)
{
    MontaComandosGravacao(Fonte, configuracao_.Tabela, Variant(configuracao_.Chave));
    // An edited row keeps its key; an exception from ChaveNova leaves this handler and stops the
    // post.
    if (dataSet.State() == dsInsert)
        configuracao_.ChaveNova(dataSet);
}

void TDMCadastroCRM::QueryAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*Fonte);
    } catch (...) {
        // Drops the pending delete so the row does not stay removed on screen while it still
        // exists in the table.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
