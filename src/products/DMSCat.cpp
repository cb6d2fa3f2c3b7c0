/*
 * Edits product subcategories through one cached-update query, with checks before saving and
 * deleting. The constructor sets up the query, its three statements and the events. A saved row
 * stays in the cache until the owner applies it, while a deletion is applied at once by
 * QSCatAfterDelete.
 */
#include "products/DMSCat.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMSCat::TDMSCat(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QSCat = new TQuery(&dbvux(), this);
    QSCat->setObjectName(QStringLiteral("QSCat"));
    QSCat->SQL().SetText(QStringLiteral("select * from scat where scatcod = :0"));
    QSCat->AddField(QStringLiteral("scatcod"), ftInteger).SetDisplayLabel(QStringLiteral("Codigo"));
    QSCat->AddField(QStringLiteral("scatdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descricao"))
        .SetRequired(true);
    QSCat->AddField(QStringLiteral("scatcatcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Categoria"))
        .SetRequired(true);
    QSCat->SetCachedUpdates(true);

    UsSCat = new TUpdateSQL(this);
    UsSCat->setObjectName(QStringLiteral("UsSCat"));
    UsSCat->InsertSQL().SetText(QStringLiteral("insert into scat (scatcod, scatdes, scatcatcod) "
                                               "values (:scatcod, :scatdes, :scatcatcod)"));
    // The row is located by the code as loaded, OLD_scatcod, while every column, the code
    // included, is written from the current values.
    UsSCat->ModifySQL().SetText(
        QStringLiteral("update scat set scatcod = :scatcod, scatdes = :scatdes, scatcatcod = "
                       ":scatcatcod where scatcod = :OLD_scatcod"));
    UsSCat->DeleteSQL().SetText(QStringLiteral("delete from scat where scatcod = :OLD_scatcod"));
    QSCat->SetUpdateObject(UsSCat);

    DsSCat = CriaFonteCadastro(this, QStringLiteral("DsSCat"), QSCat);

    // The 0 is a placeholder that QSCatBeforePost replaces; the focus starts on the category
    // because the code is not typed.
    QSCat->OnNewRecord = {this, [](TDataSet &d) {
                              d.FieldByName(QStringLiteral("scatcod")).SetAsInteger(0);
                              FocaCampoCodigo(d.FindField(QStringLiteral("scatcatcod")));
                          }};
    QSCat->BeforePost = {this, [this](TDataSet &d) { QSCatBeforePost(d); }};
    QSCat->BeforeDelete = {this, [this](TDataSet &d) { QSCatBeforeDelete(d); }};
    QSCat->AfterDelete = {this, [this](TDataSet &d) { QSCatAfterDelete(d); }};
}

TDMSCat::~TDMSCat() = default;

// The required fields are checked first, so a refused post draws no number. Editing a row that was
// already posted is not an insert, so it keeps its code.
void TDMSCat::QSCatBeforePost(TDataSet &dataSet)
{
    VerificaCamposObrigatorios(*DsSCat);
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("scatcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_scat')")));
}

void TDMSCat::QSCatBeforeDelete(TDataSet &dataSet)
{
    if (ExisteRegistroSQL(QStringLiteral("select proscatcod from pro where proscatcod= :0 limit 1"),
                          dataSet.FieldByName(QStringLiteral("scatcod")).Value()))
        throw Exception(
            QStringLiteral("Exclusão Rejeitada. SubCategoria está sendo utilizada em Segmentos!"));
}

void TDMSCat::QSCatAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsSCat);
    } catch (...) {
        // Cancelling drops everything pending in the cache, which brings the deleted row back. The
        // error is then thrown again so that the caller learns the deletion failed.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
