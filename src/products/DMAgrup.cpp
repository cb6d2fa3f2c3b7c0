/*
 * Provides the query, write statements and data source through which a screen edits one product
 * grouping. Posting checks the required fields and numbers a new row, but leaves the change in the
 * update cache for the caller to apply. Deleting is different: it is refused while a product uses
 * the grouping, and otherwise written to the database straight away. The constructor does not open
 * the query, so its :0 parameter has to be set first.
 */
#include "products/DMAgrup.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMAgrup::TDMAgrup(QObject *owner) : QObject(owner)
{
    setObjectName(QString());

    QAgrup = new TQuery(&dbvux(), this);
    QAgrup->setObjectName(QStringLiteral("QAgrup"));
    QAgrup->SQL().SetText(QStringLiteral("select * from  agrupamento where agr_id =:0 "));
    QAgrup->AddField(QStringLiteral("agr_id"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QAgrup->AddField(QStringLiteral("agr_ref"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Referencia"))
        .SetRequired(true);
    QAgrup->AddField(QStringLiteral("agr_prodes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QAgrup->AddField(QStringLiteral("agr_embalagem"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Embalagem"))
        .SetRequired(true);
    QAgrup->AddField(QStringLiteral("agr_un"), ftString, 6)
        .SetDisplayLabel(QStringLiteral("UN"))
        .SetRequired(true);
    // Kept in the row but not asked for: the screen has no edit for it.
    QAgrup->AddField(QStringLiteral("agr_cod_barras"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Cod. Barras"));
    QAgrup->SetCachedUpdates(true);

    UsAgrup = new TUpdateSQL(this);
    UsAgrup->setObjectName(QStringLiteral("UsAgrup"));
    UsAgrup->InsertSQL().SetText(
        QStringLiteral("insert into agrupamento (agr_id, agr_ref, agr_prodes, agr_embalagem, "
                       "agr_un, agr_cod_barras) values (:agr_id, :agr_ref, :agr_prodes, "
                       ":agr_embalagem, :agr_un, :agr_cod_barras)"));
    // The OLD_ parameter carries the value the row had when it was read, so the statement finds
    // the stored row whatever the edit changed.
    UsAgrup->ModifySQL().SetText(
        QStringLiteral("update agrupamento set agr_ref = :agr_ref, agr_prodes = :agr_prodes, "
                       "agr_embalagem = :agr_embalagem, agr_un = :agr_un, agr_cod_barras = "
                       ":agr_cod_barras where agr_id = :OLD_agr_id"));
    UsAgrup->DeleteSQL().SetText(
        QStringLiteral("delete from agrupamento where agr_id = :OLD_agr_id"));
    QAgrup->SetUpdateObject(UsAgrup);

    DsAgrup = CriaFonteCadastro(this, QStringLiteral("DsAgrup"), QAgrup);

    // Zero only holds the place of the code until QAgrupBeforePost draws the real one.
    QAgrup->OnNewRecord = {this, [](TDataSet &d) {
                               d.FieldByName(QStringLiteral("agr_id")).SetAsInteger(0);
                               FocaCampoCodigo(d.FindField(QStringLiteral("agr_prodes")));
                           }};
    QAgrup->BeforePost = {this, [this](TDataSet &d) { QAgrupBeforePost(d); }};
    QAgrup->BeforeDelete = {this, [this](TDataSet &d) { QAgrupBeforeDelete(d); }};
    QAgrup->AfterDelete = {this, [this](TDataSet &d) { QAgrupAfterDelete(d); }};
}

TDMAgrup::~TDMAgrup() = default;

void TDMAgrup::QAgrupBeforePost(TDataSet &dataSet)
{
    // The check runs before the sequence is read, so a post refused for a missing field uses up no
    // number.
    VerificaCamposObrigatorios(*DsAgrup);
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("agr_id"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_agrupamento')")));
}

void TDMAgrup::QAgrupBeforeDelete(TDataSet &dataSet)
{
    // Throwing here stops the delete before the row leaves the dataset. One matching product is
    // enough, hence the limit.
    if (ExisteRegistroSQL(
            QStringLiteral("select est_agrupamento from est where est_agrupamento= :0 limit 1"),
            dataSet.FieldByName(QStringLiteral("agr_id")).Value()))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. Aplicação está sendo utilizada em Produto!"));
}

void TDMAgrup::QAgrupAfterDelete(TDataSet &dataSet)
{
    // At this point the row is gone only from the cache, and this call writes the deletion. If it
    // fails, CancelUpdates restores the row, along with discarding any other pending change in the
    // dataset, and the rethrow lets the caller report the original error.
    try {
        AplicaAtualizacoesTransacao(*DsAgrup);
    } catch (...) {
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
