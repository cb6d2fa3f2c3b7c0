/*
 * Builds the query, update SQL and data source for one depp row at a time and hangs the row's
 * rules on the query's events. Posted edits stay in the query's cache; a deletion is the one
 * change this code sends to the database itself, as soon as the row is removed. Nothing here opens
 * the query: the screen gives it the deppcod to read.
 */
#include "registrations/DMDepp.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/forms/RotinasCadastro.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMDepp::TDMDepp(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QDepp = new TQuery(&dbvux(), this);
    QDepp->setObjectName(QStringLiteral("QDepp"));
    QDepp->SQL().Add(QStringLiteral("select *"));
    QDepp->SQL().Add(QStringLiteral("from depp"));
    QDepp->SQL().Add(QStringLiteral("where deppcod = :0"));
    QDepp->AddField(QStringLiteral("deppcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Código"))
        .SetRequired(true);
    QDepp->AddField(QStringLiteral("deppdes"), ftString, 254)
        .SetDisplayLabel(QStringLiteral("Descrição"))
        .SetRequired(true);
    QDepp->SetCachedUpdates(true);

    UsDepp = new TUpdateSQL(this);
    UsDepp->setObjectName(QStringLiteral("UsDepp"));
    UsDepp->InsertSQL().SetText(
        QStringLiteral("insert into depp (deppcod, deppdes) values (:deppcod, :deppdes)"));
    // The row is located by :OLD_deppcod, the key as it was read, because deppcod itself is among
    // the columns being set.
    UsDepp->ModifySQL().SetText(QStringLiteral(
        "update depp set deppcod = :deppcod, deppdes = :deppdes where deppcod = :OLD_deppcod"));
    UsDepp->DeleteSQL().SetText(QStringLiteral("delete from depp where deppcod = :OLD_deppcod"));
    QDepp->SetUpdateObject(UsDepp);

    DsDepp = CriaFonteCadastro(this, QStringLiteral("DsDepp"), QDepp);

    QDepp->OnNewRecord = {this, [this](TDataSet &d) { QDeppNewRecord(d); }};
    QDepp->BeforePost = {this, [this](TDataSet &d) { QDeppBeforePost(d); }};
    QDepp->BeforeDelete = {this, [this](TDataSet &d) { QDeppBeforeDelete(d); }};
    QDepp->AfterDelete = {this, [this](TDataSet &d) { QDeppAfterDelete(d); }};
}

TDMDepp::~TDMDepp() = default;

void TDMDepp::QDeppNewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("deppcod")).SetAsInteger(0);
}

void TDMDepp::QDeppBeforePost(TDataSet &dataSet)
{
    // Checked ahead of nextval because a sequence value is not given back: a row refused for a
    // blank description would otherwise use up a code.
    VerificaCamposObrigatorios(*DsDepp);
    // Only a row being inserted draws a code: a new row whose first write failed and is saved
    // again keeps the code it drew.
    if (dataSet.State() == dsInsert)
        dataSet.FieldByName(QStringLiteral("deppcod"))
            .SetValue(RetornaValorSQL(QStringLiteral("select nextval ('seq_depp')")));
}

void TDMDepp::QDeppBeforeDelete(TDataSet &dataSet)
{
    if (ExisteRegistroSQL(
            QStringLiteral("select secpdeppcod from secp where secpdeppcod= :0 limit 1"),
            dataSet.FieldByName(QStringLiteral("deppcod")).Value()))
        throw Exception(QStringLiteral(
            "Exclusão Rejeitada. Departamento está sendo utilizado em Seções do Produto!"));
}

void TDMDepp::QDeppAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsDepp);
    } catch (...) {
        // The failed deletion may still be in the cache; left there, it would go out again with
        // the next apply.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
