/*
 * Sets up a cached-update query on rcamv, the statements that write its rows back, and the
 * handlers that prepare them. A new row gets its defaults first; posting then checks it, stamps it
 * and gives it a code, while the row itself stays in the cache. Nothing here applies an insert or
 * an edit, so that is left to the code using this module, whereas a deletion is applied as soon as
 * it happens. The handlers and the update object share the same field names, so a renamed column
 * must change in all of them.
 */
#include "salesforce/DMRCAMv.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/validation/Excecoes.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

namespace {

// The logged user's party code, NULL before a login.
Variant UsuarioCarimbo()
{
    // A code of 0 would be stored as if it were a real user, so the stamp column is left NULL
    // instead.
    return Sessao.CodigoUsuario > 0 ? Variant(Sessao.CodigoUsuario) : Variant::Null();
}

} // namespace

TDMRCAMv::TDMRCAMv(QObject *owner) : QObject(owner)
{
    setObjectName(QString());

    QRCAMv = new TQuery(&dbvux(), this);
    QRCAMv->setObjectName(QStringLiteral("QRCAMv"));
    QRCAMv->SQL().Add(QStringLiteral("select *"));
    QRCAMv->SQL().Add(QStringLiteral("from rcamv"));
    // The movement's code must be bound to :0 before the query is opened, which this constructor
    // does not do.
    QRCAMv->SQL().Add(QStringLiteral("where rcamvcod = :0"));
    // Not marked as required: the code is still 0 when the required fields are checked and is
    // drawn later in the same post.
    QRCAMv->AddField(QStringLiteral("rcamvcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QRCAMv->AddField(QStringLiteral("rcamvempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"))
        .SetRequired(true);
    QRCAMv->AddField(QStringLiteral("rcamvrcaparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Rca"))
        .SetRequired(true);
    QRCAMv->AddField(QStringLiteral("rcamvsta"), ftString, 5)
        .SetDisplayLabel(QStringLiteral("Status"))
        .SetRequired(true);
    QRCAMv->AddField(QStringLiteral("rcamvdtlanc"), ftDate)
        .SetDisplayLabel(QStringLiteral("Dt.Lanc."))
        .SetRequired(true);
    QRCAMv->AddField(QStringLiteral("rcamvvalor"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Valor"))
        .SetDisplayFormat(QStringLiteral("#,##0.00"))
        .SetEditFormat(QStringLiteral("0.00"))
        .SetRequired(true);
    QRCAMv->AddField(QStringLiteral("rcamvnatureza"), ftString, 1)
        .SetDisplayLabel(QStringLiteral("Natureza"))
        .SetRequired(true);
    QRCAMv->AddField(QStringLiteral("rcamvcadusuparcod"), ftInteger);
    QRCAMv->AddField(QStringLiteral("rcamvcadhorario"), ftDateTime);
    QRCAMv->AddField(QStringLiteral("rcamvaltusuparcod"), ftInteger);
    QRCAMv->AddField(QStringLiteral("rcamvalthorario"), ftDateTime);
    QRCAMv->AddField(QStringLiteral("rcamvpvacao"), ftString, 254);
    QRCAMv->AddField(QStringLiteral("rcamvhistorico"), ftMemo)
        .SetDisplayLabel(QStringLiteral("Histórico"));
    // Posts and deletions stay in memory until they are applied, which is what lets a failed
    // deletion be cancelled.
    QRCAMv->SetCachedUpdates(true);

    // rcamvpvacao is carried, never written here.
    static const char *const colunas =
        "rcamvempparcod, rcamvrcaparcod, rcamvsta, rcamvdtlanc, rcamvvalor, rcamvnatureza, "
        "rcamvcadusuparcod, rcamvcadhorario, rcamvaltusuparcod, rcamvalthorario, rcamvhistorico";
    // One column list feeds both statements, so they cannot drift apart. The split needs exactly a
    // comma and one space between names: "rcamvvalor" becomes "rcamvvalor = :rcamvvalor" for the
    // update and ":rcamvvalor" for the insert.
    QStringList atribuicoes, valores;
    for (const QString &c : QString::fromLatin1(colunas).split(QStringLiteral(", "))) {
        atribuicoes << c + QStringLiteral(" = :") + c;
        valores << QLatin1Char(':') + c;
    }
    UsRCAMv = new TUpdateSQL(this);
    UsRCAMv->setObjectName(QStringLiteral("UsRCAMv"));
    // The OLD_ parameter carries the key as it was loaded, and the key itself is not among the
    // columns updated.
    UsRCAMv->ModifySQL().SetText(QStringLiteral("update rcamv set ") +
                                 atribuicoes.join(QStringLiteral(", ")) +
                                 QStringLiteral(" where rcamvcod = :OLD_rcamvcod"));
    // The key is added by hand because the shared list leaves it out; only an insert writes it.
    UsRCAMv->InsertSQL().SetText(QStringLiteral("insert into rcamv (rcamvcod, ") +
                                 QString::fromLatin1(colunas) +
                                 QStringLiteral(") values (:rcamvcod, ") +
                                 valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
    UsRCAMv->DeleteSQL().SetText(
        QStringLiteral("delete from rcamv where rcamvcod = :OLD_rcamvcod"));
    QRCAMv->SetUpdateObject(UsRCAMv);

    dsRCAMv = new TDataSource(this);
    dsRCAMv->setObjectName(QStringLiteral("dsRCAMv"));
    dsRCAMv->SetDataSet(QRCAMv);

    QRCAMv->OnNewRecord = {this, [this](TDataSet &d) { QRCAMvNewRecord(d); }};
    QRCAMv->BeforePost = {this, [this](TDataSet &d) { QRCAMvBeforePost(d); }};
    QRCAMv->AfterDelete = {this, [this](TDataSet &d) { QRCAMvAfterDelete(d); }};
}

TDMRCAMv::~TDMRCAMv() = default;

void TDMRCAMv::QRCAMvNewRecord(TDataSet &dataSet)
{
    // Zero marks a row without a code yet; the before-post handler replaces it.
    dataSet.FieldByName(QStringLiteral("rcamvcod")).SetAsInteger(0);
    dataSet.FieldByName(QStringLiteral("rcamvsta")).SetAsString(QStringLiteral("A"));
    dataSet.FieldByName(QStringLiteral("rcamvnatureza")).SetAsString(QStringLiteral("D"));
}

void TDMRCAMv::QRCAMvBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*dsRCAMv);
    TField &valor = dataSet.FieldByName(QStringLiteral("rcamvvalor"));
    // Checked before the stamps and the sequence, so a refused value changes nothing in the row
    // and uses up no number. 0.01 passes, 0 and -5 do not.
    if (valor.AsFloat() <= 0)
        throw TExcecaoDataSet(QStringLiteral("O valor deve ser maior que zero."), true, &valor);
    const bool novo = dataSet.State() == dsInsert;
    // The prefix picks the pair of stamp columns: "rcamvcad" plus "usuparcod" gives
    // rcamvcadusuparcod. The other pair is left untouched.
    const QString prefixo = novo ? QStringLiteral("rcamvcad") : QStringLiteral("rcamvalt");
    dataSet.FieldByName(prefixo + QStringLiteral("usuparcod")).SetValue(UsuarioCarimbo());
    dataSet.FieldByName(prefixo + QStringLiteral("horario")).SetAsDateTime(DataHoraServidor());
    TField &codigo = dataSet.FieldByName(QStringLiteral("rcamvcod"));
    // A retried save keeps the code it drew.
    if (novo && codigo.AsInteger() <= 0)
        codigo.SetAsInteger(
            RetornaValorSQL(QStringLiteral("select nextval ('rcamv_rcamvcod_seq')")).AsInteger());
}

void TDMRCAMv::QRCAMvAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*dsRCAMv);
    } catch (...) {
        // Cancelling drops every change still pending in the cache, not just the deletion.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        // Passed on so that the caller learns the deletion did not happen.
        throw;
    }
}
