/*
 * Builds the query, update statements and data source for editing one row of cbo, chosen by its
 * code, and guards them with dataset events. Posting keeps a change in the update cache, and no
 * handler here sends it to the database; a deletion is different, as QCBOAfterDelete applies it at
 * once. The Before handlers refuse an operation by throwing, which stops it before the row is
 * touched. The components are children of this object and are freed with it.
 */
#include "registrations/DMCBO.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMCBO::TDMCBO(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QCBO = new TQuery(&dbvux(), this);
    QCBO->setObjectName(QStringLiteral("QCBO"));
    QCBO->SQL().SetText(QStringLiteral("select * from cbo where cbocod = :0"));
    QCBO->AddField(QStringLiteral("cbocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Codigo"))
        .SetRequired(true);
    QCBO->AddField(QStringLiteral("cbodes"), ftString, 200)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    // With cached updates a post changes only the local cache, and the three statements below run
    // when the updates are applied.
    QCBO->SetCachedUpdates(true);

    UsCBO = new TUpdateSQL(this);
    UsCBO->setObjectName(QStringLiteral("UsCBO"));
    UsCBO->InsertSQL().SetText(
        QStringLiteral("insert into cbo (cbocod, cbodes) values (:cbocod, :cbodes)"));
    // The key itself can be edited, so the row is found by its old value: changing code 10 to 20
    // updates the row where cbocod is 10.
    UsCBO->ModifySQL().SetText(QStringLiteral(
        "update cbo set cbocod = :cbocod, cbodes = :cbodes where cbocod = :OLD_cbocod"));
    UsCBO->DeleteSQL().SetText(QStringLiteral("delete from cbo where cbocod = :OLD_cbocod"));
    QCBO->SetUpdateObject(UsCBO);

    DsCBO = new TDataSource(this);
    DsCBO->setObjectName(QStringLiteral("DsCBO"));
    DsCBO->SetDataSet(QCBO);

    QCBO->OnNewRecord = {this, [this](TDataSet &d) { QCBONewRecord(d); }};
    QCBO->BeforePost = {this, [this](TDataSet &d) { QCBOBeforePost(d); }};
    QCBO->BeforeDelete = {this, [this](TDataSet &d) { QCBOBeforeDelete(d); }};
    QCBO->AfterDelete = {this, [this](TDataSet &d) { QCBOAfterDelete(d); }};
}

TDMCBO::~TDMCBO() = default;

void TDMCBO::QCBONewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("cbocod")).SetAsInteger(0);
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("cbodes")));
}

void TDMCBO::QCBOBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*DsCBO);
    const TField &codigo = dataSet.FieldByName(QStringLiteral("cbocod"));
    // The code is checked for a new row, for a cached insert edited again and for a changed code.
    // A stored row whose code is unchanged must be left out, because the query would find that
    // very row and refuse every edit of its description.
    const bool codigoNovo = dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted ||
                            !SameFieldValue(codigo.Value(), codigo.OldValue());
    if (codigoNovo && ExisteRegistroSQL(QStringLiteral("select cbocod from cbo where cbocod = :0 "),
                                        codigo.Value()))
        throw Exception(QStringLiteral("Código Brasileiro de Ocupação já cadastrado."));
}

void TDMCBO::QCBOBeforeDelete(TDataSet &dataSet)
{
    // One function using the code is enough to refuse, hence the limit. The check comes before the
    // delete, so the row stays in the dataset.
    if (ExisteRegistroSQL(
            QStringLiteral("select funccbocod from func where funccbocod= :0 limit 1"),
            dataSet.FieldByName(QStringLiteral("cbocod")).Value()))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. C.B.O está sendo utilizado em Funções!"));
}

void TDMCBO::QCBOAfterDelete(TDataSet &dataSet)
{
    try {
        // By now the row has left the dataset but not the table. If applying fails, the pending
        // updates are cancelled so that the deleted row returns and the cache matches the table
        // again; the error still reaches the caller.
        AplicaAtualizacoesTransacao(*DsCBO);
    } catch (...) {
        // CancelUpdates drops the whole cache, not just this deletion, and is called only while
        // something is still pending.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
