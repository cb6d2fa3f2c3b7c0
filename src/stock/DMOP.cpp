/*
 * Keeps one production order and its items in two cached datasets joined by events rather than by
 * a master-detail link. Opening or scrolling the order reloads the items on its number; a new
 * order receives its defaults, and its post is checked before a number is drawn. Changes stay in
 * the caches, and the SQL in the two update objects serves whoever applies them. Items have to be
 * entered before the order is posted, because the post counts them.
 */
#include "stock/DMOP.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMOP::TDMOP(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("DMOP"));

    QOP = new TQuery(&dbvux(), this);
    QOP->setObjectName(QStringLiteral("QOP"));
    QOP->SQL().SetText(QStringLiteral(
        "select opcod, opempparcod, opsta, opcadusuparcod, opcadhorario, opaltusuparcod, "
        "opalthorario, opacao, opobs, opcbpropcod, opobsentrada from op where opcod = :0 and "
        "opempparcod = :1"));
    // Not marked required, unlike company and status: a new order carries 0 here until
    // QOPBeforePost draws the number, which comes after the required-field check.
    QOP->AddField(QStringLiteral("opcod"), ftInteger).SetDisplayLabel(QStringLiteral("Número"));
    QOP->AddField(QStringLiteral("opempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"))
        .SetRequired(true);
    QOP->AddField(QStringLiteral("opsta"), ftString, 2)
        .SetDisplayLabel(QStringLiteral("Status"))
        .SetRequired(true);
    QOP->AddField(QStringLiteral("opcadusuparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Funcinário"));
    QOP->AddField(QStringLiteral("opcadhorario"), ftDateTime)
        .SetDisplayLabel(QStringLiteral("Data de Lanc."));
    QOP->AddField(QStringLiteral("opaltusuparcod"), ftInteger);
    QOP->AddField(QStringLiteral("opalthorario"), ftDateTime);
    QOP->AddField(QStringLiteral("opacao"), ftString, 100);
    // The two memo columns are read with the order, but the insert and update of UsOP leave them
    // out, so a change made to them in this dataset does not reach the table through the cache.
    QOP->AddField(QStringLiteral("opobs"), ftMemo);
    QOP->AddField(QStringLiteral("opcbpropcod"), ftInteger);
    QOP->AddField(QStringLiteral("opobsentrada"), ftMemo);
    QOP->SetCachedUpdates(true);
    UsOP = new TUpdateSQL(this);
    UsOP->setObjectName(QStringLiteral("UsOP"));
    UsOP->InsertSQL().SetText(QStringLiteral(
        "insert into op (opcadusuparcod, opcadhorario, opaltusuparcod, opalthorario, opacao, "
        "opcod, opempparcod, opsta, opcbpropcod) values (:opcadusuparcod, :opcadhorario, "
        ":opaltusuparcod, :opalthorario, :opacao, :opcod, :opempparcod, :opsta, :opcbpropcod)"));
    // The row is found by the values it had when loaded. Number and company are absent from the
    // set list, so an edit cannot move an order to another key.
    UsOP->ModifySQL().SetText(QStringLiteral(
        "update op set opcadusuparcod = :opcadusuparcod, opcadhorario = :opcadhorario, "
        "opaltusuparcod = :opaltusuparcod, opalthorario = :opalthorario, opacao = :opacao, "
        "opsta = :opsta, opcbpropcod = :opcbpropcod where opcod = :OLD_opcod and opempparcod = "
        ":OLD_opempparcod"));
    UsOP->DeleteSQL().SetText(QStringLiteral(
        "delete from op where opcod = :OLD_opcod and opempparcod = :OLD_opempparcod"));
    QOP->SetUpdateObject(UsOP);
    DsOP = new TDataSource(this);
    DsOP->setObjectName(QStringLiteral("DsOP"));
    DsOP->SetDataSet(QOP);
    QOP->OnNewRecord = {this, &TDMOP::QOPNewRecord};
    QOP->BeforePost = {this, &TDMOP::QOPBeforePost};
    QOP->AfterScroll = {this, &TDMOP::QOPAfterScroll};

    QOPI = new TQuery(&dbvux(), this);
    QOPI->setObjectName(QStringLiteral("QOPI"));
    // Items are selected by order number alone; the company was already checked by the query of
    // the order.
    QOPI->SQL().SetText(QStringLiteral(
        "select opiopcod, opiprocod, opiqtde, opiqtdeate from opi where opiopcod = :0"));
    QOPI->AddField(QStringLiteral("opiopcod"), ftInteger);
    QOPI->AddField(QStringLiteral("opiprocod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"));
    QOPI->AddField(QStringLiteral("opiqtde"), ftFloat).SetDisplayLabel(QStringLiteral("Qtde"));
    QOPI->AddField(QStringLiteral("opiqtdeate"), ftFloat);
    QOPI->SetCachedUpdates(true);
    UsOPI = new TUpdateSQL(this);
    UsOPI->setObjectName(QStringLiteral("UsOPI"));
    UsOPI->InsertSQL().SetText(
        QStringLiteral("insert into opi (opiopcod, opiprocod, opiqtde, opiqtdeate) values "
                       "(:opiopcod, :opiprocod, :opiqtde, :opiqtdeate)"));
    // Here the key columns are written too, so the :OLD_ values matter: changing an item from
    // product 10 to 12 looks for the row with 10 and stores 12 in it.
    UsOPI->ModifySQL().SetText(QStringLiteral(
        "update opi set opiopcod = :opiopcod, opiprocod = :opiprocod, opiqtde = :opiqtde, "
        "opiqtdeate = :opiqtdeate where opiopcod = :OLD_opiopcod and opiprocod = "
        ":OLD_opiprocod"));
    UsOPI->DeleteSQL().SetText(QStringLiteral(
        "delete from opi where opiopcod = :OLD_opiopcod and opiprocod = :OLD_opiprocod"));
    QOPI->SetUpdateObject(UsOPI);
    DsOPI = new TDataSource(this);
    DsOPI->setObjectName(QStringLiteral("DsOPI"));
    DsOPI->SetDataSet(QOPI);
}

