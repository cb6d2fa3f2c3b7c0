/*
 * Keeps one state of uf in a cached dataset, with the typed abbreviation as key. A post checks the
 * required fields and refuses a new state of country 1, leaving the row in the cache for the owner
 * to apply. A delete is refused while a municipality uses the state; otherwise it is written at
 * once, and undone in the cache if that fails.
 */
#include "registrations/DMUF.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMUF::TDMUF(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QUF = new TQuery(&dbvux(), this);
    QUF->setObjectName(QStringLiteral("QUF"));
    QUF->SQL().SetText(QStringLiteral("select ufsigla, ufcodibge, ufdes, ufie, ufconv, ufpaiscod, "
                                      "uftufregcod from uf where ufsigla = :0"));
    QUF->AddField(QStringLiteral("ufsigla"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("UF"))
        .SetRequired(true);
    QUF->AddField(QStringLiteral("ufcodibge"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cód. I.B.G.E."));
    QUF->AddField(QStringLiteral("ufdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"));
    QUF->AddField(QStringLiteral("ufie"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Inscrição Estadual"));
    QUF->AddField(QStringLiteral("ufconv"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Convênio"));
    QUF->AddField(QStringLiteral("ufpaiscod"), ftInteger).SetDisplayLabel(QStringLiteral("País"));
    QUF->AddField(QStringLiteral("uftufregcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Região"));
    QUF->SetCachedUpdates(true);

    USUF = new TUpdateSQL(this);
    USUF->setObjectName(QStringLiteral("USUF"));
    USUF->InsertSQL().SetText(QStringLiteral(
        "insert into uf (ufsigla, ufcodibge, ufdes, ufie, ufconv, ufpaiscod, uftufregcod) "
        "values (:ufsigla, :ufcodibge, :ufdes, :ufie, :ufconv, :ufpaiscod, :uftufregcod)"));
    // The key is typed and may be edited, so the statement writes the new value but finds the row
    // by the one read: changing XA to XB sets ufsigla to XB where ufsigla is XA.
    USUF->ModifySQL().SetText(QStringLiteral(
        "update uf set ufsigla = :ufsigla, ufcodibge = :ufcodibge, ufdes = :ufdes, ufie = :ufie, "
        "ufconv = :ufconv, ufpaiscod = :ufpaiscod, uftufregcod = :uftufregcod "
        "where ufsigla = :OLD_ufsigla"));
    USUF->DeleteSQL().SetText(QStringLiteral("delete from uf where ufsigla = :OLD_ufsigla"));
    QUF->SetUpdateObject(USUF);

    DsUF = new TDataSource(this);
    DsUF->setObjectName(QStringLiteral("DsUF"));
    DsUF->SetDataSet(QUF);

    QUF->OnNewRecord = {this, [this](TDataSet &d) { QUFNewRecord(d); }};
    QUF->BeforePost = {this, [this](TDataSet &d) { QUFBeforePost(d); }};
    QUF->BeforeDelete = {this, [this](TDataSet &d) { QUFBeforeDelete(d); }};
    QUF->AfterDelete = {this, [this](TDataSet &d) { QUFAfterDelete(d); }};
}

TDMUF::~TDMUF() = default;

void TDMUF::QUFNewRecord(TDataSet &dataSet)
{
    // No sequence supplies this key; it stays empty until the user types it.
    dataSet.FieldByName(QStringLiteral("ufsigla")).SetAsString(QString());
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("ufcodibge")));
}

void TDMUF::QUFBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*DsUF);
    // The country is tested on inserts alone, so an existing state of country 1 can still be
    // edited and posted.
    if (dataSet.State() == dsInsert &&
        dataSet.FieldByName(QStringLiteral("ufpaiscod")).AsInteger() == 1)
        throw Exception(QStringLiteral("Estados referentes ao Brasil já cadastrados."));
}

void TDMUF::QUFBeforeDelete(TDataSet &dataSet)
{
    // One municipality is enough to refuse, hence limit 1. The exception leaves the row in place.
    if (ExisteRegistroSQL(
            QStringLiteral("select munufsigla from mun where munufsigla = :0 limit 1"),
            dataSet.FieldByName(QStringLiteral("ufsigla")).Value()))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. UF está sendo utilizada em Municípios!"));
}

void TDMUF::QUFAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsUF);
    } catch (...) {
        // A delete that could not be written is still pending. Cancelling it puts the state back
        // in the dataset, in step with the table.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        // The same error goes on, so the caller does not take the delete as done.
        throw;
    }
}
