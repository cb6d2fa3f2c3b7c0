/*
 * Sets up the dataset through which holiday rows are listed and edited, and guards what may be
 * changed in it. The constructor joins the query, its write statements and the data source, then
 * hooks the event handlers into the query, so a change made through any control bound to it meets
 * the same checks. A posted row stays in the query's cache, already validated and keyed, until
 * AplicaAtualizacoes sends the pending changes to the table.
 */
#include "shell/DMFeriado.h"

#include "platform/db/TDataSource.h"
#include "platform/db/TDatabase.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SysUtils.h"

QPointer<TDMFeriado> DMFeriado;

namespace {

// Stops a post by throwing `mensagem` when the field is NULL or holds only blanks, so a text of
// spaces counts as not filled in.
void ExigePreenchido(TDataSet &dataSet, const QString &campo, const QString &mensagem)
{
    TField &field = dataSet.FieldByName(campo);
    if (field.IsNull() || Trim(field.AsString()).isEmpty())
        throw Exception(mensagem);
}

} // namespace

TDMFeriado::TDMFeriado(TDatabase *database, QObject *parent) : QObject(parent), database_(database)
{
    setObjectName(QStringLiteral("DMFeriado"));

    QFeriado = new TQuery(database, this);
    QFeriado->setObjectName(QStringLiteral("QFeriado"));
    // A blank year is read as "every year" like a NULL one, never as a failing cast.
    QFeriado->SQL().Add(QStringLiteral(
        "select *,cast(coalesce(nullif(trim(fer_ano),''),'0') as integer) as fer_ano_inteiro"));
    QFeriado->SQL().Add(QStringLiteral("from feriados"));
    // The comparison is not true for a NULL fer_dia either, so such rows are left out along with
    // the "2D" ones.
    QFeriado->SQL().Add(QStringLiteral("where fer_dia <> '2D'"));
    QFeriado->AddField(QStringLiteral("fer_id"), ftInteger);
    QFeriado->AddField(QStringLiteral("fer_desc"), ftString, 254);
    QFeriado->AddField(QStringLiteral("fer_fixo"), ftString, 1);
    QFeriado->AddField(QStringLiteral("fer_dia"), ftString, 2);
    QFeriado->AddField(QStringLiteral("fer_mes"), ftString, 2);
    QFeriado->AddField(QStringLiteral("fer_ano"), ftString, 4);
    // Computed by the select and not a column of `feriados`, which is why the write statements
    // below leave it out.
    QFeriado->AddField(QStringLiteral("fer_ano_inteiro"), ftInteger);
    QFeriado->SetCachedUpdates(true);

    UsFeriado = new TUpdateSQL(this);
    UsFeriado->setObjectName(QStringLiteral("UsFeriado"));
    UsFeriado->InsertSQL().Add(
        QStringLiteral("insert into feriados (fer_id, fer_desc, fer_fixo, fer_dia, fer_mes, "
                       "fer_ano)"));
    UsFeriado->InsertSQL().Add(
        QStringLiteral("values (:fer_id, :fer_desc, :fer_fixo, :fer_dia, :fer_mes, :fer_ano)"));
    UsFeriado->ModifySQL().Add(
        QStringLiteral("update feriados set fer_id = :fer_id, fer_desc = :fer_desc, "
                       "fer_fixo = :fer_fixo, fer_dia = :fer_dia, fer_mes = :fer_mes, "
                       "fer_ano = :fer_ano"));
    // The OLD_ parameter carries the key as it was read, so the row is still found though the
    // statement also assigns fer_id.
    UsFeriado->ModifySQL().Add(QStringLiteral("where fer_id = :OLD_fer_id"));
    UsFeriado->DeleteSQL().Add(QStringLiteral("delete from feriados where fer_id = :OLD_fer_id"));
    QFeriado->SetUpdateObject(UsFeriado);

    DsFeriado = new TDataSource(this);
    DsFeriado->setObjectName(QStringLiteral("DsFeriado"));
    DsFeriado->SetDataSet(QFeriado);

    QFeriado->OnNewRecord = [this](TDataSet &ds) { QFeriadoNewRecord(ds); };
    QFeriado->BeforeEdit = [this](TDataSet &ds) { QFeriadoBeforeEdit(ds); };
    QFeriado->BeforeDelete = [this](TDataSet &ds) { QFeriadoBeforeDelete(ds); };
    QFeriado->BeforePost = [this](TDataSet &ds) { QFeriadoBeforePost(ds); };

    // The first instance takes the global pointer; a later one leaves it alone.
    if (!DMFeriado)
        DMFeriado = this;
}

TDMFeriado::~TDMFeriado()
{
    // Only the registered instance clears the pointer. QPointer would reset itself only in the
    // QObject destructor, which runs after this one.
    if (DMFeriado == this)
        DMFeriado = nullptr;
}

void TDMFeriado::AplicaAtualizacoes()
{
    try {
        QFeriado->ApplyUpdates();
        // Reached only when every write succeeded, so the cache is not marked as saved after a
        // failure.
        QFeriado->CommitUpdates();
    } catch (...) {
        QFeriado->CancelUpdates();
        throw;
    }
}

void TDMFeriado::QFeriadoNewRecord(TDataSet &dataSet)
{
    // Without this mark the row would count as a movable feast, and the edit and delete checks
    // would refuse it.
    dataSet.FieldByName(QStringLiteral("fer_fixo")).SetAsString(QStringLiteral("S"));
}

void TDMFeriado::QFeriadoBeforeEdit(TDataSet &dataSet)
{
    // Any value other than exactly "S" is refused, not just the "N" that GeraFeriadosMoveis
    // writes.
    if (dataSet.FieldByName(QStringLiteral("fer_fixo")).AsString() != QLatin1String("S")) {
        throw Exception(QStringLiteral("Esse feriado é um feriado móvel e é calculado "
                                       "automaticamente pelo sistema. Não é possível alterá-lo"));
    }
}

void TDMFeriado::QFeriadoBeforeDelete(TDataSet &dataSet)
{
    if (dataSet.FieldByName(QStringLiteral("fer_fixo")).AsString() != QLatin1String("S")) {
        throw Exception(QStringLiteral("Esse feriado é um feriado móvel e é calculado "
                                       "automaticamente pelo sistema. Não é possível exclui-lo"));
    }
}

void TDMFeriado::QFeriadoBeforePost(TDataSet &dataSet)
{
    ExigePreenchido(dataSet, QStringLiteral("fer_mes"), QStringLiteral("Informe o mês"));
    ExigePreenchido(dataSet, QStringLiteral("fer_dia"), QStringLiteral("Informe o dia"));
    ExigePreenchido(dataSet, QStringLiteral("fer_desc"),
                    QStringLiteral("Informe uma descrição para o feriado"));
    // The key is drawn after the checks, so a rejected row uses up no sequence value. Editing a
    // row that already exists keeps its key.
    if (dataSet.State() == dsInsert) {
        TQuery sequencia(database_);
        sequencia.SQL().Add(QStringLiteral("select nextval ('seq_feriados')"));
        sequencia.Open();
        dataSet.FieldByName(QStringLiteral("fer_id"))
            .SetAsLargeInt(sequencia.Fields(0).AsLargeInt());
    }
}