TDMOP::~TDMOP() = default;

void TDMOP::Abre(int opcod)
{
    QOP->Close();
    QOP->Params()[0].SetAsInteger(opcod);
    QOP->Params()[1].SetAsInteger(Sessao.CodigoEmpresa);
    QOP->Open();
    // Loads the items even if opening raised no scroll event, as may happen when no order matches;
    // running the handler twice merely reopens the same items.
    QOPAfterScroll(*QOP);
}

void TDMOP::QOPNewRecord(TDataSet &d)
{
    // Zero marks an order without a number; QOPBeforePost tests for it.
    d.FieldByName(QStringLiteral("opcod")).SetAsInteger(0);
    d.FieldByName(QStringLiteral("opempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    d.FieldByName(QStringLiteral("opsta")).SetAsString(QStringLiteral("AA"));
    d.FieldByName(QStringLiteral("opcadhorario")).SetAsDateTime(DataHoraServidor());
    d.FieldByName(QStringLiteral("opcadusuparcod")).SetAsInteger(Sessao.CodigoUsuario);
    d.FieldByName(QStringLiteral("opacao")).SetAsString(QString());
}

// Both refusals come before nextval, since a sequence value is not given back: a post refused for
// lack of items uses up no number.
void TDMOP::QOPBeforePost(TDataSet &d)
{
    VerificaCamposObrigatorios(*DsOP);
    if (QOPI->RecordCount() == 0)
        throw Exception(QStringLiteral("Uma Ordem de Produção deve ter ao menos um Item lançado."));
    // An order that already has a number keeps it, and its action text, when it is edited and
    // posted again. The number goes to the order row only; items already in the cache keep the
    // opiopcod they had.
    if (d.FieldByName(QStringLiteral("opcod")).AsInteger() <= 0) {
        d.FieldByName(QStringLiteral("opcod"))
            .SetAsInteger(
                RetornaValorSQL(QStringLiteral("Select nextval('op_opcod_seq')")).AsInteger());
        d.FieldByName(QStringLiteral("opacao"))
            .SetAsString(QStringLiteral("TELA DE ORDEM DE PRODUÇÃO - INSERÇÃO DE ORDEM"));
    }
}

void TDMOP::QOPAfterScroll(TDataSet &d)
{
    QOPI->Close();
    // With no current order the items are opened on 0, so the previous order's items do not stay
    // on the screen.
    QOPI->Params()[0].SetAsInteger(
        d.RecordCount() > 0 ? d.FieldByName(QStringLiteral("opcod")).AsInteger() : 0);
    AbreTabela(*QOPI);
}
