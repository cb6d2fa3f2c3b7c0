/*
 * Supplies a screen with one loc row for editing and keeps two rules around it: no two localities
 * share a position in a route, and a locality used by a client is not deleted. A new row carries
 * the code 0 until its post, which checks the position, then the required fields, and only then
 * draws the real code. Posted rows stay in the query's cache for the caller to write, while a
 * deletion is written by its own handler. The position rule is a free function, so other datasets
 * with the same fields can apply it.
 */
#include "registrations/DMLocalidade.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

namespace {

// A row that was inserted, posted to the cache and opened again is in edit state, yet its update
// status still says inserted because the database does not have it. Testing the state alone would
// take it for a stored row.
bool RegistroNovo(const TDataSet &dataSet)
{
    return dataSet.State() == dsInsert || dataSet.UpdateStatus() == usInserted;
}

// Compares with the value held before the pending edits, so a field changed and then set back
// counts as unchanged.
bool CampoAlterado(const TField &campo)
{
    return !SameFieldValue(campo.Value(), campo.OldValue());
}

} // namespace

// The dataset must have the fields locseq and locrotacod. The lookup does not exclude the row
// itself, so it runs only for a new row or a changed pair; an untouched locality would otherwise
// collide with its own stored row. Example: position 3 of route 10 moved to route 12 searches for
// position 3 in route 12, and any row found there belongs to another locality.
bool SequenciaLocalidadeOcupada(const TDataSet &dataSet)
{
    const TField &sequencia = dataSet.FieldByName(QStringLiteral("locseq"));
    const TField &rota = dataSet.FieldByName(QStringLiteral("locrotacod"));
    // A locality moved to another route keeps its position there, so the position is checked
    // in the new route as well.
    return (RegistroNovo(dataSet) || CampoAlterado(sequencia) || CampoAlterado(rota)) &&
           ExisteRegistroSQL(
               QStringLiteral("Select locseq from loc where locseq=:0 and locrotacod=:1"),
               VarArrayOf({sequencia.Value(), rota.Value()}));
}

TDMLocalidade::TDMLocalidade(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QueryLoc = new TQuery(&dbvux(), this);
    QueryLoc->setObjectName(QStringLiteral("QueryLoc"));
    QueryLoc->SQL().SetText(QStringLiteral("select * from loc where loccod = :0"));
    QueryLoc->AddField(QStringLiteral("loccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetDisplayFormat(QStringLiteral("000000"));
    QueryLoc->AddField(QStringLiteral("locdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QueryLoc->AddField(QStringLiteral("locpraccod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Praça"))
        .SetDisplayFormat(QStringLiteral("000000"))
        .SetRequired(true);
    QueryLoc->AddField(QStringLiteral("locmuncod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Município"))
        .SetDisplayFormat(QStringLiteral("000000000"))
        .SetRequired(true);
    QueryLoc->AddField(QStringLiteral("locrotacod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Rota"))
        .SetDisplayFormat(QStringLiteral("000000"))
        .SetRequired(true);
    QueryLoc->AddField(QStringLiteral("loclpcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Livro de Preços"))
        .SetDisplayFormat(QStringLiteral("00000"))
        .SetRequired(true);
    // Position and distance are not marked as required, unlike the description and the four codes
    // above.
    QueryLoc->AddField(QStringLiteral("locseq"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Sequência"))
        .SetDisplayFormat(QStringLiteral("000"));
    QueryLoc->AddField(QStringLiteral("locdist"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Distância(km)"))
        .SetDisplayFormat(QStringLiteral("00000"));
    QueryLoc->SetCachedUpdates(true);

    UsLoc = new TUpdateSQL(this);
    UsLoc->setObjectName(QStringLiteral("UsLoc"));
    UsLoc->InsertSQL().SetText(QStringLiteral(
        "insert into loc (loccod, locdes, locpraccod, locmuncod, locrotacod, loclpcod, locseq, "
        "locdist) values (:loccod, :locdes, :locpraccod, :locmuncod, :locrotacod, :loclpcod, "
        ":locseq, :locdist)"));
    // The statement writes loccod as well, so the row is located by OLD_loccod, the code it was
    // read with.
    UsLoc->ModifySQL().SetText(QStringLiteral(
        "update loc set loccod = :loccod, locdes = :locdes, locpraccod = :locpraccod, "
        "locmuncod = :locmuncod, locrotacod = :locrotacod, loclpcod = :loclpcod, "
        "locseq = :locseq, locdist = :locdist where loccod = :OLD_loccod"));
    UsLoc->DeleteSQL().SetText(QStringLiteral("delete from loc where loccod = :OLD_loccod"));
    QueryLoc->SetUpdateObject(UsLoc);

    DsLoc = new TDataSource(this);
    DsLoc->setObjectName(QStringLiteral("DsLoc"));
    DsLoc->SetDataSet(QueryLoc);

    QueryLoc->OnNewRecord = {this, [this](TDataSet &d) { QueryLocNewRecord(d); }};
    QueryLoc->BeforePost = {this, [this](TDataSet &d) { QueryLocBeforePost(d); }};
    QueryLoc->BeforeDelete = {this, [this](TDataSet &d) { QueryLocBeforeDelete(d); }};
    QueryLoc->AfterDelete = {this, [this](TDataSet &d) { QueryLocAfterDelete(d); }};
}

TDMLocalidade::~TDMLocalidade() = default;

void TDMLocalidade::QueryLocNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("loccod")).SetAsInteger(0);
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("locdes")));
}

void TDMLocalidade::QueryLocBeforePost(TDataSet &dataSet)
{
    const bool novo = RegistroNovo(dataSet);
    // Runs before the required fields are checked, so a taken position is the first error reported
    // when both rules fail.
    if (SequenciaLocalidadeOcupada(dataSet))
        throw Exception(QStringLiteral("Sequência já existente."));

    // Must stay ahead of the sequence call: a post refused here or above has not used up a code.
    VerificaCamposObrigatorios(*DsLoc);

    // Every new row draws its code, a copy of a locality too (it arrives with the code of the
    // row it copies).
    if (novo)
        dataSet.FieldByName(QStringLiteral("loccod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_loc')")));
}

void TDMLocalidade::QueryLocBeforeDelete(TDataSet &dataSet)
{
    // Throwing before the delete keeps the row in the dataset, with nothing to undo. One client is
    // enough to refuse, hence the limit of 1.
    if (ExisteRegistroSQL(QStringLiteral("select cliparcod from cli where cliloccod = :0 limit 1"),
                          dataSet.FieldByName(QStringLiteral("loccod")).Value()))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. Localidade está sendo usada em Clientes!"));
}

void TDMLocalidade::QueryLocAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsLoc);
    } catch (...) {
        // The failed deletion is still in the cache; cancelling restores the row, and the rethrow
        // passes the error to whoever asked for the delete.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
