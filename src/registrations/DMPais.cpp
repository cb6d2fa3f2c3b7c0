/*
 * Gives a screen one pais row to edit, with the checks and code numbering that go with it. A new
 * country holds the code 0 until its post passes the required fields and takes a value from the
 * sequence. Posts remain in the query's cache until the caller applies them, whereas a deletion is
 * first checked against uf and then written by the handler that follows it.
 */
#include "registrations/DMPais.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMPais::TDMPais(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QPais = new TQuery(&dbvux(), this);
    QPais->setObjectName(QStringLiteral("QPais"));
    // The code to open is parameter 0. Although the select takes whole rows, the write statements
    // below name their columns, so a column added to the table is not saved until it is added
    // there too.
    QPais->SQL().SetText(QStringLiteral("select * from pais where paiscod = :0"));
    QPais->AddField(QStringLiteral("paiscod"), ftInteger).SetDisplayLabel(QStringLiteral("Código"));
    QPais->AddField(QStringLiteral("paisdes"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QPais->AddField(QStringLiteral("paiscodibge"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cob IBGE"));
    QPais->AddField(QStringLiteral("paispop"), ftFloat)
        .SetDisplayLabel(QStringLiteral("População"));
    QPais->AddField(QStringLiteral("paismoe"), ftString, 40)
        .SetDisplayLabel(QStringLiteral("Moeda"));
    QPais->AddField(QStringLiteral("paiscontcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Continente"));
    QPais->AddField(QStringLiteral("paiscodsiscomex"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Cód. SISCOMEX"));
    QPais->SetCachedUpdates(true);

    USPais = new TUpdateSQL(this);
    USPais->setObjectName(QStringLiteral("USPais"));
    USPais->InsertSQL().SetText(QStringLiteral(
        "insert into pais (paiscod, paisdes, paiscodibge, paispop, paismoe, paiscontcod, "
        "paiscodsiscomex) values (:paiscod, :paisdes, :paiscodibge, :paispop, :paismoe, "
        ":paiscontcod, :paiscodsiscomex)"));
    // OLD_paiscod is the code as read from the table, which finds the stored row even if paiscod
    // was changed in the edit.
    USPais->ModifySQL().SetText(QStringLiteral(
        "update pais set paiscod = :paiscod, paisdes = :paisdes, paiscodibge = :paiscodibge, "
        "paispop = :paispop, paismoe = :paismoe, paiscontcod = :paiscontcod, "
        "paiscodsiscomex = :paiscodsiscomex where paiscod = :OLD_paiscod"));
    USPais->DeleteSQL().SetText(QStringLiteral("delete from pais where paiscod = :OLD_paiscod"));
    QPais->SetUpdateObject(USPais);

    DsPais = new TDataSource(this);
    DsPais->setObjectName(QStringLiteral("DsPais"));
    DsPais->SetDataSet(QPais);

    QPais->OnNewRecord = {this, [this](TDataSet &d) { QPaisNewRecord(d); }};
    QPais->BeforePost = {this, [this](TDataSet &d) { QPaisBeforePost(d); }};
    QPais->BeforeDelete = {this, [this](TDataSet &d) { QPaisBeforeDelete(d); }};
    QPais->AfterDelete = {this, [this](TDataSet &d) { QPaisAfterDelete(d); }};
}

TDMPais::~TDMPais() = default;

void TDMPais::QPaisNewRecord(TDataSet &dataSet)
{
    // A placeholder that gives the row a code while it is being filled in; the post replaces it.
    dataSet.FieldByName(QStringLiteral("paiscod")).SetAsInteger(0);
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("paisdes")));
}

void TDMPais::QPaisBeforePost(TDataSet &dataSet)
{
    // Checked before numbering, so a country posted without a description stops here and uses no
    // sequence value. A row in edit state keeps the code it has.
    VerificaCamposObrigatorios(*DsPais);
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("paiscod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_pais')")));
}

void TDMPais::QPaisBeforeDelete(TDataSet &dataSet)
{
    // Looks for a single state with this country's code. For country 7, one uf row with ufpaiscod
    // = 7 stops the delete before the row leaves the dataset.
    if (ExisteRegistroSQL(QStringLiteral("select ufpaiscod from uf where ufpaiscod= :0 limit 1"),
                          dataSet.FieldByName(QStringLiteral("paiscod")).Value()))
        throw Exception(QStringLiteral("Exclusão Rejeitada. País está sendo utilizado em UF!"));
}

void TDMPais::QPaisAfterDelete(TDataSet &dataSet)
{
    try {
        // With cached updates the delete has so far touched only the cache; this call carries it
        // to the database.
        AplicaAtualizacoesTransacao(*DsPais);
    } catch (...) {
        // Undoes the deletion in the cache when it is still pending there, so the screen shows the
        // country that the table still holds.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
