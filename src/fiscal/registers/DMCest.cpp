/*
 * Sets up the query, the write statements and the data source for one row of cest, and hangs three
 * handlers on the query. Changes are held in the cached updates of QCest, and UsCest turns them
 * into SQL when they are applied. A delete is applied by its own handler right after it happens,
 * while a post is only checked here and its row stays in the cache until the user of the module
 * applies it.
 */
#include "fiscal/registers/DMCest.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMCest::TDMCest(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QCest = new TQuery(&dbvux(), this);
    QCest->setObjectName(QStringLiteral("QCest"));
    // The description as text of its width (a fixed-width cast would come back padded with
    // blanks, and an edit would write them back).
    QCest->SQL().Add(
        QStringLiteral("select cestnum,cestitem,cast(cestdes as varchar (254)) as cestdes"));
    QCest->SQL().Add(QStringLiteral("from cest"));
    QCest->SQL().Add(QStringLiteral("where cestnum = :0"));
    QCest->AddField(QStringLiteral("cestnum"), ftString, 15)
        .SetDisplayLabel(QStringLiteral("Número"))
        .SetRequired(true);
    QCest->AddField(QStringLiteral("cestitem"), ftString, 10)
        .SetDisplayLabel(QStringLiteral("Item"));
    QCest->AddField(QStringLiteral("cestdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QCest->SetCachedUpdates(true);

    UsCest = new TUpdateSQL(this);
    UsCest->setObjectName(QStringLiteral("UsCest"));
    // The row is found by the number it was read with, because cestnum itself can be edited:
    // changing 100 to 200 sets cestnum to 200 where it is still 100. With :cestnum in the where
    // clause such a change would match no row.
    UsCest->ModifySQL().SetText(
        QStringLiteral("update cest set cestnum = :cestnum, cestitem = :cestitem, cestdes = "
                       ":cestdes where cestnum = :OLD_cestnum"));
    UsCest->InsertSQL().SetText(QStringLiteral(
        "insert into cest (cestnum, cestitem, cestdes) values (:cestnum, :cestitem, :cestdes)"));
    UsCest->DeleteSQL().SetText(QStringLiteral("delete from cest where cestnum = :OLD_cestnum"));
    QCest->SetUpdateObject(UsCest);

    DsCest = new TDataSource(this);
    DsCest->setObjectName(QStringLiteral("DsCest"));
    DsCest->SetDataSet(QCest);

    QCest->OnNewRecord = {this, [this](TDataSet &d) { QCestNewRecord(d); }};
    QCest->BeforePost = {this, [this](TDataSet &d) { QCestBeforePost(d); }};
    QCest->AfterDelete = {this, [this](TDataSet &d) { QCestAfterDelete(d); }};
}

TDMCest::~TDMCest() = default;

void TDMCest::QCestNewRecord(TDataSet &dataSet)
{
    TField &numero = dataSet.FieldByName(QStringLiteral("cestnum"));
    numero.SetAsString(QString());
    FocaCampoCodigo(&numero);
}

void TDMCest::QCestBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*DsCest);
    const QString numero = dataSet.FieldByName(QStringLiteral("cestnum")).AsString();
    // Only an insert is looked up. In edit the row's own number is already in the table, so the
    // lookup would refuse a save that changed nothing but the description.
    if (dataSet.State() == dsInsert &&
        ExisteRegistroSQL(QStringLiteral("select cestnum from cest where cestnum = :0"), numero))
        throw Exception(QStringLiteral("O CEST número \"") + numero +
                        QStringLiteral("\" já está cadastrado."));
}

void TDMCest::QCestAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsCest);
    } catch (...) {
        // Not deleted in the database: the row comes back.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        // Rethrown so that the caller still sees the failure after the cache has been undone.
        throw;
    }
}
