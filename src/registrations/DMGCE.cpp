/*
 * Builds the query, write statements and data source through which a screen edits one gce row,
 * picked by employee, category and company, and attaches the rules that run during editing.
 * Changes collect in the query's cache: a new row gets the session's company, a post is checked
 * against the table, and a delete is written straight away. No handler here writes after a post,
 * so a posted row waits in the cache until the caller applies it.
 */
#include "registrations/DMGCE.h"

#include "core/data/AtualizacoesCache.h"
#include "core/data/Conexao.h"
#include "core/data/ConsultaSQL.h"
#include "core/data/Sessao.h"
#include "core/forms/RotinasCadastro.h"
#include "core/listings/EstadoLookup.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"
#include "platform/rtl/Exceptions.h"

TDMGCE::TDMGCE(QObject *owner) : QObject(owner)
{
    // Any number of screens may hold one.
    setObjectName(QString());

    QGCE = new TQuery(&dbvux(), this);
    QGCE->setObjectName(QStringLiteral("QGCE"));
    QGCE->SQL().Add(QStringLiteral("select gce.*,pardes"));
    QGCE->SQL().Add(QStringLiteral("from gce"));
    // The left join keeps a gce row visible even when par has no row for its employee; pardes is
    // then null.
    QGCE->SQL().Add(QStringLiteral("  left join par on parcod = gcefunparcod"));
    QGCE->SQL().Add(QStringLiteral("where"));
    QGCE->SQL().Add(QStringLiteral("  gcefunparcod = :0 and "));
    QGCE->SQL().Add(QStringLiteral("  gcecatcod = :1 and "));
    QGCE->SQL().Add(QStringLiteral("  gceempparcod = :2"));
    QGCE->AddField(QStringLiteral("gceempparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Empresa"))
        .SetRequired(true);
    QGCE->AddField(QStringLiteral("gcefunparcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Funcionário"))
        .SetRequired(true);
    QGCE->AddField(QStringLiteral("gcecatcod"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Categoria"))
        .SetRequired(true);
    QGCE->AddField(QStringLiteral("gceddvcat"), ftInteger)
        .SetDisplayLabel(QStringLiteral("Dias de Venda"));
    QGCE->AddField(QStringLiteral("gcemgprevcat"), ftFloat)
        .SetDisplayLabel(QStringLiteral("Margem Prevista"));
    // This name comes from par, not gce, so it is read-only and left out of the insert and update
    // statements below.
    QGCE->AddField(QStringLiteral("pardes"), ftString, 120)
        .SetDisplayLabel(QStringLiteral("Funcionário"))
        .SetReadOnly(true);
    QGCE->SetCachedUpdates(true);

    USGCE = new TUpdateSQL(this);
    USGCE->setObjectName(QStringLiteral("USGCE"));
    USGCE->InsertSQL().SetText(
        QStringLiteral("insert into gce (gceempparcod, gcefunparcod, gcecatcod, gceddvcat, "
                       "gcemgprevcat) values (:gceempparcod, :gcefunparcod, :gcecatcod, "
                       ":gceddvcat, :gcemgprevcat)"));
    // The key columns can themselves be edited, so the stored row is found by its OLD_ values.
    // Moving category 5 to 7 sets gcecatcod = 7 where gcecatcod = 5; searching for 7 would miss
    // the row.
    USGCE->ModifySQL().SetText(QStringLiteral(
        "update gce set gceempparcod = :gceempparcod, gcefunparcod = :gcefunparcod, "
        "gcecatcod = :gcecatcod, gceddvcat = :gceddvcat, gcemgprevcat = :gcemgprevcat "
        "where gceempparcod = :OLD_gceempparcod and gcefunparcod = :OLD_gcefunparcod and "
        "gcecatcod = :OLD_gcecatcod"));
    USGCE->DeleteSQL().SetText(
        QStringLiteral("delete from gce where gceempparcod = :OLD_gceempparcod and "
                       "gcefunparcod = :OLD_gcefunparcod and gcecatcod = :OLD_gcecatcod"));
    QGCE->SetUpdateObject(USGCE);

    DsGCE = CriaFonteCadastro(this, QStringLiteral("DsGCE"), QGCE);

    QGCE->OnNewRecord = {this, [this](TDataSet &d) { QGCENewRecord(d); }};
    QGCE->BeforePost = {this, [this](TDataSet &d) { QGCEBeforePost(d); }};
    QGCE->AfterDelete = {this, [this](TDataSet &d) { QGCEAfterDelete(d); }};
}

TDMGCE::~TDMGCE() = default;

void TDMGCE::QGCENewRecord(TDataSet &dataSet)
{
    dataSet.FieldByName(QStringLiteral("gceempparcod")).SetAsInteger(Sessao.CodigoEmpresa);
    FocaCampoCodigo(dataSet.FindField(QStringLiteral("gcefunparcod")));
}

void TDMGCE::QGCEBeforePost(TDataSet &dataSet)
{
    // Required fields are checked first, so the lookup below has a company and a category to
    // search for.
    VerificaCamposObrigatorios(*DsGCE);
    const TField &empresa = dataSet.FieldByName(QStringLiteral("gceempparcod"));
    const TField &categoria = dataSet.FieldByName(QStringLiteral("gcecatcod"));
    // A row moved to another category meets the same rule as a new one: the category it goes
    // to must not have a manager in the company yet.
    const bool novaCategoria = dataSet.State() == dsInsert ||
                               dataSet.UpdateStatus() == usInserted ||
                               !SameFieldValue(categoria.Value(), categoria.OldValue()) ||
                               !SameFieldValue(empresa.Value(), empresa.OldValue());
    // The query does not leave out the row being posted: an unchanged stored row would find itself
    // and be refused, hence the condition. Changing only the employee passes, since the category
    // still has one manager.
    if (novaCategoria &&
        ExisteRegistroSQL(
            QStringLiteral("select * from gce where gceempparcod=:0 and gcecatcod=:1"),
            VarArrayOf({empresa.Value(), categoria.Value()})))
        throw Exception(QStringLiteral("Categoria já possui gerente cadastrado."));
}

void TDMGCE::QGCEAfterDelete(TDataSet &dataSet)
{
    try {
        AplicaAtualizacoesTransacao(*DsGCE);
    } catch (...) {
        // Cancelling drops the pending deletion, which brings the row back. It acts on the query's
        // whole cache, not on this row alone.
        if (dataSet.UpdatesPending())
            dataSet.CancelUpdates();
        throw;
    }
}
